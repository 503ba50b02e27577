/*
 * Implements the kavpub command: Run passes orden::Ejecutar a callback that dispatches on the
 * first argument to publishing, checking, activation, Authenticode signing or record handling.
 * Option parsing is shared through Opciones and Necesaria, while Version and Dia turn parse
 * failures into usage errors. Publicar writes the listed customers' records first, signs the whole
 * tree with FirmarArbol, then checks it with ComprobarArbol against the public key taken from the
 * secret key. Any rejection makes the run end in error.
 */
#include "KavPub.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Activacion.h"
#include "Authenticode.h"
#include "FirmaFicheros.h"
#include "FirmaTool.h"
#include "Orden.h"
#include "ProductoConta.h"
#include "Publicacion.h"
#include "Registros.h"

namespace fs = std::filesystem;

namespace kavpub {
namespace {

using orden::EUso;

const char kAyuda[] =
    "uso: kavpub publicar SECRETA CARPETA --version V [--desde V] [--fecha AAAA-MM-DDTHH:MM:SSZ]\n"
    "                     [--clientes LISTA]\n"
    "       firma cada fichero del árbol del servidor CARPETA con lo que el actualizador le pedirá\n"
    "       (--desde: la versión de la que parte el archivo incremental; LISTA: un código de\n"
    "       cliente por línea, cuyos registros se escriben antes) y lo comprueba entero\n"
    "     kavpub comprobar PUBLICAS CARPETA [--version V]\n"
    "       lo que descargaría el actualizador, por versión de partida, y si cada fichero pasa\n"
    "     kavpub activar STAGING CARPETA\n"
    "       pasa al árbol publicado CARPETA lo que cambió en STAGING: lo nuevo, lo reemplazado\n"
    "       (cada fichero antes que su firma) y por último los registros y descripciones; no borra nada\n"
    "     kavpub authenticode --certificado CERT.pem --clave CLAVE.pem [--sello URL] PROGRAMA.EXE...\n"
    "       firma los programas para Windows (SHA-256; con sello de tiempo si se da su servidor)\n"
    "     kavpub registro cliente FICHERO --cliente N --version V --fecha AAAA-MM-DD\n"
    "     kavpub registro instalador --cliente N --version V --fecha AAAA-MM-DD [--motor psql12|btrieve12|btrieve6]\n"
    "       (los 128 bytes en hexadecimal, para userdata= de kavmake)\n"
    "     kavpub registro leer FICHERO\n"
    "     kavpub --help | --version\n";

// Options after the positional arguments: each "--name value", only the
// names allowed.
std::map<std::string, std::string> Opciones(const std::vector<std::string>& a, size_t desde,
                                            const std::vector<std::string>& permitidas) {
    std::map<std::string, std::string> o;
    // Every argument from desde on must be an allowed name. A stray positional is reported as
    // extra, and an unknown "--" word as an unknown option. A repeated option keeps its last
    // value, since the map entry is assigned again.
    for (size_t i = desde; i < a.size(); ++i) {
        if (std::find(permitidas.begin(), permitidas.end(), a[i]) == permitidas.end())
            throw EUso(a[i].rfind("--", 0) == 0 ? "opción desconocida: " + a[i] : "sobra " + a[i]);
        const std::string nombre = a[i];
        o[nombre] = orden::Valor(a, i);
    }
    return o;
}

// Returns a reference into the map, valid only while that map lives.
const std::string& Necesaria(const std::map<std::string, std::string>& o, const std::string& nombre) {
    const auto i = o.find(nombre);
    if (i == o.end()) throw EUso("falta " + nombre);
    return i->second;
}

uint32_t Version(const std::string& v) {
    try {
        return firma::LeerVersionFirma(v);
    } catch (const Exception&) {
        throw EUso("versión no válida: " + v + " (como 12.05)");
    }
}

// LeerDia's own message becomes the text of the usage error.
TDia Dia(const std::string& v) {
    try {
        return LeerDia(v);
    } catch (const Exception& e) {
        throw EUso(e.what());
    }
}

// Builds the installer's launch record from the options. --cliente must lie in 1..UINT32_MAX, and
// --motor is optional.
RegistroLanzamiento Instalador(const std::map<std::string, std::string>& o) {
    RegistroLanzamiento r;
    const TDia d = Dia(Necesaria(o, "--fecha"));
    r.anio = d.anio;
    r.mes = d.mes;
    r.dia = d.dia;
    r.codigoCliente = uint32_t(orden::LeerEntero(Necesaria(o, "--cliente"), "--cliente", 1, UINT32_MAX));
    const uint32_t v = Version(Necesaria(o, "--version"));
    // The packed version splits into its high and low 16 bits; for example 0x000C0005 gives major
    // 12 and minor 5.
    r.major = v >> 16;
    r.minor = v & 0xFFFF;
    if (o.count("--motor")) {
        try {
            r.tipoMotor = LeerMotor(o.at("--motor"));
        } catch (const Exception& e) {
            throw EUso(e.what());
        }
    }
    return r;
}

int Registro(const std::vector<std::string>& a, std::ostream& out) {
    // A missing kind leaves clase empty and ends in the usage error at the end.
    const std::string clase = a.size() > 1 ? a[1] : std::string();
    if (clase == "cliente") {
        if (a.size() < 3) throw EUso("registro cliente necesita FICHERO");
        const auto o = Opciones(a, 3, {"--cliente", "--version", "--fecha"});
        const TRegistroCliente r{uint32_t(orden::LeerEntero(Necesaria(o, "--cliente"), "--cliente", 1, UINT32_MAX)),
                                 Version(Necesaria(o, "--version")), Dia(Necesaria(o, "--fecha"))};
        // The record file is created or truncated; only a failed flush is reported.
        std::ofstream f(a[2], std::ios::binary | std::ios::trunc);
        f << CodificarRegistroCliente(r);
        if (!f.flush()) throw Exception("No se puede escribir " + a[2]);
        out << a[2] << ": " << TextoRegistroCliente(r) << "\n";
        return orden::kBien;
    }
    if (clase == "instalador") {
        // Prints the encoded installer data as hex on one line, without writing any file.
        const TDatosArchivo d = CodificarDatosArchivo(Instalador(Opciones(a, 2, {"--cliente", "--version", "--fecha", "--motor"})));
        out << firma::Hex(std::string(d.begin(), d.end())) << "\n";
        return orden::kBien;
    }
    if (clase == "leer") {
        if (a.size() != 3) throw EUso("registro leer necesita FICHERO");
        // A customer's record is a zlib stream; anything else is read as an
        // installer or an archive.
        std::string texto;
        // Any Exception from the customer reading, including a read failure, leads to the
        // installer reading. If both fail, the installer reading's error is the one reported.
        try {
            texto = TextoRegistroCliente(LeerRegistroCliente(LeerFichero(a[2])));
        } catch (const Exception&) {
            texto = TextoRegistroInstalador(LeerRegistroInstalador(a[2]));
        }
        out << a[2] << ": " << texto << "\n";
        return orden::kBien;
    }
    throw EUso("registro necesita cliente, instalador o leer");
}

int Authenticode(const std::vector<std::string>& a, std::ostream& out) {
    TCertificado c;
    std::vector<std::string> programas;
    // Options take their value through orden::Valor, and any other word not starting with "--" is
    // a program to sign, so options and programs may be mixed.
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--certificado") c.certificado = orden::Valor(a, i);
        else if (a[i] == "--clave") c.clave = orden::Valor(a, i);
        else if (a[i] == "--sello") c.sello = orden::Valor(a, i);
        else if (a[i].rfind("--", 0) == 0) throw EUso("opción desconocida: " + a[i]);
        else programas.push_back(a[i]);
    }
    if (c.certificado.empty() || c.clave.empty()) throw EUso("authenticode necesita --certificado y --clave");
    if (programas.empty()) throw EUso("authenticode necesita al menos un PROGRAMA.EXE");
    // Programs are signed in the given order. The first failure throws and stops the loop, and
    // programs signed before it stay signed.
    for (const std::string& p : programas) {
        FirmarAuthenticode(p, c);
        out << "firmado " << p << "\n";
    }
    return orden::kBien;
}

// Each rejection goes to err on its own line, and any rejection makes the status kError.
int Informar(const std::vector<std::string>& rechazos, std::ostream& err) {
    for (const std::string& r : rechazos) err << "kavpub: rechazado " << r << "\n";
    return rechazos.empty() ? orden::kBien : orden::kError;
}

int Comprobar(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() < 3) throw EUso("comprobar necesita PUBLICAS y CARPETA");
    const auto o = Opciones(a, 3, {"--version"});
    // Without --version, no version is passed to ComprobarArbol.
    const std::optional<uint32_t> version =
        o.count("--version") ? std::optional<uint32_t>(Version(o.at("--version"))) : std::nullopt;
    const auto claves = firma::LeerClavesPublicas(LeerFichero(a[1]));
    if (claves.empty()) throw Exception("No hay claves públicas en " + a[1]);
    return Informar(ComprobarArbol(a[2], claves, version, out), err);
}

