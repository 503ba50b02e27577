/*
 * Builds a self-extracting installer from a Windows program and an archive. SfxCodes finds the
 * 4-byte SFXCODES resource and ReadSfxCodes reads it as a little-endian int32. BuildInstaller
 * checks the program (resource present, no signature, no archive yet, room for the archive) and
 * the archive (header, single segment, complete). It then copies the program, writes its size into
 * the resource, appends the archive and pads with zeros. LlevaClavesDePrueba looks for test public
 * keys in the program's bytes.
 */
#include "InstallerBuilder.h"

#include <algorithm>
#include <string_view>

#include "FirmaFicheros.h"
#include "TextCodec.h"

#include "ArchiveFormat.h"
#include "Exception.h"
#include "Stream.h"
#include "platform/PeResources.h"

namespace kav::sfx {
namespace {

std::optional<pe::Location> SfxCodes(const std::vector<uint8_t>& program) {
    auto loc = pe::FindResource(program, pe::kRtRcData, "SFXCODES");
    // A resource shorter than 4 bytes counts as missing.
    if (!loc || loc->size < 4) return std::nullopt;
    return loc;
}

}  // namespace

std::optional<int32_t> ReadSfxCodes(const std::vector<uint8_t>& program) {
    auto loc = SfxCodes(program);
    if (!loc) return std::nullopt;
    const uint8_t* p = program.data() + loc->fileOffset;
    // p[3] is widened to uint32 before the shift by 24, so a high byte of 0x80 or more does not
    // overflow an int.
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Searches the whole image for each key's hex text, in the case firma::Hex writes and in upper
// case; an empty list gives false.
bool LlevaClavesDePrueba(const std::vector<uint8_t>& program, const std::vector<std::string>& claves) {
    const std::string_view bytes(reinterpret_cast<const char*>(program.data()), program.size());
    for (const std::string& clave : claves) {
        const std::string hex = firma::Hex(clave);
        for (const std::string& forma : {hex, text::UpperAscii(hex)})
            if (bytes.find(forma) != std::string_view::npos) return true;
    }
    return false;
}

Built BuildInstaller(const std::vector<uint8_t>& program, const std::vector<uint8_t>& archive) {
    auto loc = SfxCodes(program);
    if (!loc) throw Exception("El ejecutable no tiene el recurso SFXCODES de 4 bytes");
    auto security = pe::FindSecurityDirectory(program);
    if (!security) throw Exception("El ejecutable no es un programa de Windows valido");
    // A non-empty security directory means the program already carries a signature.
    if (security->size != 0) throw Exception("El ejecutable ya esta firmado: el archivo se añade antes de firmar");
    // The program as built may end with a symbol table after its sections;
    // it stays part of the image. A program that already got an archive
    // carries its position in SFXCODES.
    if (ReadSfxCodes(program).value_or(0) != 0)
        throw Exception("El ejecutable ya lleva un archivo añadido");
    // Keeps program plus archive within INT32_MAX, the range of the int32 SFXCODES value, without
    // forming the sum.
    if (program.size() > INT32_MAX - archive.size()) throw Exception("El instalador seria demasiado grande");

    // The archive must be one a reader accepts at that position: a complete
    // single-segment archive.
    MemoryStream in(archive);
    TArchiveHeader header;
    // ReadAndCheckHeader reads the header from the start of the archive bytes.
    ReadAndCheckHeader(in, header, "archivo");
    if (!(header.ArchiveFlags & kArchiveLastSegment) || header.Segment != 1)
        throw Exception("El archivo añadido debe ser de un solo segmento");
    // An EndOffset past the bytes given means the archive was cut short.
    if (static_cast<uint64_t>(header.EndOffset) > archive.size())
        throw Exception("El archivo añadido esta incompleto");

    Built out;
    out.sfxSize = static_cast<uint32_t>(program.size());
    out.bytes = program;
    // Written into the copy; the caller's program is not touched.
    uint8_t* value = out.bytes.data() + loc->fileOffset;
    for (int i = 0; i < 4; ++i) value[i] = static_cast<uint8_t>(out.sfxSize >> (8 * i));
    out.bytes.insert(out.bytes.end(), archive.begin(), archive.end());
    while (out.bytes.size() % 8) out.bytes.push_back(0);
    return out;
}

}  // namespace kav::sfx
