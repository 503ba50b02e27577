/*
 * Reads and writes the two release records and puts them in words. CodificarRegistroCliente sets
 * the day, customer code and main program release in TypeVersionesConta and compresses it;
 * LeerRegistroCliente decompresses and reads the same three fields back. An installer's record is
 * the user data of the archive header, found after the installer's program when the file has one.
 * kMotores maps motor names both ways.
 */
#include "Registros.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "ArchiveFormat.h"
#include "Exception.h"
#include "FirmaFicheros.h"
#include "InstallerBuilder.h"
#include "ProductoConta.h"
#include "Stream.h"
#include "Versiones.h"

namespace kavpub {
namespace {

struct TNombreMotor {
    const char* texto;
    TTipoMotor motor;
};
// LeerMotor searches this table by name; TextoRegistroInstalador takes the last entry whose motor
// matches, "?" when none does.
constexpr TNombreMotor kMotores[] = {{"psql12", tmPsql12}, {"btrieve12", tmBtrieve12}, {"btrieve6", tmBtrieve6}};

std::string TextoDia(unsigned anio, unsigned mes, unsigned dia) {
    char t[16];
    // Each field is reduced modulo its width so the text fits the buffer: 2026, 12, 10 gives
    // "2026-12-10", and year 12026 prints as 2026.
    std::snprintf(t, sizeof t, "%04u-%02u-%02u", anio % 10000, mes % 100, dia % 100);
    return t;
}

// Packs major and minor as major << 16 | minor for the signature's version text.
std::string TextoVersion(uint32_t major, uint32_t minor) { return firma::TextoVersionFirma(major << 16 | minor); }

}  // namespace

std::string LeerFichero(const std::string& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    if (!in) throw Exception("No se puede leer " + ruta);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TDia LeerDia(const std::string& texto) {
    TDia d;
    // Only the exact shape AAAA-MM-DD is tried; any other text, a day the calendar check refuses,
    // or a stoul failure ends in the same Exception.
    const bool forma = texto.size() == 10 && texto[4] == '-' && texto[7] == '-';
    try {
        if (forma) {
            // The signature's own reader checks the calendar.
            firma::LeerFecha(texto + "T00:00:00Z");
            d = {unsigned(std::stoul(texto.substr(0, 4))), unsigned(std::stoul(texto.substr(5, 2))),
                 unsigned(std::stoul(texto.substr(8, 2)))};
            return d;
        }
    } catch (const std::exception&) {
    }
    throw Exception("Fecha no válida: " + texto + " (como 2026-12-10)");
}

std::string CodificarRegistroCliente(const TRegistroCliente& r) {
    TypeVersionesConta v;
    // Fields narrow to the record's widths without checks; days read through LeerDia are already
    // within calendar ranges.
    v.FijarFecha(uint16_t(r.fecha.anio), uint8_t(r.fecha.mes), uint8_t(r.fecha.dia));
    v.FijarCodigoCliente(r.cliente);
    TypeVersion programa;
    // High half of the packed release is the major, low half the minor.
    programa.Major = uint16_t(r.version >> 16);
    programa.Minor = uint16_t(r.version & 0xFFFF);
    v.FijarVersionFichero(conta::kCodigoProgramaPrincipal, programa);
    return ComprimirVersiones(v);
}

TRegistroCliente LeerRegistroCliente(std::string_view bytes) {
    TypeVersionesConta v;
    if (!DescomprimirVersiones(bytes, v)) throw Exception("No es un registro de cliente");
    return {v.CodigoCliente(), v.VersionFichero(conta::kCodigoProgramaPrincipal).MayorMenor(),
            {v.Anio(), v.Mes(), v.Dia()}};
}

std::string TextoRegistroCliente(const TRegistroCliente& r) {
    return "cliente " + std::to_string(r.cliente) + ", versión " + TextoVersion(r.version >> 16, r.version & 0xFFFF) +
           ", fecha " + TextoDia(r.fecha.anio, r.fecha.mes, r.fecha.dia);
}

RegistroLanzamiento LeerRegistroInstalador(const std::string& ruta) {
    const std::string bytes = LeerFichero(ruta);
    return LeerRegistroInstalador(std::vector<uint8_t>(bytes.begin(), bytes.end()), ruta);
}

RegistroLanzamiento LeerRegistroInstalador(const std::vector<uint8_t>& bytes, const std::string& nombre) {
    const std::string& ruta = nombre;
    // An installer names where its archive starts; an archive starts at 0.
    const int32_t inicio = kav::sfx::ReadSfxCodes(bytes).value_or(0);
    if (inicio < 0 || size_t(inicio) >= bytes.size()) throw Exception(ruta + " no lleva un archivo añadido");
    // The header is read from a copy of the bytes beginning at that start.
    kav::MemoryStream s(std::vector<uint8_t>(bytes.begin() + inicio, bytes.end()));
    kav::TArchiveHeader h;
    kav::ReadAndCheckHeader(s, h, ruta);
    TDatosArchivo datos;
    std::copy(h.UserData.Bytes.begin(), h.UserData.Bytes.end(), datos.begin());
    return InterpretarDatosArchivo(datos);
}

std::string TextoRegistroInstalador(const RegistroLanzamiento& r) {
    std::string motor = "?";
    for (const TNombreMotor& m : kMotores)
        if (m.motor == r.tipoMotor) motor = m.texto;
    return "cliente " + std::to_string(r.codigoCliente) + ", versión " + TextoVersion(r.major, r.minor) + ", fecha " +
           TextoDia(r.anio, r.mes, r.dia) + ", motor " + motor;
}

TTipoMotor LeerMotor(const std::string& texto) {
    for (const TNombreMotor& m : kMotores)
        if (texto == m.texto) return m.motor;
    throw Exception("Motor no válido: " + texto + " (psql12, btrieve12 o btrieve6)");
}

}  // namespace kavpub