int Publicar(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    if (a.size() < 3) throw EUso("publicar necesita SECRETA y CARPETA");
    const auto o = Opciones(a, 3, {"--version", "--desde", "--fecha", "--clientes"});
    TLanzamiento l;
    l.version = Version(Necesaria(o, "--version"));
    if (o.count("--desde")) l.desdeIncremental = Version(o.at("--desde"));
    // The release moment defaults to now. --fecha overrides it, and a bad value is a usage error.
    l.fecha = static_cast<int64_t>(std::time(nullptr));
    if (o.count("--fecha")) {
        try {
            l.fecha = firma::LeerFecha(o.at("--fecha"));
        } catch (const Exception&) {
            throw EUso("fecha no válida: " + o.at("--fecha") + " (como 2026-12-11T09:30:00Z)");
        }
    }
    // The key is read before any customer record is written, so a bad key file leaves the tree
    // untouched.
    const std::string secreta = firmatool::LeerSecreta(a[1]);
    if (o.count("--clientes")) {
        const firma::TPolitica p = PoliticaProducto();
        // The records go under the policy's programs path plus customers folder inside CARPETA,
        // created when missing, so FirmarArbol signs them with the rest.
        const fs::path carpeta = fs::path(a[2]) / (p.rutaProgramas + p.carpetaClientes);
        fs::create_directories(carpeta);
        std::istringstream lista(LeerFichero(o.at("--clientes")));
        // The first ten characters of the release moment's text give the day, in the AAAA-MM-DD
        // form that LeerDia reads.
        const std::string fecha = firma::TextoFecha(l.fecha).substr(0, 10);
        // Trailing CR and spaces are trimmed, and blank lines and lines starting with '#' are
        // skipped. Each remaining line must be a customer number in 1..UINT32_MAX, and it
        // overwrites that customer's record.
        for (std::string linea; std::getline(lista, linea);) {
            while (!linea.empty() && (linea.back() == '\r' || linea.back() == ' ')) linea.pop_back();
            if (linea.empty() || linea[0] == '#') continue;
            const uint32_t cliente = uint32_t(orden::LeerEntero(linea, "cliente", 1, UINT32_MAX));
            std::ofstream f(carpeta / conta::NombreFicheroCliente(cliente), std::ios::binary | std::ios::trunc);
            f << CodificarRegistroCliente({cliente, l.version, LeerDia(fecha)});
            if (!f.flush()) throw Exception("No se puede escribir el registro del cliente " + linea);
        }
    }
    orden::TProgreso progreso(err, "kavpub");
    // Progress goes to err, so the list of signed files on out stays clean.
    const auto firmados = FirmarArbol(a[2], secreta, l, [&](uint64_t hecho, uint64_t total) { progreso.Avanzar(hecho, total); });
    progreso.Terminar();
    for (const std::string& r : firmados) out << "firmado " << r << "\n";
    // The public half is the secret key's second half.
    return Informar(ComprobarArbol(a[2], {secreta.substr(firma::kBytesClaveSecreta - firma::kBytesClavePublica)},
                                   l.version, out),
                    err);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return orden::Ejecutar({"kavpub", kAyuda}, args, out, err, [&](const std::vector<std::string>& a) {
        const std::string o = a.empty() ? std::string() : a[0];
        if (o == "publicar") return Publicar(a, out, err);
        if (o == "comprobar") return Comprobar(a, out, err);
        if (o == "registro") return Registro(a, out);
        if (o == "authenticode") return Authenticode(a, out);
        if (o == "activar") {
            // activar takes exactly two arguments, and each copied path is printed in the order it
            // was copied.
            if (a.size() != 3) throw EUso("activar necesita STAGING y CARPETA");
            for (const std::string& r : Activar(a[1], a[2])) out << "activado " << r << "\n";
            return orden::kBien;
        }
        throw EUso(o.empty() ? "falta la orden (publicar, comprobar, activar, authenticode o registro)" : "orden desconocida: " + o);
    });
}

}  // namespace kavpub
