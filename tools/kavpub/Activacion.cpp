/*
 * Publishes a staging tree into the live tree in dependency order. Activar walks staging and skips
 * each file whose bytes and signature already match live. It sorts the rest into new, replaced and
 * pointer groups using Apunta and the product policy, then copies group by group through Copiar.
 */
#include "Activacion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Exception.h"
#include "FirmaFicheros.h"
#include "PoliticaFirmas.h"
#include "Registros.h"
#include "Publicacion.h"
#include "TextCodec.h"

namespace fs = std::filesystem;

namespace kavpub {
namespace {

// Sizes are compared first, so files of unequal length are never read; a missing b counts as
// different.
bool Iguales(const fs::path& a, const fs::path& b) {
    return fs::exists(b) && fs::file_size(a) == fs::file_size(b) && LeerFichero(a.string()) == LeerFichero(b.string());
}

void Copiar(const fs::path& origen, const fs::path& destino) {
    fs::create_directories(destino.parent_path());
    // A leftover temporary from an interrupted run is overwritten, and the rename then replaces
    // the live file in one step.
    const fs::path temporal = destino.string() + ".kavpub";
    fs::copy_file(origen, temporal, fs::copy_options::overwrite_existing);
    fs::rename(temporal, destino);
}

// The files that tell the updater which release to ask for.
bool Apunta(const firma::TPolitica& p, const std::string& ruta) {
    // Case-insensitive ASCII prefix tests: the path must start with the programs folder, and the
    // rest must start with the customers folder or equal the beta or V2 description. An empty V2
    // name never matches.
    const std::string r = text::UpperAscii(ruta);
    const std::string programas = text::UpperAscii(p.rutaProgramas);
    if (r.rfind(programas, 0) != 0) return false;
    const std::string nombre = r.substr(programas.size());
    return nombre.rfind(text::UpperAscii(p.carpetaClientes), 0) == 0 || nombre == text::UpperAscii(p.iniBeta) ||
           (!p.iniV2.empty() && nombre == text::UpperAscii(p.iniV2));
}

}  // namespace

std::vector<std::string> Activar(const std::string& staging, const std::string& vivo) {
    if (!fs::is_directory(staging)) throw Exception("No existe la carpeta " + staging);
    const firma::TPolitica p = PoliticaProducto();
    // Each published file with its signature as one unit, by group.
    std::vector<std::string> nuevos, reemplazados, punteros;
    for (const auto& e : fs::recursive_directory_iterator(staging)) {
        if (!e.is_regular_file() || e.path().extension() == firma::kExtensionFirma) continue;
        const std::string ruta = e.path().lexically_relative(staging).generic_string();
        const fs::path destino = fs::path(vivo) / ruta, firma = ruta + firma::kExtensionFirma;
        // A file without a signature in staging counts as having an equal signature, so only its
        // bytes decide.
        const bool firmaIgual = !fs::exists(fs::path(staging) / firma) ||
                                Iguales(fs::path(staging) / firma, fs::path(vivo) / firma);
        if (Iguales(e.path(), destino) && firmaIgual) continue;
        (Apunta(p, ruta) ? punteros : fs::exists(destino) ? reemplazados : nuevos).push_back(ruta);
    }
    std::vector<std::string> copiados;
    for (auto* grupo : {&nuevos, &reemplazados, &punteros}) {
        std::sort(grupo->begin(), grupo->end());
        for (const std::string& ruta : *grupo) {
            // Each file is copied before its signature, and a signature absent from staging is
            // skipped.
            for (const std::string& r : {ruta, ruta + firma::kExtensionFirma}) {
                if (!fs::exists(fs::path(staging) / r)) continue;
                Copiar(fs::path(staging) / r, fs::path(vivo) / r);
                copiados.push_back(r);
            }
        }
    }
    return copiados;
}

}  // namespace kavpub
