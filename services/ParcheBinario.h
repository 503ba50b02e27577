// The patch kind for executables: the result told as runs copied from the
// reference with a byte-wise difference added (mostly zeros where code
// only moved) and bytes that are new, the three streams each one zstd
// frame. The vendor's tool finds the runs with a suffix array of the
// reference; the updater needs only what is here. Portable.
//
// Layout (integers little-endian):
//
//     0   "KDB" and the form's version, 1
//     4   u8  transform: kSinTransformar, or kSaltosX86 (both files taken
//             through TransformarSaltos before the difference; the result
//             is built transformed and DeshacerSaltos brings it back)
//     5   u32 the result's size
//     9   u32 bytes of each of the four frames that follow, in this order
//             and ending the patch exactly: the control, the difference's
//             zero runs, the difference's other bytes, the new bytes
//
// The control stream is a sequence of steps of 12 bytes: i32 a move of the
// reference's cursor (first), u32 bytes of the result that are the
// reference's at the cursor plus the difference's next bytes (the cursor
// moves on by as many), u32 bytes taken from the new bytes' stream. Every
// step makes at least one byte of the result; every run lies inside the
// reference and the result; the streams end together with the result.
//
// The difference (mostly zeros where code only moved) travels split, which
// zstd packs far better than the bytes themselves: the lengths of its zero
// runs, each a LEB128 number of at most 5 bytes, one before each other
// byte and one at the end (neither stream longer than the result and one
// byte), and those other bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace diferencias {

inline constexpr char kFirmaParcheBinario[4] = {'K', 'D', 'B', 1};
inline constexpr size_t kCabeceraParcheBinario = 25;
inline constexpr size_t kPasoControl = 12;

enum class TTransformacion : uint8_t {
    kSinTransformar = 0,
    kSaltosX86 = 1,
};

// The x86 relative calls and jumps (E8/E9 rel32) with a target within 16 MB
// told as the target's position in the file, so that code calling a routine
// that moved changes in one place only. Exactly undone by DeshacerSaltos:
// each operand keeps its top byte's form (0x00 or 0xFF), which is what both
// sides test, and every opcode takes its four bytes with it, whether they
// change or not, so both walk the bytes in the same steps.
void TransformarSaltos(char* datos, size_t n);
void DeshacerSaltos(char* datos, size_t n);

// The difference's bytes as its two streams: the zero runs and the rest.
struct TDiferenciaDividida {
    std::string ceros, valores;
};
TDiferenciaDividida DividirDiferencia(std::string_view diferencia);

// The form, before anything is allocated for it: the magic, a known
// transform, the result's size equal to `tamanoEsperado`, the frames'
// lengths adding up to the patch, and each frame a zstd frame within the
// window the updater accepts. Raises EDiferenciasInaplicables.
void ComprobarParcheBinario(std::string_view parche, uint64_t tamanoEsperado);

// The result into `resultado`, which holds `tamanoEsperado` bytes. Raises
// EDiferenciasInaplicables when a step leaves the reference or the result,
// a stream ends early or goes on after the result is whole.
void AplicarParcheBinario(std::string_view anterior, std::string_view parche, char* resultado,
                          uint64_t tamanoEsperado);

}  // namespace diferencias
