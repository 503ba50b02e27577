/*
 * Builds the patch for executables. Both files may first go through the jump transform. A suffix
 * array of the reference then gives, for each position of the new file, its longest match, and the
 * scan decides where one aligned run ends and the next begins. Each run becomes a control triple
 * (reference move, bytes copied with a difference, literal bytes), bytewise differences against
 * the reference, and literal new bytes, gathered in Streams. The result is a 4-byte signature, the
 * transform byte, the new size, four frame sizes and four zstd frames: control, the two halves
 * DividirDiferencia splits the differences into, and the literals.
 */
#include "BinaryDiff.h"

#include <divsufsort.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Diferencias.h"

namespace kavmake {
namespace {

// Lets unique_ptr free the zstd context on every path out of Frame, including the throws from
// Check.
struct FreeCCtx {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

// Any zstd call that returns a size or an error goes through here, so a failure becomes an
// exception carrying zstd's error name.
void Check(size_t r) {
    if (ZSTD_isError(r)) throw std::runtime_error(std::string("kavmake: zstd: ") + ZSTD_getErrorName(r));
}

// Compresses one stream on its own, with no reference, at zstd's highest level with long-distance
// matching, and records the content size in the frame header.
std::string Frame(std::string_view bytes) {
    std::unique_ptr<ZSTD_CCtx, FreeCCtx> c(ZSTD_createCCtx());
    if (!c) throw std::runtime_error("kavmake: out of memory");
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_compressionLevel, ZSTD_maxCLevel()));
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_enableLongDistanceMatching, 1));
    Check(ZSTD_CCtx_setParameter(c.get(), ZSTD_c_contentSizeFlag, 1));
    // ZSTD_compressBound is the worst case, so a single compress2 call always has room; the string
    // is then cut to the real size.
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const size_t n = ZSTD_compress2(c.get(), out.data(), out.size(), bytes.data(), bytes.size());
    Check(n);
    out.resize(n);
    return out;
}

// Little-endian: 0x01020304 appends the bytes 04 03 02 01.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// The count of leading equal bytes, bounded by the shorter input; 0 when either is empty.
size_t MatchLength(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
    const size_t n = std::min(na, nb);
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The reference's suffixes in order, and the longest match of a string
// among them.
class Suffixes {
public:
    // Keeps a pointer into `old`, so those bytes must outlive the object; divsufsort is not called
    // on an empty reference, and Longest then answers 0.
    explicit Suffixes(std::string_view old)
        : old_(reinterpret_cast<const uint8_t*>(old.data())), n_(old.size()), sa_(old.size()) {
        if (n_ > 0 && divsufsort(old_, sa_.data(), static_cast<saidx_t>(n_)) != 0)
            throw std::runtime_error("kavmake: suffix array failed");
    }
    // A binary search over the sorted suffixes keeps lo and hi bracketing where s sorts until they
    // are at most one apart; the longer match of the two is taken and its start written to `pos`.
    // With a one-byte reference lo and hi are both 0 and the loop is skipped.
    size_t Longest(const uint8_t* s, size_t m, size_t& pos) const {
        if (n_ == 0) return pos = 0;
        size_t lo = 0, hi = n_ - 1;
        while (hi - lo >= 2) {
            const size_t mid = lo + (hi - lo) / 2;
            const size_t at = static_cast<size_t>(sa_[mid]);
            // Only min(suffix left, m) bytes are compared, so a suffix that is a prefix of s
            // compares equal and moves hi down.
            if (std::memcmp(old_ + at, s, std::min(n_ - at, m)) < 0)
                lo = mid;
            else
                hi = mid;
        }
        const size_t a = static_cast<size_t>(sa_[lo]), b = static_cast<size_t>(sa_[hi]);
        const size_t la = MatchLength(old_ + a, n_ - a, s, m), lb = MatchLength(old_ + b, n_ - b, s, m);
        // On equal lengths the suffix at hi wins.
        pos = la > lb ? a : b;
        return std::max(la, lb);
    }

private:
    const uint8_t* old_;
    size_t n_;
    std::vector<saidx_t> sa_;
};

// Step writes control_; MakeBinaryPatch appends to difference_ and extra_ directly. cursor_ is
// where the last copy ended in the reference.
class Streams {
public:
    // A run of `copy` bytes against the reference at `from`, then `extra`
    // new bytes; a step that makes nothing only moves the cursor, which the
    // next step's move takes.
    void Step(size_t from, size_t copy, size_t extra) {
        if (copy + extra == 0) return;
        // The move is relative to the end of the previous copy: cursor 100 and from 40 store -60,
        // as a two's-complement 32-bit value.
        const int64_t move = int64_t(from) - int64_t(cursor_);
        PutU32(control_, static_cast<uint32_t>(static_cast<int32_t>(move)));
        PutU32(control_, static_cast<uint32_t>(copy));
        PutU32(control_, static_cast<uint32_t>(extra));
        cursor_ = from + copy;
    }
    std::string control_, difference_, extra_;

private:
    size_t cursor_ = 0;
};

}  // namespace

