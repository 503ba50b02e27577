/*
 * kavtool's commands dispatched by name through orden::Ejecutar. Each command parses its own words
 * with Parse, which accepts --key and --offset only where that command takes them. List and Test
 * drive a ToolExtractor over the archive; Header reads the header straight from the file at the
 * offset; Crc reads the whole file. Usage mistakes are thrown as orden::EUso.
 */
#include "KavTool.h"

#include <cstdio>
#include <functional>
#include <iomanip>
#include <sstream>

#include "ArchiveCRC32.h"
#include "ArchiveFormat.h"
#include "Orden.h"
#include "Stream.h"
#include "ToolExtractor.h"

namespace kavtool {
namespace {

const char kHelp[] =
    "uso: kavtool ORDEN [opciones] ARCHIVO\n"
    "     kavtool --help | --version\n"
    "  list   [--offset N] ARCHIVO        nombre, tamaño y tipo de cada entrada\n"
    "  test   [--offset N] [--key CLAVE] ARCHIVO\n"
    "                                     lee y comprueba todos los bloques\n"
    "  header [--offset N] ARCHIVO        campos de la cabecera\n"
    "  crc    FICHERO                     ArchiveCRC32 del fichero (8 cifras hex)\n"
    "  extract [--key CLAVE] [--overwrite|--skip|--update] [--absolute-paths] ARCHIVO CARPETA\n"
    "                                     extrae con las rutas guardadas; las de unidad\n"
    "                                     (C:\\x, \\\\servidor\\recurso\\x) solo con --absolute-paths\n"
    "  --offset N: posición de la cabecera (archivo añadido a un ejecutable)\n";

using orden::EUso;

struct Args {
    std::string path;
    std::string key;
    // Where the archive header starts in the file, 0 for a plain archive.
    long long offset = 0;
};

// Starts at index 1, since args[0] is the command's name; an option the command does not take, a
// second path or no path at all is a usage mistake.
Args Parse(const std::vector<std::string>& args, bool allowKey, bool allowOffset) {
    Args a;
    bool havePath = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        if (allowKey && w == "--key") {
            a.key = orden::Valor(args, i);
        } else if (allowOffset && w == "--offset") {
            // Offsets are taken from 0 to INT32_MAX.
            a.offset = orden::LeerEntero(orden::Valor(args, i), "--offset", 0, INT32_MAX);
        } else if (w.size() > 1 && w[0] == '-' && w[1] == '-') {
            throw EUso(args[0] + " no admite " + w);
        } else if (havePath) {
            throw EUso("sobra " + w);
        } else {
            a.path = w;
            havePath = true;
        }
    }
    if (!havePath) throw EUso("falta el ARCHIVO");
    return a;
}

int List(const std::vector<std::string>& args, std::ostream& out) {
    const Args a = Parse(args, false, true);
    ToolExtractor e(a.path, {}, a.offset);
    // Empty folders are listed as entries too.
    e.Options += kav::oShowEmptyFolders;
    e.OnEnumeration = [&out](kav::TCustomExtractor&, const kav::TFileEntry& f) {
        // FileType is printed as its number.
        out << f.Name << '\t' << f.Size << '\t' << static_cast<int>(f.FileType) << '\n';
    };
    e.EnumerateFiles();
    e.Close();
    return 0;
}

// What extraction would find, without writing anything.
int Test(const std::vector<std::string>& args, std::ostream& out) {
    const Args a = Parse(args, true, true);
    ToolExtractor e(a.path, a.key, a.offset);
    int entries = 0;
    long long bytes = 0;
    // Folders count as entries but add no bytes.
    e.OnFileTested = [&](kav::TCustomExtractor&, const kav::TFileEntry& f) {
        ++entries;
        if (!(f.FileFlags & kav::kFileFolder)) bytes += f.Size;
    };
    e.TestFiles();
    e.Close();
    out << a.path << ": correcto, " << entries << " entradas, " << bytes << " bytes\n";
    return 0;
}

std::string Hex(const uint8_t* p, size_t n) {
    std::ostringstream s;
    // Two upper-case hex digits per byte, 0x0A printing as "0A"; setw lasts one insertion, so it
    // is set for each byte.
    for (size_t i = 0; i < n; ++i) s << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << int(p[i]);
    return s.str();
}

void PrintInfo(std::ostream& out, const char* name, const kav::TArchiveInfo& i) {
    out << name << ".FileCount\t" << i.FileCount << '\n'
        << name << ".Reserved\t" << std::setprecision(17) << i.Reserved << '\n'
        << name << ".PackedSize\t" << std::setprecision(17) << i.PackedSize << '\n';
}

int Header(const std::vector<std::string>& args, std::ostream& out) {
    const Args a = Parse(args, false, true);
    auto s = kav::FileStream::OpenRead(a.path);
    // Moves to the header first, for an archive appended to a program.
    s->Seek(a.offset);
    kav::TArchiveHeader h;
    kav::ReadAndCheckHeader(*s, h, a.path);
    char flags[8];
    // Flags as two hex digits, for instance "0x05".
    std::snprintf(flags, sizeof flags, "0x%02X", h.ArchiveFlags);
    out << "Signature\t" << h.Signature << '\n'
        << "Version\t" << h.Version << '\n'
        << "ArchiveID\t" << h.ArchiveID << '\n'
        << "BlockSize\t" << h.BlockSize << '\n'
        << "EndOffset\t" << h.EndOffset << '\n'
        << "Segment\t" << h.Segment << '\n'
        << "ArchiveFlags\t" << flags << '\n';
    PrintInfo(out, "ArchiveInfo", h.ArchiveInfo);
    PrintInfo(out, "SegmentInfo", h.SegmentInfo);
    out << "UserData\t" << Hex(h.UserData.Bytes.data(), h.UserData.Bytes.size()) << '\n'
        << "Comment\t" << h.Comment << '\n';
    return 0;
}

int Crc(const std::vector<std::string>& args, std::ostream& out) {
    const Args a = Parse(args, false, false);
    auto s = kav::FileStream::OpenRead(a.path);
    std::vector<uint8_t> buf(1 << 16);
    // The register starts at all ones and is inverted at the end, fed 64 KiB at a time until Read
    // returns 0.
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t n; (n = s->Read(buf.data(), buf.size())) > 0;) reg = kav::ArchiveCRC32Update(reg, buf.data(), n);
    char text[16];
    std::snprintf(text, sizeof text, "%08X", reg ^ 0xFFFFFFFFu);
    out << text << '\n';
    return 0;
}

}  // namespace

int Extract(const std::vector<std::string>& args, std::ostream& out);  // KavToolExtract.cpp

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using Command = std::function<int(const std::vector<std::string>&, std::ostream&)>;
    // Built once; the first word picks the command, which receives the whole list including its
    // own name.
    static const std::pair<const char*, Command> kCommands[] = {
        {"list", List}, {"test", Test}, {"header", Header}, {"crc", Crc}, {"extract", Extract},
    };
    return orden::Ejecutar({"kavtool", kHelp}, args, out, err, [&](const std::vector<std::string>& a) {
        if (a.empty()) throw EUso("falta la ORDEN");
        for (const auto& [name, command] : kCommands)
            if (a[0] == name) return command(a, out);
        throw EUso("orden desconocida: " + a[0]);
    });
}

}  // namespace kavtool
