// kavsfx: builds an installer, the program with the archive appended and its
// position written into SFXCODES; prints the release record the installer
// carries. Sign the installer afterwards.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Exception.h"
#include "FirmaFicheros.h"
#include "InstallerBuilder.h"
#include "Orden.h"
#include "Registros.h"

#ifndef KV_CLAVES_PRUEBA
#error "KV_CLAVES_PRUEBA must come from the build"
#endif

namespace {

using orden::EUso;

// The help text for orden::Ejecutar; --pruebas lifts only the test-key refusal.
const char kAyuda[] =
    "uso: kavsfx [--pruebas] PROGRAMA.EXE ARCHIVO.KAV INSTALADOR.EXE\n"
    "  Escribe INSTALADOR.EXE: PROGRAMA.EXE con ARCHIVO.KAV añadido y su posición en SFXCODES.\n"
    "  Un programa compilado con las claves de las pruebas se rechaza salvo con --pruebas\n"
    "  (un instalador para las pruebas o la demostración, nunca para clientes).\n"
    "     kavsfx --help | --version\n";

// Reads the whole file as bytes; a file that cannot be opened throws.
std::vector<uint8_t> LeerTodo(const std::string& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    if (!in) throw Exception("No puedo abrir " + ruta);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// --pruebas may stand anywhere; any other "--" word is refused, and exactly three paths must
// remain.
int Construir(const std::vector<std::string>& a, std::ostream& out) {
    std::vector<std::string> rutas;
    bool pruebas = false;
    for (const std::string& w : a) {
        if (w == "--pruebas") pruebas = true;
        else if (w.rfind("--", 0) == 0) throw EUso("opción desconocida: " + w);
        else rutas.push_back(w);
    }
    if (rutas.size() != 3) throw EUso("se esperan PROGRAMA.EXE ARCHIVO.KAV INSTALADOR.EXE");
    const std::vector<uint8_t> programa = LeerTodo(rutas[0]);
    // The key check runs before the archive is read; KV_CLAVES_PRUEBA is required by the #error
    // above.
    if (!pruebas && kav::sfx::LlevaClavesDePrueba(programa, firma::LeerClavesPublicas(KV_CLAVES_PRUEBA)))
        throw Exception("El programa " + rutas[0] +
                        " confía en las claves de las pruebas (cuya mitad secreta es pública): "
                        "no se entrega a clientes (--pruebas si es para pruebas)");
    // BuildInstaller throws before the output is opened, so a refused program or archive leaves no
    // output file.
    const kav::sfx::Built built = kav::sfx::BuildInstaller(programa, LeerTodo(rutas[1]));
    // Truncated; the stream is checked only after the write, which also catches a failed open.
    std::ofstream f(rutas[2], std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(built.bytes.data()), static_cast<std::streamsize>(built.bytes.size()));
    if (!f) throw Exception("No puedo crear el Archivo " + rutas[2]);
    // The release record is read back from the built bytes in memory, not from the file just
    // written.
    out << "SFXCODES = " << built.sfxSize << "\n"
        << "registro: " << kavpub::TextoRegistroInstalador(kavpub::LeerRegistroInstalador(built.bytes, rutas[2])) << "\n";
    return orden::kBien;
}

}  // namespace

int main(int argc, char** argv) {
    return orden::Ejecutar({"kavsfx", kAyuda}, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                           [](const std::vector<std::string>& a) { return Construir(a, std::cout); });
}
