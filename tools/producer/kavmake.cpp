// kavmake: writes a .KAV archive from a description (see Description.h).
#include <fstream>
#include <iostream>
#include <string>

#include "Description.h"
#include "Differences.h"
#include "FirmaFicheros.h"
#include "Orden.h"

namespace {

using orden::EUso;

// The help text passed to orden::Ejecutar.
const char kAyuda[] =
    "uso: kavmake [--exe PROGRAMA [--offset N] [--trailer FICHERO]] DESCRIPCION SALIDA\n"
    "  Escribe el archivo descrito (los segmentos junto a SALIDA: .001, .002, ...).\n"
    "  Con --exe, SALIDA es PROGRAMA con el archivo añadido en la posición N\n"
    "  (por omisión, el tamaño de PROGRAMA), rellenado hasta 8 bytes, y luego FICHERO.\n"
    "     kavmake --diferencias DESDE HASTA DESCRIPCION_ANTERIOR DESCRIPCION_NUEVA SALIDA\n"
    "  Escribe las diferencias de la versión DESDE a la HASTA (p. ej. 12.05 12.06).\n"
    "     kavmake --help | --version\n";

// Reads the whole file as bytes; a file that cannot be opened throws.
std::string LeerTodo(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    if (!f) throw Exception("No se puede leer " + ruta);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// What precedes the last slash or backslash ("." when there is none) is passed to ParseDescription
// with the text: "cfg/rel.txt" gives "cfg".
kavmake::ArchiveBuilder Leer(const std::string& ruta) {
    const size_t barra = ruta.find_last_of("/\\");
    return kavmake::ParseDescription(LeerTodo(ruta), barra == std::string::npos ? "." : ruta.substr(0, barra));
}

// A release as the statements write it ("12.05"), checked before any work.
uint32_t Version(const std::string& texto) {
    // Any Exception from LeerVersionFirma becomes a usage error naming the expected form.
    try {
        return firma::LeerVersionFirma(texto);
    } catch (const Exception&) {
        throw EUso("versión no válida: " + texto + " (como 12.05)");
    }
}

// Both releases are parsed and compared before any description is read; equal releases are refused
// as well.
int Diferencias(const std::vector<std::string>& a) {
    if (a.size() != 5) throw EUso("--diferencias necesita DESDE HASTA DESCRIPCION_ANTERIOR DESCRIPCION_NUEVA SALIDA");
    if (Version(a[0]) >= Version(a[1])) throw EUso("DESDE debe ser anterior a HASTA: " + a[0] + " " + a[1]);
    // The earlier description is a[2] and the new one a[3]; the result is written to a[4].
    kavmake::MakeDifferences(Leer(a[2]), Leer(a[3]), a[0], a[1]).WriteTo(a[4]);
    return orden::kBien;
}

int Archivo(const std::vector<std::string>& a) {
    std::string exe, trailer;
    std::vector<std::string> posicionales;
    // -1 stands for no --offset; a given one must lie between 0 and INT32_MAX.
    long long offset = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& w = a[i];
        if (w == "--exe") exe = orden::Valor(a, i);
        else if (w == "--trailer") trailer = orden::Valor(a, i);
        else if (w == "--offset") offset = orden::LeerEntero(orden::Valor(a, i), "--offset", 0, INT32_MAX);
        else if (w.rfind("--", 0) == 0) throw EUso("opción desconocida: " + w);
        else posicionales.push_back(w);
    }
    if (posicionales.size() != 2) throw EUso("se esperan DESCRIPCION y SALIDA");
    // --offset and --trailer only make sense with --exe.
    if (exe.empty() && (offset >= 0 || !trailer.empty())) throw EUso("--offset y --trailer van con --exe");
    const kavmake::ArchiveBuilder b = Leer(posicionales[0]);
    if (exe.empty()) {
        b.WriteTo(posicionales[1]);
        return orden::kBien;
    }
    const std::string programa = LeerTodo(exe);
    // Without --offset the archive goes at the program's end; without --trailer an empty string is
    // passed.
    const std::string salida = kavmake::AppendToExecutable(
        programa, b.Bytes(), offset < 0 ? static_cast<long long>(programa.size()) : offset,
        trailer.empty() ? std::string() : LeerTodo(trailer));
    // The output is truncated first; the stream is checked only after the write, so a failed open
    // also ends up here.
    std::ofstream f(posicionales[1], std::ios::binary | std::ios::trunc);
    f.write(salida.data(), static_cast<std::streamsize>(salida.size()));
    if (!f) throw Exception("No se puede escribir " + posicionales[1]);
    return orden::kBien;
}

}  // namespace

int main(int argc, char** argv) {
    return orden::Ejecutar({"kavmake", kAyuda}, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                           [](const std::vector<std::string>& a) {
                               // With --diferencias first the rest goes to Diferencias; anything
                               // else goes to Archivo.
                               if (a.empty()) throw EUso("faltan DESCRIPCION y SALIDA");
                               if (a[0] == "--diferencias")
                                   return Diferencias(std::vector<std::string>(a.begin() + 1, a.end()));
                               return Archivo(a);
                           });
}
