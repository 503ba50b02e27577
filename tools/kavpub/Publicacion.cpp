/*
 * Signs and checks a release's server tree against the product's policy. Publicados lists the
 * tree's files sorted, signature files aside. FirmarArbol and ComprobarArbol both start from that
 * list and from PoliticaProducto. Each copies the policy per file, sets the release (and, for
 * differences or the incremental archive, the installed release), then asks firma::Esperado what
 * the statement must hold. FirmarArbol builds every policy first, so a file it cannot bind throws
 * before any is signed. ComprobarArbol works out the release and its earlier releases, then walks
 * a first installation and an update from each, collecting refusals instead of stopping.
 */
#include "Publicacion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "ArranqueConta.h"
#include "Diferencias.h"
#include "Exception.h"
#include "FirmaTool.h"
#include "Registros.h"
#include "ReglasInstalador.h"
#include "TextCodec.h"

namespace fs = std::filesystem;

namespace kavpub {
namespace {

// The published paths do not depend on the server's name.
constexpr const char* kServidor = "https://servidor";
// Files with this extension are a secret key: signing throws on them and checking reports them as
// refused.
constexpr const char* kExtensionSecreta = ".secreta";

// Builds the path from UTF-8 bytes through u8string, so non-ASCII names are not read in the
// system's narrow encoding; Utf8 turns back with forward slashes, the form every published path
// here is compared in.
fs::path Ruta(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8(const fs::path& p) {
    const std::u8string s = p.generic_u8string();
    return std::string(s.begin(), s.end());
}

// Prefix test that ignores ASCII case; a text shorter than the prefix never matches, which also
// keeps substr in range.
bool EmpiezaPor(const std::string& texto, const std::string& prefijo) {
    return texto.size() >= prefijo.size() &&
           text::UpperAscii(texto.substr(0, prefijo.size())) == text::UpperAscii(prefijo);
}
bool Igual(const std::string& a, const std::string& b) { return text::UpperAscii(a) == text::UpperAscii(b); }

std::string Version(uint32_t v) { return firma::TextoVersionFirma(v); }

// Every published file below raiz by its published path (signatures aside).
std::vector<std::string> Publicados(const std::string& raiz) {
    // The recursive iterator would throw its own filesystem error otherwise; this way the message
    // names the folder.
    if (!fs::is_directory(Ruta(raiz))) throw Exception("No existe la carpeta " + raiz);
    std::vector<std::string> rutas;
    for (const auto& e : fs::recursive_directory_iterator(Ruta(raiz))) {
        // Directories and signature files are skipped; every other file, whatever its extension,
        // counts as published.
        if (!e.is_regular_file() || e.path().extension() == firma::kExtensionFirma) continue;
        rutas.push_back(Utf8(e.path().lexically_relative(Ruta(raiz))));
    }
    // Sorted so that signing, progress and the printed checks follow one fixed order, whatever
    // order the directory listing gives.
    std::sort(rutas.begin(), rutas.end());
    return rutas;
}

std::string Fichero(const std::string& raiz, const std::string& ruta) { return Utf8(Ruta(raiz) / Ruta(ruta)); }

// The name below the program folder, or empty for a file elsewhere.
std::string EnProgramas(const firma::TPolitica& p, const std::string& ruta) {
    // The prefix is matched without case, but the rest keeps the file's own spelling: with prefix
    // P, the path P followed by "x" gives "x".
    return EmpiezaPor(ruta, p.rutaProgramas) ? ruta.substr(p.rutaProgramas.size()) : std::string();
}

bool EsRegistro(const firma::TPolitica& p, const std::string& ruta) {
    // A customer's record is any file under the clients folder inside the program folder.
    return EmpiezaPor(ruta, p.rutaProgramas + p.carpetaClientes);
}

// Reads a file's statement from its signature without checking it against any key; a missing or
// unreadable signature gives nullopt. Only used to learn releases; ComprobarFichero checks the
// files properly afterwards.
std::optional<firma::TDeclaracion> DeclaracionSinComprobar(const std::string& fichero) {
    const std::optional<std::string> texto = firma::LeerFicheroFirma(fichero + firma::kExtensionFirma);
    if (!texto) return std::nullopt;
    try {
        return firma::LeerFirma(*texto).declaracion;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace

// The policy leaves the release and the installed release unset; callers copy it and fill them per
// file.
firma::TPolitica PoliticaProducto() {
    firma::TPolitica p;
    NombrarPolitica(conta::kCodigoProducto, NombresLanzamientoConta(kServidor), p);
    p.carpetaClientes = conta::kCarpetaClientes;
    return p;
}

std::vector<std::string> FirmarArbol(const std::string& raiz, const std::string& secreta, const TLanzamiento& l,
                                     const std::function<void(uint64_t, uint64_t)>& progreso) {
    const firma::TPolitica base = PoliticaProducto();
    const std::vector<std::string> rutas = Publicados(raiz);
    // Every file is bound before any is signed: a tree the rules cannot
    // bind is left as it was.
    std::vector<firma::TPolitica> politicas;
    // First pass: one policy per path, in the order of rutas, which the signing loop indexes by
    // the same position.
    for (const std::string& ruta : rutas) {
        // Thrown in the first pass, so no file has been signed yet.
        if (Ruta(ruta).extension() == kExtensionSecreta) throw Exception("Una clave secreta no se publica: " + ruta);
        firma::TPolitica p = base;
        p.version = l.version;
        const std::string nombre = EnProgramas(base, ruta);
        // A differences file names its start and target releases: the target must be the release
        // published, and the start becomes the installed release its statement names.
        if (const auto par = diferencias::LeerNombreDiferencias(base.producto, nombre)) {
            if (par->hasta != l.version)
                throw Exception("Las diferencias " + ruta + " llevan a la versión " + Version(par->hasta) +
                                ", no a la " + Version(l.version) + " que se publica");
            p.instalada = par->desde;
        } else if (!nombre.empty() && Igual(nombre, base.ficheroActualizacion)) {
            if (!l.desdeIncremental)
                throw Exception("Falta la versión de la que parte " + ruta + " (--desde)");
            p.instalada = *l.desdeIncremental;
        }
        politicas.push_back(p);
    }
    uint64_t total = 0, hecho = 0;
    // Sizes are summed first so progress can be reported against the whole tree's bytes.
    for (const std::string& ruta : rutas) total += fs::file_size(Ruta(Fichero(raiz, ruta)));
    for (size_t i = 0; i < rutas.size(); ++i) {
        // Esperado gives the fields the updater will demand for this path; the version falls back
        // to the release published when the policy gives none.
        const firma::TEsperado e = firma::Esperado(politicas[i], rutas[i]);
        const std::string fichero = Fichero(raiz, rutas[i]);
        firma::TDeclaracion d = firma::DeclararFichero(fichero);
        d.producto = e.producto;
        d.canal = e.canal;
        d.ruta = rutas[i];
        d.version = e.version.value_or(l.version);
        d.desde = e.desde;
        d.fecha = l.fecha;
        firmatool::FirmarFichero(fichero, d, secreta);
        // Progress adds the size recorded in the statement once the file is signed.
        hecho += d.tamano;
        if (progreso) progreso(hecho, total);
    }
    return rutas;
}

std::vector<std::string> ComprobarArbol(const std::string& raiz, const std::vector<std::string>& publicas,
                                        std::optional<uint32_t> version, std::ostream& out) {
    const firma::TPolitica base = PoliticaProducto();
    const std::vector<std::string> rutas = Publicados(raiz);
    std::vector<std::string> rechazos;
    // Finds a name under the program folder without regard to case and returns the tree's own
    // spelling, so later reads open the real file.
    auto buscar = [&](const std::string& nombre) -> std::optional<std::string> {
        for (const std::string& r : rutas)
            if (Igual(r, base.rutaProgramas + nombre)) return r;
        return std::nullopt;
    };

    // The release published, and the earlier ones the tree is made for.
    std::vector<std::string> registros;
    std::set<uint32_t> anteriores;
    // One pass collects secret keys, customers' records, a release from the first readable record
    // when none was given, and the start release of each differences file.
    for (const std::string& ruta : rutas) {
        if (Ruta(ruta).extension() == kExtensionSecreta) {
            out << "  " << ruta << ": RECHAZADO: una clave secreta no se publica\n";
            rechazos.push_back(ruta + ": una clave secreta no se publica");
        }
        if (EsRegistro(base, ruta)) {
            registros.push_back(ruta);
            // An unreadable record is skipped here; records are checked in each update walk below.
            if (!version) {
                try {
                    version = LeerRegistroCliente(LeerFichero(Fichero(raiz, ruta))).version;
                } catch (const Exception&) {
                }
            }
        }
        if (const auto par = diferencias::LeerNombreDiferencias(base.producto, EnProgramas(base, ruta)))
            anteriores.insert(par->desde);
    }
    const std::optional<std::string> completo = buscar(conta::kFicheroPrograma);
    // Fallback release: the full archive's statement, read unchecked.
    if (!version && completo)
        if (const auto d = DeclaracionSinComprobar(Fichero(raiz, *completo))) version = d->version;
    if (!version) throw Exception("No se sabe qué versión publica " + raiz + ": ni registros de clientes ni " +
                                  conta::kFicheroPrograma + " firmado");
    const std::optional<std::string> incremental = buscar(base.ficheroActualizacion);
    // The incremental archive's statement adds its own start release.
    if (incremental)
        if (const auto d = DeclaracionSinComprobar(Fichero(raiz, *incremental)); d && d->desde) anteriores.insert(*d->desde);
    // Starts at or past the published release are dropped, so updates are walked only from earlier
    // releases: publishing 2.5 with starts 2.3 and 2.5 leaves 2.3.
    for (auto i = anteriores.begin(); i != anteriores.end();) i = *i >= *version ? anteriores.erase(i) : std::next(i);

    // Checks a file's signature against the keys and what the policy expects for its path; a
    // customer's record must also name the release walked. Any Exception becomes a printed refusal
    // and a "path: reason" entry.
    auto comprobar = [&](const firma::TPolitica& p, const std::string& ruta, const std::string& nota) {
        try {
            firma::ComprobarFichero(Fichero(raiz, ruta), publicas, firma::Esperado(p, ruta));
            if (EsRegistro(p, ruta)) {
                const TRegistroCliente r = LeerRegistroCliente(LeerFichero(Fichero(raiz, ruta)));
                if (r.version != *p.version)
                    throw Exception("nombra la versión " + Version(r.version) + " y se publica la " +
                                    Version(*p.version));
            }
            out << "  " << ruta << ": correcto" << nota << "\n";
        } catch (const Exception& e) {
            out << "  " << ruta << ": RECHAZADO: " << e.what() << "\n";
            rechazos.push_back(ruta + ": " + e.what());
        }
    };
    // A file the updater would need but the tree lacks is a refusal too.
    auto falta = [&](const std::string& nombre) {
        out << "  " << base.rutaProgramas << nombre << ": RECHAZADO: no está publicado\n";
        rechazos.push_back(base.rutaProgramas + nombre + ": no está publicado");
    };

    firma::TPolitica p = base;
    p.version = version;
    out << "primera instalación de " << Version(*version) << ":\n";
    // First installation: external files outside the program folder, the full archive and, when
    // present, the beta ini.
    for (const std::string& ruta : rutas)
        if (EmpiezaPor(ruta, base.rutaExternos) && !EmpiezaPor(ruta, base.rutaProgramas)) comprobar(p, ruta, "");
    if (completo) comprobar(p, *completo, "");
    else falta(conta::kFicheroPrograma);
    if (const auto beta = buscar(base.iniBeta)) comprobar(p, *beta, "");

    // Releases become TypeVersion values from the two 16-bit halves of the packed number, for
    // EsVersionSiguiente below.
    const TypeVersion nueva{0, 0, uint16_t(*version), uint16_t(*version >> 16)};
    for (const uint32_t desde : anteriores) {
        // The installed release changes per start, so each check in this walk expects that
        // update's statement.
        p.instalada = desde;
        out << "actualización desde " << Version(desde) << " a " << Version(*version) << ":\n";
        for (const std::string& ruta : registros) comprobar(p, ruta, "");
        if (const auto beta = buscar(base.iniBeta)) comprobar(p, *beta, "");
        // Differences are only looked for when DesdeDiferencias gives a start for this release;
        // absent differences are no refusal, since the archive below serves in their place.
        const std::optional<uint32_t> dif = diferencias::DesdeDiferencias(desde, *version, false);
        const std::string nombreDif =
            dif ? diferencias::NombreDiferencias(base.producto, uint16_t(*dif >> 16), uint16_t(*dif),
                                                 uint16_t(*version >> 16), uint16_t(*version))
                : std::string();
        const std::optional<std::string> diferencias = nombreDif.empty() ? std::nullopt : buscar(nombreDif);
        if (diferencias) comprobar(p, *diferencias, "");
        // The archive the update takes, or falls back to when the differences do not fit.
        const TypeVersion instalada{0, 0, uint16_t(desde), uint16_t(desde >> 16)};
        // The incremental archive when the published release counts as the next after the
        // installed one, otherwise the full archive.
        const std::string archivo =
            EsVersionSiguiente(nueva, instalada) ? base.ficheroActualizacion : std::string(conta::kFicheroPrograma);
        const std::string nota = diferencias ? " (si las diferencias no sirven)" : "";
        if (const auto r = buscar(archivo)) comprobar(p, *r, nota);
        else falta(archivo);
    }
    return rechazos;
}

}  // namespace kavpub
