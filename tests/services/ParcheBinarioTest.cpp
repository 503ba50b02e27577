// The patch kind for executables: the branch transform undone exactly, the
// producer's patches rebuilding their result, and hostile patches (written
// here step by step) refused before a byte of the result is trusted.
#include <gtest/gtest.h>

#include <zstd.h>

#include "ArchiveBuilder.h"
#include "BinaryDiff.h"
#include "Differences.h"
#include "Diferencias.h"
#include "ParcheBinario.h"

namespace {

using diferencias::EDiferenciasInaplicables;
using diferencias::TTransformacion;

// x86-like code: runs of bytes with relative calls to a few routines, at
// `base` in the file.
std::string Codigo(size_t n, uint32_t semilla, const std::vector<uint32_t>& rutinas) {
    std::string c;
    uint32_t x = semilla;
    // The loop runs only while a whole five-byte call still fits, so no operand is cut off. For n
    // of 6 or more the string stops between n-5 and n-1 bytes long, and the resize below pads the
    // rest.
    while (c.size() + 5 < n) {
        // A linear congruential step from a fixed seed, so every run yields the same bytes. About
        // one value of the top byte in four chooses a call.
        x = x * 1103515245u + 12345u;
        if ((x >> 24) % 4 == 0) {
            // The operand is relative to the end of the five-byte instruction, so the call lands
            // on the routine's offset. At size 10 with routine 100, rel = 100 - 15 = 85.
            const uint32_t rel = rutinas[(x >> 8) % rutinas.size()] - static_cast<uint32_t>(c.size() + 5);
            c += '\xE8';
            for (int i = 0; i < 4; ++i) c += static_cast<char>(rel >> (8 * i));
        } else {
            // Ordinary bytes come straight from the generator and can themselves be 0xE8.
            c += static_cast<char>(x >> 16);
        }
    }
    // Pads with 0x90 to exactly n. For n of 5 or less the loop never runs and the result is all
    // padding.
    c.resize(n, '\x90');
    return c;
}

TEST(Saltos, SeDeshacenExactamente) {
    const std::string codigo = Codigo(20000, 1, {100, 5000, 19000});
    const std::string casos[] = {
        "",
        std::string("\xE8\x00\x00\x00", 4),                 // too short for an operand
        std::string("\xE8\x01\x00\x00\x00\xE9\xFF\xFF\xFF\xFF", 10),
        std::string("\xE8\xE8\xE8\xE8\xE8\xE8\x00", 7),     // an operand that starts with the opcode
        std::string("\xE9\x00\x00\x00\x80", 5),             // far: left as it is
        std::string("\xE8\xFF\xFF\xFF\x00", 5),             // at the 25-bit edge
        // A far operand whose top byte the next opcode's change would make near.
        std::string("\xE8\xE8\xFD\xFF\xFE\x00\x00\x00", 8),
        codigo,
        kavmake::MixedData(30000, 9),
    };
    // Each case must come back unchanged after transform then undo, including the empty buffer,
    // cut-off operands and operands that hold the opcode byte.
    for (const std::string& c : casos) {
        std::string t = c;
        diferencias::TransformarSaltos(t.data(), t.size());
        diferencias::DeshacerSaltos(t.data(), t.size());
        EXPECT_TRUE(t == c) << c.size();
    }
    // A call to the same routine reads the same from anywhere once
    // transformed: code that moves keeps its bytes.
    std::string dos = std::string(7, '\x90') + "\xE8" + std::string("\x0B\x00\x00\x00", 4) + "\x90\xE8" +
                      std::string("\x05\x00\x00\x00", 4) + std::string(10, '\x90');
    diferencias::TransformarSaltos(dos.data(), dos.size());
    // Both calls reach offset 23: the first ends at 12 with operand 0x0B, the second at 18 with
    // 0x05. Once transformed, each operand reads 0x17, the target's offset from the buffer start.
    EXPECT_EQ(dos.substr(8, 4), dos.substr(14, 4));
    EXPECT_EQ(dos.substr(8, 4), std::string("\x17\x00\x00\x00", 4));
}

TEST(ParcheBinario, ReconstruyeElResultado) {
    const std::vector<uint32_t> rutinas = {300, 9000, 40000, 70000};
    const std::string codigo = Codigo(80000, 2, rutinas);
    std::string llamadaCambiada = codigo;
    // This is the first 0xE8 byte from offset 20000 on. It can be a random byte rather than a
    // placed call, and the patch must rebuild it either way.
    const size_t llamada = codigo.find('\xE8', 20000);
    // Flipping bit 4 of the operand's low byte moves the target by 16 bytes, one way or the other.
    llamadaCambiada[llamada + 1] ^= 0x10;
    // The same 80000 bytes, with the 20000-byte block from 50000 placed ahead of the 40000 bytes
    // from 10000.
    const std::string movido = codigo.substr(0, 10000) + codigo.substr(50000, 20000) + codigo.substr(10000, 40000) +
                               codigo.substr(70000);
    struct Caso {
        const char* por;
        std::string antes, despues;
    };
    const Caso casos[] = {
        {"iguales", codigo, codigo},
        {"un bloque movido", codigo, movido},
        {"una llamada a otro destino", codigo, llamadaCambiada},
        {"código insertado", codigo, codigo.substr(0, 30000) + Codigo(3000, 7, {10, 200}) + codigo.substr(30000)},
        {"sin referencia", "", codigo.substr(0, 5000)},
        {"resultado vacío", codigo, ""},
        {"datos", kavmake::MixedData(60000, 3), kavmake::MixedData(60000, 3).substr(1000) + "cola"},
    };
    // Each pair is patched both raw and with the x86 branch transform. The result size is handed
    // to the applier apart from the patch.
    for (const Caso& c : casos)
        for (const TTransformacion t : {TTransformacion::kSinTransformar, TTransformacion::kSaltosX86}) {
            const std::optional<std::string> p = kavmake::MakeBinaryPatch(c.antes, c.despues, t);
            // GTEST_SKIP returns from the test body, so the MakeSmallestPatch loop below is
            // skipped as well.
            if (!p) GTEST_SKIP() << "this build makes no patches of this kind";
            EXPECT_TRUE(diferencias::AplicarParche(c.antes, *p, c.despues.size(),
                                                   diferencias::TTipoParche::kBinario) == c.despues)
                << c.por << " " << int(t);
        }
    // Whatever kind the producer picks rebuilds the result through its kind.
    for (const Caso& c : casos) {
        // The producer picks the kind, and the applier is given that same kind alongside the
        // bytes.
        const kavmake::Patch p = kavmake::MakeSmallestPatch(c.antes, c.despues);
        EXPECT_TRUE(diferencias::AplicarParche(c.antes, p.bytes, c.despues.size(), p.kind) == c.despues) << c.por;
    }
}

// A patch written step by step, as a hostile producer could.
struct TPaso {
    // Added to the reference position before copying. It is signed so that a step can move
    // backward.
    int32_t mover;
    // Each of the copia bytes taken from the reference gets one difference byte added. Then extra
    // bytes come from the new-bytes stream.
    uint32_t copia, extra;
};

// One zstd frame at level 3. The buffer is sized to ZSTD_compressBound and then cut to the bytes
// written.
std::string Marco(const std::string& bytes) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
    return out;
}