std::optional<std::string> MakeBinaryPatch(std::string_view anterior, std::string_view nuevo,
                            diferencias::TTransformacion transformacion) {
    if (anterior.size() > diferencias::kTamanoMaximo || nuevo.size() > diferencias::kTamanoMaximo)
        throw std::runtime_error("kavmake: a file too large for a patch");
    // Copies, because TransformarSaltos rewrites buffers in place; the literal bytes in extra_
    // also come from the transformed copy.
    std::string oldT(anterior), newT(nuevo);
    if (transformacion == diferencias::TTransformacion::kSaltosX86) {
        diferencias::TransformarSaltos(oldT.data(), oldT.size());
        diferencias::TransformarSaltos(newT.data(), newT.size());
    }
    const auto* old = reinterpret_cast<const uint8_t*>(oldT.data());
    const auto* neu = reinterpret_cast<const uint8_t*>(newT.data());
    const size_t oldSize = oldT.size(), newSize = newT.size();
    // Built over the transformed reference and pointing into oldT, which lives until the function
    // returns.
    const Suffixes suffixes(oldT);
    Streams out;

    // The scan: from each position, the longest match in the reference;
    // taken when it is longer by some bytes than what the last match's
    // offset already gives here (the old alignment, extended with a few
    // differing bytes, is worth keeping otherwise).
    size_t scan = 0, len = 0, pos = 0, lastScan = 0, lastPos = 0;
    // pos - scan of the last match: adding it to a new-file position gives the reference byte
    // under the old alignment.
    int64_t lastOffset = 0;
    // Outside the reference it gives -1, which equals no byte, so those positions count as
    // disagreeing.
    const auto oldAt = [&](int64_t i) { return i >= 0 && size_t(i) < oldSize ? int(old[i]) : -1; };
    while (scan < newSize) {
        size_t oldScore = 0;
        // Jumps past the last match; scsc marks how far oldScore has counted, so each position is
        // counted once.
        size_t scsc = scan += len;
        for (; scan < newSize; ++scan) {
            len = suffixes.Longest(neu + scan, newSize - scan, pos);
            for (; scsc < scan + len; ++scsc)
                if (oldAt(int64_t(scsc) + lastOffset) == neu[scsc]) ++oldScore;
            // A new match is taken when it is exactly what the old alignment already gives (and
            // not empty) or beats it by more than 8 bytes: len 20 against oldScore 11 breaks, 19
            // against 11 does not.
            if ((len == oldScore && len != 0) || len > oldScore + 8) break;
            // The window slides one byte, so the byte at scan stops counting towards oldScore.
            if (oldAt(int64_t(scan) + lastOffset) == neu[scan]) --oldScore;
        }
        // A match that only repeats the old alignment makes no run; the outer loop goes on past
        // it. At the end of the file this falls through so the last run is written.
        if (len == oldScore && scan != newSize) continue;

        // Forward from the last match: as far as more bytes agree than not.
        size_t lenF = 0;
        {
            // s * 2 - i is agreeing minus differing bytes; lenF is the length where that peaks
            // first. Agree, agree, differ, agree scores 1, 2, 1, 2, so lenF is 2.
            int64_t s = 0, best = 0;
            for (size_t i = 0; lastScan + i < scan && lastPos + i < oldSize;) {
                if (old[lastPos + i] == neu[lastScan + i]) ++s;
                ++i;
                if (s * 2 - int64_t(i) > best * 2 - int64_t(lenF)) {
                    best = s;
                    lenF = i;
                }
            }
        }
        // Backward from the new match, likewise.
        size_t lenB = 0;
        // At the end of the file there is no new match to extend, and lenB stays 0; the loop stays
        // after lastScan and within the reference's start.
        if (scan < newSize) {
            int64_t s = 0, best = 0;
            for (size_t i = 1; scan >= lastScan + i && pos >= i; ++i) {
                if (old[pos - i] == neu[scan - i]) ++s;
                if (s * 2 - int64_t(i) > best * 2 - int64_t(lenB)) {
                    best = s;
                    lenB = i;
                }
            }
        }
        // Where the two overlap, the split that keeps the most agreeing bytes.
        if (lastScan + lenF > scan - lenB) {
            const size_t overlap = (lastScan + lenF) - (scan - lenB);
            int64_t s = 0, best = 0;
            size_t lenS = 0;
            // Each overlapping byte adds one if the forward alignment agrees and takes one if the
            // backward one does; lenS, where the sum peaks, is how much of the overlap the forward
            // run keeps.
            for (size_t i = 0; i < overlap; ++i) {
                if (neu[lastScan + lenF - overlap + i] == old[lastPos + lenF - overlap + i]) ++s;
                if (neu[scan - lenB + i] == old[pos - lenB + i]) --s;
                if (s > best) {
                    best = s;
                    lenS = i + 1;
                }
            }
            // After both lines the forward run ends exactly where the backward run starts, so
            // extra below is never negative.
            lenF += lenS - overlap;
            lenB -= lenS;
        }
        // Differences wrap modulo 256; equal bytes give 0.
        for (size_t i = 0; i < lenF; ++i)
            out.difference_ += static_cast<char>(neu[lastScan + i] - old[lastPos + i]);
        // The new bytes between the forward run's end and the backward run's start, stored as
        // literals.
        const size_t extra = (scan - lenB) - (lastScan + lenF);
        out.extra_.append(newT, lastScan + lenF, extra);
        out.Step(lastPos, lenF, extra);
        // The new match, pulled back by lenB, is the start of the next run in both files.
        lastScan = scan - lenB;
        lastPos = pos - lenB;
        lastOffset = int64_t(pos) - int64_t(scan);
    }

    std::string patch(diferencias::kFirmaParcheBinario, 4);
    patch += static_cast<char>(transformacion);
    PutU32(patch, static_cast<uint32_t>(newSize));
    // The two halves are framed apart, control, halves and literals in that order, which fixes the
    // order of the sizes written below.
    const diferencias::TDiferenciaDividida difference = diferencias::DividirDiferencia(out.difference_);
    const std::string frames[] = {Frame(out.control_), Frame(difference.ceros), Frame(difference.valores),
                                  Frame(out.extra_)};
    for (const std::string& f : frames) PutU32(patch, static_cast<uint32_t>(f.size()));
    for (const std::string& f : frames) patch += f;
    return patch;
}

}  // namespace kavmake
