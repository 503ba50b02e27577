/*
 * Implements the firma command. Run passes orden::Ejecutar a callback that dispatches on the first
 * argument to Claves, to signing or to Comprobar. Signing parses the options into a TPublicacion
 * first and reads the secret key second. FirmarCarpeta then gathers and sorts the files and gives
 * each a declaration: the shared fields, plus the file's own name, size, summary and published
 * path. Paths pass between std::string and std::filesystem only through Ruta and Utf8, so names
 * are handled as UTF-8 bytes throughout. Signatures are replaced through a temporary file, while
 * key files are only ever created fresh.
 */
#include "FirmaTool.h"

#include <fcntl.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include "Exception.h"
#include "FirmaFicheros.h"
#include "Orden.h"

namespace fs = std::filesystem;

namespace firmatool {
namespace {

using orden::EUso;
using orden::kBien;
using orden::kError;

const char kAyuda[] =
    "uso: firma claves NOMBRE\n"
    "       crea NOMBRE.secreta (solo para su dueño) y NOMBRE.publica; muestra la clave pública\n"
    "     firma firmar SECRETA CARPETA --producto P --version V [--canal normal|beta|V2]\n"
    "                  [--desde V] [--ruta PREFIJO] [--fecha AAAA-MM-DDTHH:MM:SSZ]\n"
    "       firma cada fichero de CARPETA (o el fichero CARPETA); nunca una clave secreta\n"
    "     firma comprobar PUBLICAS FICHERO...\n"
    "       comprueba cada fichero con su firma y muestra lo que declara\n"
    "     firma --help | --version\n";

constexpr const char* kExtensionSecreta = ".secreta";

// Going through std::u8string makes the bytes read as UTF-8 rather than in the platform's narrow
// encoding, so a non-ASCII name is not misread.
fs::path Ruta(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
// The inverse of Ruta: the path's UTF-8 form copied back byte for byte into a std::string.
std::string Utf8(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// Reads the whole file in binary mode, so bytes such as CR come back untranslated. An empty file
// gives an empty string, and a file that cannot be opened throws with its path.
std::string Leer(const std::string& ruta) {
    std::ifstream in(Ruta(ruta), std::ios::binary);
    if (!in) throw Exception("No se puede leer " + ruta);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written under a temporary name and renamed: a signature is either whole or absent.
void Escribir(const std::string& ruta, const std::string& texto) {
    // The temporary sits beside the target with ".tmp" appended, so the rename stays within one
    // directory; a leftover file of that name is truncated.
    const std::string temporal = ruta + ".tmp";
    {
        // The stream lives in its own block so it is closed before the rename. A failed flush
        // throws before anything is renamed, leaving the old signature in place.
        std::ofstream out(Ruta(temporal), std::ios::binary | std::ios::trunc);
        out << texto;
        if (!out.flush()) throw Exception("No se puede escribir " + ruta);
    }
    // std::filesystem::rename replaces an existing signature; if it fails it throws and the
    // temporary remains.
    fs::rename(Ruta(temporal), Ruta(ruta));
}

// Strips only trailing newlines, carriage returns and spaces, so a key file ending in "\r\n" still
// decodes; for example "ab12 \r\n" becomes "ab12". Leading blanks and tabs are kept.
std::string SinBlancosFinales(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// A new file only (never one that exists), created with its permissions
// from the first byte: a secret key is never readable by others, not even
// for the moment between writing and narrowing it.
void EscribirNuevo(const std::string& ruta, const std::string& texto, bool privado) {
#ifdef _WIN32
    // _O_EXCL makes creation fail when the file already exists, even if it appeared after Claves
    // checked for it.
    const int fd = _wopen(Ruta(ruta).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                          _S_IREAD | _S_IWRITE);  // Windows gives others no access by this mode
    auto escribir = [](int f, const char* p, size_t n) { return _write(f, p, static_cast<unsigned>(n)); };
    auto cerrar = _close;
#else
    // O_EXCL refuses an existing file. The mode is 0600 for a secret key and 0644 otherwise, and
    // the process umask can only narrow it further.
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privado ? 0600 : 0644);
    auto escribir = [](int f, const char* p, size_t n) { return ::write(f, p, n); };
    auto cerrar = ::close;
#endif
    // The exists test only adds a reason to the message; any failure to create throws.
    if (fd < 0) throw Exception("No se puede crear " + ruta + (fs::exists(Ruta(ruta)) ? ": ya existe" : ""));
    // One write call must take every byte: a short write counts as a failure rather than being
    // retried.
    const bool bien = escribir(fd, texto.data(), texto.size()) == static_cast<long>(texto.size());
    // The descriptor is closed before the result is judged, so it is released on either outcome.
    if (cerrar(fd) != 0 || !bien) throw Exception("No se puede escribir " + ruta);
}

// Writes the secret key first and the public key second, each as hex with a newline, then prints
// the public hex. If the second write fails, the secret file remains and a new run for the same
// NOMBRE is refused by the existence check.
int Claves(const std::string& nombre, std::ostream& out) {
    const std::string secreta = nombre + kExtensionSecreta, publica = nombre + ".publica";
    // A secret key is never overwritten: releases signed with it would be orphaned.
    if (fs::exists(Ruta(secreta)) || fs::exists(Ruta(publica)))
        throw Exception("Ya existe " + secreta + " o " + publica);
    const firma::TParClaves par = firma::NuevoParClaves();
    EscribirNuevo(secreta, firma::Hex(par.secreta) + "\n", true);
    EscribirNuevo(publica, firma::Hex(par.publica) + "\n", false);
    out << firma::Hex(par.publica) << "\n";
    return kBien;
}

// Checks each file independently. A failure on one prints its message to err, marks the run as
// kError and moves on, so every file gets reported.
int Comprobar(const std::string& publicas, const std::vector<std::string>& ficheros, std::ostream& out,
              std::ostream& err) {
    const auto claves = firma::LeerClavesPublicas(Leer(publicas));
    // An empty key list is fatal for the whole run, before any file is looked at.
    if (claves.empty()) throw Exception("No hay claves públicas en " + publicas);
    int estado = kBien;
    for (const std::string& f : ficheros) {
        try {
            // Nothing was asked for here: the statement is shown, and checked
            // for its signature and its file.
            const std::optional<std::string> texto = firma::LeerFicheroFirma(f + firma::kExtensionFirma);
            // The expected name always comes from the file on disk, never from the statement.
            firma::TEsperado esperado;
            esperado.nombre = Utf8(Ruta(f).filename());
            if (texto) {
                // When the statement parses, its product, channel, path and versions become the
                // expected values, so the check needs no options; the final field is set to 0. If
                // parsing throws, the exception is swallowed and ComprobarFichero is still called
                // with only the name filled in.
                try {
                    const firma::TDeclaracion d = firma::LeerFirma(*texto).declaracion;
                    esperado = {esperado.nombre, d.producto, d.canal, d.ruta, d.version, d.desde, 0};
                } catch (const Exception&) {
                }
            }
            const firma::TDeclaracion d = firma::ComprobarFichero(f, claves, esperado);
            // Prints one line per good file in the form "f: correcto (P, canal, version desde V,
            // ruta, fecha)", with the "desde" part only when the statement has one.
            out << f << ": correcto (" << d.producto << ", " << firma::TextoCanal(d.canal) << ", "
                << firma::TextoVersionFirma(d.version)
                << (d.desde ? " desde " + firma::TextoVersionFirma(*d.desde) : std::string()) << ", " << d.ruta
                << ", " << firma::TextoFecha(d.fecha) << ")\n";
        } catch (const Exception& e) {
            err << e.what() << "\n";
            estado = kError;
        }
    }
    return estado;
}

}  // namespace

// Files are gathered and sorted before any is signed, so the signing order and the returned list
// do not depend on directory enumeration. A failure while signing throws, and files already signed
// keep their new signatures.
std::vector<std::string> FirmarCarpeta(const std::string& carpeta, const std::string& secreta,
                                       const TPublicacion& publicacion) {
    std::vector<std::string> ficheros;
    // A single file is signed on its own; anything that is neither a regular file nor a directory
    // is rejected.
    const bool uno = fs::is_regular_file(Ruta(carpeta));
    // A secret key left among the release's files would be published with
    // a signature inviting every office to fetch it.
    if (uno && Ruta(carpeta).extension() == kExtensionSecreta)
        throw Exception("No se firma una clave secreta: " + carpeta);
    if (uno) {
        ficheros.push_back(carpeta);
    } else {
        if (!fs::is_directory(Ruta(carpeta))) throw Exception("No existe " + carpeta);
        // Skips entries that are not regular files, existing signatures (so a rerun does not sign
        // signatures) and secret keys anywhere in the tree.
        for (const auto& entrada : fs::recursive_directory_iterator(Ruta(carpeta))) {
            const fs::path extension = entrada.path().extension();
            if (!entrada.is_regular_file() || extension == firma::kExtensionFirma || extension == kExtensionSecreta)
                continue;
            ficheros.push_back(Utf8(entrada.path()));
        }
    }
    std::sort(ficheros.begin(), ficheros.end());
    for (const std::string& f : ficheros) {
        // The publication supplies the shared fields; only name, size and summary come from the
        // file itself.
        const firma::TDeclaracion propio = firma::DeclararFichero(f);
        firma::TDeclaracion d = publicacion.campos;
        d.nombre = propio.nombre;
        d.tamano = propio.tamano;
        d.resumen = propio.resumen;
        // The path relative to carpeta, with "/" separators. For a single file it would be ".", so
        // its name is used instead. Example: carpeta "rel", file "rel/prog/a.exe" and prefix "x/"
        // give "x/prog/a.exe".
        const std::u8string relativa = Ruta(f).lexically_relative(Ruta(carpeta)).generic_u8string();
        d.ruta = publicacion.prefijoRuta + (uno ? propio.nombre : std::string(relativa.begin(), relativa.end()));
        FirmarFichero(f, d, secreta);
    }
    return ficheros;
}

std::string LeerSecreta(const std::string& ruta) {
    // The key text loses its trailing blanks and is decoded as hex, expecting exactly
    // kBytesClaveSecreta bytes.
    return firma::DesdeHex(SinBlancosFinales(Leer(ruta)), firma::kBytesClaveSecreta);
}

void FirmarFichero(const std::string& fichero, const firma::TDeclaracion& d, const std::string& secreta) {
    // The signature goes to the file's name plus kExtensionFirma through Escribir, replacing any
    // earlier one.
    Escribir(fichero + firma::kExtensionFirma, firma::Firmar(d, secreta));
}

namespace {

uint32_t VersionOpcion(const std::string& v) {
    try {
        return firma::LeerVersionFirma(v);
    } catch (const Exception&) {
        throw EUso("versión no válida: " + v + " (como 12.05)");
    }
}

// The options of "firmar" after its two arguments.
TPublicacion LeerPublicacion(const std::vector<std::string>& opciones) {
    TPublicacion p;
    // The moment defaults to the current time; --fecha overrides it.
    p.campos.fecha = static_cast<int64_t>(std::time(nullptr));
    bool producto = false, version = false;
    // Options come in name/value pairs, and an odd count ends with an error naming the option that
    // lacks a value. A repeated option takes its last value, and an unknown name stops parsing.
    for (size_t i = 0; i < opciones.size(); i += 2) {
        if (i + 1 >= opciones.size()) throw EUso("falta el valor de " + opciones[i]);
        const std::string& o = opciones[i];
        const std::string& v = opciones[i + 1];
        if (o == "--producto") {
            p.campos.producto = v;
            producto = true;
        } else if (o == "--version") {
            p.campos.version = VersionOpcion(v);
            version = true;
        } else if (o == "--desde") {
            p.campos.desde = VersionOpcion(v);
        } else if (o == "--canal") {
            if (v == "normal")
                p.campos.canal = firma::Canal::Normal;
            else if (v == "beta")
                p.campos.canal = firma::Canal::Beta;
            else if (v == "V2")
                p.campos.canal = firma::Canal::V2;
            else
                throw EUso("canal no válido: " + v + " (normal, beta o V2)");
        } else if (o == "--ruta") {
            p.prefijoRuta = v;
            // A non-empty prefix always ends in "/", so "pub" becomes "pub/" and joins cleanly
            // with the relative path. An empty prefix leaves paths rooted at carpeta.
            if (!p.prefijoRuta.empty() && p.prefijoRuta.back() != '/') p.prefijoRuta += '/';
        } else if (o == "--fecha") {
            try {
                p.campos.fecha = firma::LeerFecha(v);
            } catch (const Exception&) {
                throw EUso("fecha no válida: " + v + " (como 2026-12-11T09:30:00Z)");
            }
        } else {
            throw EUso("opción desconocida: " + o);
        }
    }
    // Only product and version are required; the other fields keep their defaults.
    if (!producto || !version) throw EUso("firmar necesita --producto y --version");
    return p;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return orden::Ejecutar({"firma", kAyuda}, args, out, err, [&](const std::vector<std::string>& a) {
        // No arguments leave the command empty, which falls through to the usage error at the end.
        const std::string o = a.empty() ? std::string() : a[0];
        if (o == "claves") {
            if (a.size() != 2) throw EUso("claves necesita NOMBRE");
            return Claves(a[1], out);
        }
        if (o == "firmar") {
            if (a.size() < 3) throw EUso("firmar necesita SECRETA y CARPETA");
            // The options are parsed before the secret key is read, so a usage mistake is reported
            // without touching the key file.
            const TPublicacion publicacion = LeerPublicacion(std::vector<std::string>(a.begin() + 3, a.end()));
            const std::string secreta = LeerSecreta(a[1]);
            // Each signed path is printed on its own line, in sorted order.
            for (const std::string& f : FirmarCarpeta(a[2], secreta, publicacion)) out << f << "\n";
            return kBien;
        }
        if (o == "comprobar") {
            if (a.size() < 3) throw EUso("comprobar necesita PUBLICAS y al menos un FICHERO");
            return Comprobar(a[1], std::vector<std::string>(a.begin() + 2, a.end()), out, err);
        }
        throw EUso(o.empty() ? "falta la orden (claves, firmar o comprobar)" : "orden desconocida: " + o);
    });
}

}  // namespace firmatool