void U32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// The layout is four signature bytes, one transform byte and the result size. Then come the four
// frame sizes, and finally the frames for control, the two parts of the split difference, and the
// new bytes.
std::string Escrito(uint32_t tamano, const std::vector<TPaso>& pasos, const std::string& diferencia,
                    const std::string& nuevos, uint8_t transformacion = 0) {
    std::string control;
    for (const TPaso& p : pasos) {
        // Each step takes twelve little-endian bytes. A negative mover goes out as its
        // two's-complement value.
        U32(control, static_cast<uint32_t>(p.mover));
        U32(control, p.copia);
        U32(control, p.extra);
    }
    // Takes exactly four bytes of the signature constant, whatever follows them.
    std::string r(diferencias::kFirmaParcheBinario, 4);
    r += static_cast<char>(transformacion);
    U32(r, tamano);
    const diferencias::TDiferenciaDividida d = diferencias::DividirDiferencia(diferencia);
    const std::string marcos[] = {Marco(control), Marco(d.ceros), Marco(d.valores), Marco(nuevos)};
    for (const std::string& m : marcos) U32(r, static_cast<uint32_t>(m.size()));
    for (const std::string& m : marcos) r += m;
    return r;
}

TEST(ParcheBinario, LosDanadosSeRechazan) {
    const std::string antes = "0123456789";
    // "234" from the reference with a difference of one in its middle,
    // "xy" new, then "89".
    const std::string bueno = Escrito(7, {{2, 3, 2}, {3, 2, 0}}, std::string("\0\1\0\0\0", 5), "xy");
    // Mover 2 gives position 2, and copying "234" plus 0,1,0 gives "244"; then "xy" follows. The
    // position is now 5, mover 3 gives 8, and "89" is copied. That makes seven bytes from five
    // difference bytes.
    EXPECT_EQ(diferencias::AplicarParche(antes, bueno, 7, diferencias::TTipoParche::kBinario), "244xy89");
    struct Caso {
        const char* por;
        std::string parche;
        // The result size the caller expects. Only the size case departs from the seven the patch
        // declares.
        uint64_t tamano = 7;
    };
    // One zero for each copied byte of the two good steps, 3 + 2.
    const std::string cero(5, '\0');
    std::string otraFirma = bueno, otraTransformacion = bueno, otroTamano = bueno;
    // Byte 3 is the last signature byte. Byte 4 is the transform, and 2 is a value the cases
    // expect refused.
    otraFirma[3] = 2;
    otraTransformacion[4] = 2;
    const Caso casos[] = {
        {"otra versión de la forma", otraFirma},
        {"transformación desconocida", otraTransformacion},
        {"otro tamaño", bueno, 8},
        {"un byte de más", bueno + "x"},
        {"antes de la referencia", Escrito(7, {{-1, 3, 2}, {3, 2, 0}}, cero, "xy")},
        {"más allá de la referencia", Escrito(7, {{2, 3, 2}, {4, 2, 0}}, cero, "xy")},
        {"un paso que no hace nada", Escrito(7, {{2, 3, 2}, {0, 0, 0}, {3, 2, 0}}, cero, "xy")},
        {"más allá del resultado", Escrito(7, {{2, 3, 2}, {3, 3, 0}}, std::string(6, '\0'), "xy")},
        {"faltan pasos", Escrito(7, {{2, 3, 2}}, cero, "xy")},
        {"sobra un paso", Escrito(7, {{2, 3, 2}, {3, 2, 0}, {0, 1, 0}}, cero, "xy")},
        {"falta diferencia", Escrito(7, {{2, 3, 2}, {3, 2, 0}}, cero.substr(1), "xy")},
        {"sobra diferencia", Escrito(7, {{2, 3, 2}, {3, 2, 0}}, std::string(6, '\0'), "xy")},
        {"sobran nuevos", Escrito(7, {{2, 3, 2}, {3, 2, 0}}, cero, "xyz")},
        {"vacío", ""},
    };
    // Each case must throw EDiferenciasInaplicables rather than return a result.
    for (const Caso& c : casos)
        EXPECT_THROW(diferencias::AplicarParche(antes, c.parche, c.tamano, diferencias::TTipoParche::kBinario),
                     EDiferenciasInaplicables)
            << c.por;
    // Every strict prefix of the good patch must be refused, the empty one included.
    for (size_t n = 0; n < bueno.size(); ++n)
        EXPECT_THROW(diferencias::AplicarParche(antes, bueno.substr(0, n), 7, diferencias::TTipoParche::kBinario),
                     EDiferenciasInaplicables)
            << n;
}

}  // namespace
