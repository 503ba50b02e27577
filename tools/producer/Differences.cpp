/*
 * Builds the archive of differences between two releases. Each file of the new release is left out
 * when unchanged, stored as a patch when it qualifies and the patch is smaller, or stored whole;
 * the manifest listing the patches goes in first. MakeSmallestPatch compares the zstd patch from
 * MakePatch with binary patches under both transforms.
 */
#include "Differences.h"

#include <zstd.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "BinaryDiff.h"
#include "Diferencias.h"
#include "FirmaFicheros.h"

namespace kavmake {
namespace {

struct FreeCCtx {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

bool KeepsItsPlace(uint8_t fileType) { return fileType < 14 && fileType != 9; }

void Check(size_t r) {
    if (ZSTD_isError(r)) throw std::runtime_error(std::string("kavmake: zstd: ") + ZSTD_getErrorName(r));
}

}  // namespace

Patch MakeSmallestPatch(std::string_view anterior, std::string_view nuevo) {
    // The zstd patch always exists and is the baseline; a binary patch replaces it only when
    // strictly smaller, so a tie keeps zstd, and where MakeBinaryPatch gives none the result is
    // always zstd.
    Patch best{MakePatch(anterior, nuevo), diferencias::TTipoParche::kZstd};
    for (const auto t : {diferencias::TTransformacion::kSinTransformar, diferencias::TTransformacion::kSaltosX86})
        if (std::optional<std::string> p = MakeBinaryPatch(anterior, nuevo, t); p && p->size() < best.bytes.size())
            best = {std::move(*p), diferencias::TTipoParche::kBinario};
    return best;
}

// refPrefix makes `anterior` the reference the decoder must supply, for this one compression.
std::string MakePatch(std::string_view anterior, std::string_view nuevo) {
    std::unique_ptr<ZSTD_CCtx, FreeCCtx> c(ZSTD_createCCtx());
    if (!c) throw std::runtime_error("kavmake: out of memory");
    // The window covers the reference and the result, so every match in
    // the earlier file stays reachable.
    int windowLog = 10;
    // The smallest power of two covering both sizes, from 1 KiB up to kVentanaMaximaLog: 3000 +
    // 2000 = 5000 bytes gives windowLog 13 (8192).
    while ((uint64_t(1) << windowLog) < anterior.size() + nuevo.size() &&
           windowLog < diferencias::kVentanaMaximaLog)
        ++windowLog;
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_compressionLevel, 19));
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_windowLog, windowLog));
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_enableLongDistanceMatching, 1));
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_contentSizeFlag, 1));
    Check(ZSTD_CCtx_refPrefix(c.get(), anterior.data(), anterior.size()));
    std::string out(ZSTD_compressBound(nuevo.size()), '\0');
    const size_t n = ZSTD_compress2(c.get(), out.data(), out.size(), nuevo.data(), nuevo.size());
    Check(n);
    out.resize(n);
    return out;
}

// `antes` holds views into the earlier builder's files, so that builder must outlive the call; of
// two files with one name the later one stays in the map.
ArchiveBuilder MakeDifferences(const ArchiveBuilder& anterior, const ArchiveBuilder& nueva, const std::string& desde,
                               const std::string& hasta) {
    std::map<std::string, std::string_view> antes;
    for (const AddedFile& f : anterior.Files()) antes[f.name] = f.content;
    diferencias::TManifiesto manifiesto{desde, hasta, {}};
    ArchiveBuilder delta(nueva.Options());
    std::vector<std::pair<AddedFile, std::string>> entradas;  // the file and its data in the delta
    for (const AddedFile& f : nueva.Files()) {
        const auto a = antes.find(f.name);
        // Unchanged files are skipped; files only in the earlier release are never visited, so
        // they are dropped.
        if (a != antes.end() && a->second == f.content) continue;
        // The same limit as MakePatch's largest window, so reference and result both fit it.
        const bool cabe = a != antes.end() && a->second.size() + f.content.size() <=
                                                   (uint64_t(1) << diferencias::kVentanaMaximaLog);
        if (cabe && KeepsItsPlace(f.options.fileType)) {
            Patch parche = MakeSmallestPatch(a->second, f.content);
            // A patch no smaller than the file is dropped and the file goes whole.
            if (parche.bytes.size() < f.content.size()) {
                manifiesto.parches.push_back({f.name, a->second.size(), firma::Resumen(a->second),
                                              f.content.size(), firma::Resumen(f.content), parche.kind});
                entradas.emplace_back(f, std::move(parche.bytes));
                continue;
            }
        }
        entradas.emplace_back(f, std::string(f.content));
    }
    // The manifest's entry uses a fixed date, so it does not depend on when kavmake runs.
    FileOptions o;
    o.fileType = diferencias::kTipoManifiesto;
    o.date = DateFromCivil(2000, 1, 1);
    // The manifest goes before every other file; entries are collected first because its text
    // needs every patch.
    delta.AddFile(diferencias::kNombreManifiesto, diferencias::TextoManifiesto(manifiesto), o);
    for (const auto& [f, datos] : entradas) delta.AddFile(f.name, datos, f.options);
    return delta;
}

}  // namespace kavmake
