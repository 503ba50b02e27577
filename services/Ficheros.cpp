/*
 * Carries out deletes, renames, copies and exclusive-open checks on Windows, each through
 * ConReintentosFichero, which runs the operation under the brief-lock retry policy with a pause
 * that keeps pumping window messages, then leaves the final error code as the thread's last error
 * for callers to read. The delete and rename steps look at the file system again after a reported
 * success and turn a file that is still there into an error code, so the retry loop waits it out.
 * Folder copy and delete walk one level at a time through Enumerar, sharing a single result flag
 * by reference: deletion stops at the first failure, while copying carries on. Dates become the
 * archives' day count from local FILETIMEs.
 */
#include "Ficheros.h"

#include <windows.h>

#include <functional>

#include "Exception.h"
#include "FormatoTexto.h"
#include "Plataforma.h"
#include "ProcessMessages.h"
#include "ReintentoFicheros.h"
#include "TextCodec.h"
#include "Win32Error.h"
#include "Win32Handle.h"

namespace {

// Each text ends in CRLF because the caller appends the path after it, on its own line.
const char kNoSePuedeEliminar[] =
    "No se puede eliminar el archivo: Está siendo usado por otra persona o programa\r\n";
const char kSinDerechosEliminar[] =
    "No se puede eliminar el archivo: el usuario no tiene derechos para cambiarlo\r\n";
const char kNoSePuedeRenombrar[] = "No se puede cambiar el nombre del archivo: ";

// The pause of a brief lock keeps the window answering.
class TEsperaWin32 final : public reintento::IEspera {
public:
    uint64_t AhoraMs() override { return GetTickCount64(); }
    void Dormir(uint32_t ms) override {
        // The deadline is fixed once, then the wait sleeps in 10 ms slices and pumps messages
        // between them, so a 1000 ms pause makes about 100 ProcessMessages calls.
        for (const uint64_t fin = GetTickCount64() + ms; GetTickCount64() < fin;) {
            Sleep(10);
            ui::ProcessMessages();
        }
    }
};


// INVALID_FILE_ATTRIBUTES comes back both for a missing path and for a failed query, and Existe
// treats both as absent.
DWORD Atributos(const std::wstring& ruta) { return GetFileAttributesW(ruta.c_str()); }
bool Existe(const std::wstring& ruta) { return Atributos(ruta) != INVALID_FILE_ATTRIBUTES; }

// 100 ns units since 1601 (local) to days since 30 Dec 1899.
double Dias(const FILETIME& local) {
    ULARGE_INTEGER t{{local.dwLowDateTime, local.dwHighDateTime}};
    // 864e9 is the number of 100 ns units in a day (86400 s times 10^7), and 109205 is the day
    // count that is subtracted to move the origin to 30 Dec 1899; a FILETIME of exactly 109205
    // days gives 0.0.
    return static_cast<double>(t.QuadPart) / 864e9 - 109205.0;
}

// A file another program holds open shows up as a denied access or as a
// sharing or lock violation, depending on how it was opened.
bool EnUsoPorOtro(DWORD codigo) {
    return codigo == ERROR_ACCESS_DENIED || codigo == ERROR_SHARING_VIOLATION ||
           codigo == ERROR_LOCK_VIOLATION;
}

// Both names lead to the same file (a rename that only changes case).
bool MismoFichero(const std::wstring& a, const std::wstring& b) {
    wchar_t ca[MAX_PATH * 4], cb[MAX_PATH * 4];
    if (!GetFullPathNameW(a.c_str(), MAX_PATH * 4, ca, nullptr) ||
        !GetFullPathNameW(b.c_str(), MAX_PATH * 4, cb, nullptr))
        return false;
    // The comparison is ordinal and ignores case, so "A.TXT" and "a.txt" in one folder count as
    // one file and a rename that only changes case is not taken for a leftover source.
    return CompareStringOrdinal(ca, -1, cb, -1, TRUE) == CSTR_EQUAL;
}

// One entry of a folder listing.
struct Entrada {
    std::string nombre;
    DWORD atributos;
    bool EsCarpeta() const { return atributos & FILE_ATTRIBUTE_DIRECTORY; }
    bool EsEnlace() const { return atributos & FILE_ATTRIBUTE_REPARSE_POINT; }
};

// Lists `carpeta` (no trailing backslash) in the file system's order,
// without "." and "..", until `visitar` returns false. The search handle is
// closed before returning, so the caller may remove the folder afterwards.
void Enumerar(const std::string& carpeta, const std::function<bool(const Entrada&)>& visitar) {
    WIN32_FIND_DATAW datos;
    // When the folder cannot be opened the handle is invalid and nothing is visited.
    win::FindHandle busqueda(FindFirstFileW(text::Wide(carpeta + "\\*.*").c_str(), &datos));
    if (!busqueda) return;
    do {
        const std::wstring nombre = datos.cFileName;
        if (nombre == L"." || nombre == L"..") continue;
        if (!visitar({text::Narrow(nombre), datos.dwFileAttributes})) break;
    } while (FindNextFileW(busqueda.get(), &datos));
}

// A level of a walk exists and is not a "." or ".." reference.
bool NivelValido(const std::string& carpeta) {
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the last level.
    const std::string ultimo = carpeta.substr(carpeta.find_last_of('\\') + 1);
    return ultimo != "." && ultimo != ".." && DirectorioExiste(carpeta);
}

void CopiarNivel(const std::string& origen, const std::string& destino, const std::string& sub,
                 bool subcarpetas, bool& resultado) {
    // `sub` is the path below the root, empty at first and growing by "\\name" per level, so
    // origen + sub and destino + sub always name matching folders.
    if (!NivelValido(origen + sub)) return;
    ForzarDirectorios(destino + sub);
    Enumerar(origen + sub, [&](const Entrada& e) {
        const std::string relativo = sub + "\\" + e.nombre;
        if (e.EsCarpeta()) {
            // Links to folders are skipped rather than followed, so a link that points back up
            // cannot make the walk recurse forever.
            if (subcarpetas && !e.EsEnlace()) CopiarNivel(origen, destino, relativo, subcarpetas, resultado);
        } else if (!CopiarFichero(origen + relativo, destino + relativo, false, false)) {
            resultado = false;
        }
        ui::ProcessMessages();
        return true;
    });
}

void BorrarNivel(const std::string& carpeta, bool subcarpetas, bool& resultado) {
    // Once any failure has cleared the shared flag, deeper levels are not entered.
    if (!resultado || !NivelValido(carpeta)) return;
    Enumerar(carpeta, [&](const Entrada& e) {
        const std::string ruta = carpeta + "\\" + e.nombre;
        const std::wstring w = text::Wide(ruta);
        // The link test comes before the recursion, so a linked folder is removed as a link by
        // RemoveDirectoryW instead of being emptied.
        if (e.EsCarpeta() && subcarpetas && e.EsEnlace()) {
            resultado = RemoveDirectoryW(w.c_str()) != 0;  // the link, not its target
        } else if (e.EsCarpeta() && subcarpetas) {
            BorrarNivel(ruta, subcarpetas, resultado);
        } else {
            // Read-only and hidden are cleared so the delete is not refused; when no other
            // attribute remains, FILE_ATTRIBUTE_NORMAL is written in place of an empty set.
            DWORD atributos = e.atributos & ~DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
            SetFileAttributesW(w.c_str(), atributos ? atributos : FILE_ATTRIBUTE_NORMAL);
            if (!BorrarFichero(ruta, false)) resultado = false;
        }
        ui::ProcessMessages();
        // Returning the flag ends the listing at the first entry that could not be removed.
        return resultado;
    });
    // The folder is removed only after Enumerar has closed its search handle and every entry went.
    if (resultado) resultado = RemoveDirectoryW(text::Wide(carpeta).c_str()) != 0;
}

}  // namespace

bool ConReintentosFichero(const std::string& que, const std::function<uint32_t()>& operacion) {
    TEsperaWin32 espera;
    const uint32_t codigo = reintento::ConReintentos(que, operacion, espera);
    // Setting the code again makes it the thread's last error even if the pauses or logging
    // overwrote it.
    SetLastError(codigo);
    return codigo == 0;
}

bool FicheroExiste(const std::string& ruta) {
    const DWORD a = Atributos(text::Wide(ruta));
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectorioExiste(const std::string& ruta) {
    const DWORD a = Atributos(text::Wide(ruta));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FechaModificacion(const std::string& ruta, double& dias) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(text::Wide(ruta).c_str(), GetFileExInfoStandard, &a)) return false;
    FILETIME local;
    // The write time is moved from UTC to local time to match the archives' dates.
    FileTimeToLocalFileTime(&a.ftLastWriteTime, &local);
    dias = Dias(local);
    return true;
}

double FechaHoraLocal() {
    SYSTEMTIME ahora;
    GetLocalTime(&ahora);
    FILETIME ft;
    SystemTimeToFileTime(&ahora, &ft);
    // GetLocalTime already gives local time, so no further conversion is needed before Dias.
    return Dias(ft);
}

bool ForzarDirectorios(const std::string& carpeta) {
    const std::string ruta = QuitarBarraFinal(carpeta);
    if (ruta.empty()) return false;
    if (DirectorioExiste(ruta)) return true;
    const size_t barra = ruta.find_last_of('\\');
    // Parents are created first, recursively; `barra > 0` stops at a leading backslash, and a
    // parent that fails shows up as the CreateDirectoryW failure below.
    if (barra != std::string::npos && barra > 0) ForzarDirectorios(ruta.substr(0, barra));
    // When another process creates the folder between the check and CreateDirectoryW, the second
    // check still reports success.
    return CreateDirectoryW(text::Wide(ruta).c_str(), nullptr) || DirectorioExiste(ruta);
}

bool BorrarFichero(const std::string& ruta, bool lanzar) {
    const std::wstring w = text::Wide(ruta);
    // A read-only file is refused at once, as before: no wait clears it.
    const DWORD a = Atributos(w);
    // Folders are left out of this test and reach DeleteFileW, which reports their own error.
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        if (lanzar) throw Exception(kNoSePuedeEliminar + ruta);
        return false;
    }
    // A delete reported done on a file that stays is pending until its other
    // openers close it: in use, and gone once they do.
    bool pendiente = false;
    const bool borrado = ConReintentosFichero("borrar " + ruta, [&]() -> DWORD {
        SetLastError(0);
        if (DeleteFileW(w.c_str())) {
            // A reported delete whose file is still present is pending; returning a sharing
            // violation keeps the policy waiting for the other openers.
            pendiente = Existe(w);
            return pendiente ? ERROR_SHARING_VIOLATION : 0;
        }
        const DWORD codigo = GetLastError();
        // Once a pending delete has been seen, a later attempt that finds the file gone counts as
        // done.
        return pendiente && codigo == ERROR_FILE_NOT_FOUND ? 0 : codigo;
    });
    const DWORD codigo = GetLastError();
    if (!borrado && lanzar) {
        // Access denied is read as a rights problem only when no pending delete was seen;
        // otherwise it takes the in-use text.
        if (codigo == ERROR_ACCESS_DENIED && !pendiente) throw Exception(kSinDerechosEliminar + ruta);
        if (EnUsoPorOtro(codigo)) throw Exception(kNoSePuedeEliminar + ruta);
        throw Exception(win::SysErrorMessage(codigo) + "\r\n" + ruta);
    }
    // A delete still pending when the retries run out reaches non-throwing callers as access
    // denied.
    if (!borrado && pendiente) SetLastError(ERROR_ACCESS_DENIED);
    return borrado;
}

bool RenombrarFichero(const std::string& origen, const std::string& destino, bool lanzar) {
    const std::wstring o = text::Wide(origen), d = text::Wide(destino);
    servicios::EsperarFichero(o);
    bool quedaOrigen = false;
    const bool renombrado = ConReintentosFichero("renombrar " + origen + " a " + destino, [&]() -> DWORD {
        SetLastError(0);
        if (!MoveFileW(o.c_str(), d.c_str())) return GetLastError();
        // After a case-only rename the source name still finds the same file, so MismoFichero
        // keeps that from counting as a leftover; a real leftover returns ERROR_ALREADY_EXISTS so
        // the policy retries.
        quedaOrigen = Existe(o) && !MismoFichero(o, d);
        return quedaOrigen ? ERROR_ALREADY_EXISTS : 0;
    });
    const DWORD codigo = GetLastError();
    if (!renombrado && lanzar) {
        // A leftover source gets the text without a system message, since the move itself reported
        // success.
        if (quedaOrigen) throw Exception(std::string(kNoSePuedeRenombrar) + "\r\n" + destino);
        throw Exception(kNoSePuedeRenombrar + win::SysErrorMessage(codigo) + "\r\n" + destino);
    }
    return renombrado;
}

bool CopiarFichero(const std::string& origen, const std::string& destino, bool fallarSiExiste,
                   bool lanzar) {
    return servicios::CopiarFicheroEn(servicios::VersionPlataforma(), origen, destino,
                                      fallarSiExiste, lanzar);
}

bool servicios::CopiarFicheroEn(const VersionWindows& version, const std::string& origen,
                                const std::string& destino, bool fallarSiExiste, bool lanzar) {
    const std::wstring o = text::Wide(origen), d = text::Wide(destino);
    // Only Windows 7 waits for a late source before copying.
    if (version.Windows7()) EsperarFichero(o);
    const bool copiado = ConReintentosFichero("copiar " + origen + " a " + destino, [&]() -> DWORD {
        SetLastError(0);
        const bool hecha = CopyFileW(o.c_str(), d.c_str(), fallarSiExiste) != 0;
        const DWORD codigo = GetLastError();
        // Before Vista a copy could succeed and still leave an error behind;
        // later versions set the code only on failure.
        if (hecha && (version.VistaOPosterior() || codigo == 0)) return 0;
        // A failure that left no code still returns a nonzero one, so the policy never takes it as
        // done.
        return codigo ? codigo : ERROR_GEN_FAILURE;
    });
    const DWORD codigo = GetLastError();
    if (!copiado && lanzar) throw Exception(win::SysErrorMessage(codigo) + "\r\n" + destino);
    return copiado;
}

bool CopiarDirectorio(const std::string& origen, const std::string& destino, bool subcarpetas) {
    bool resultado = true;
    // Both roots lose their trailing backslash so that joining "\\" + name gives single
    // separators.
    CopiarNivel(QuitarBarraFinal(origen), QuitarBarraFinal(destino), "", subcarpetas, resultado);
    return resultado;
}

bool BorrarDirectorio(const std::string& carpeta, bool subcarpetas) {
    bool resultado = true;
    BorrarNivel(QuitarBarraFinal(carpeta), subcarpetas, resultado);
    return resultado;
}

bool FicheroEnUso(const std::string& ruta) {
    const std::wstring w = text::Wide(ruta);
    // A read-only file cannot be opened for writing on Windows; say so
    // outright, since an administrator's open may get through elsewhere.
    const DWORD a = Atributos(w);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) return true;
    return AccesoExclusivo(ruta) != reintento::AccesoFichero::Libre;
}

reintento::AccesoFichero AccesoExclusivo(const std::string& ruta) {
    const std::wstring w = text::Wide(ruta);
    // The handle closes as soon as the lambda returns; only the last error code is kept and mapped
    // below, 0 when the open succeeded.
    ConReintentosFichero("abrir " + ruta, [&]() -> DWORD {
        win::FileHandle f(CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        return f ? 0 : GetLastError();
    });
    return reintento::AccesoSegunCodigo(GetLastError());
}

bool FicheroSoloLectura(const std::string& ruta) {
    const DWORD a = Atributos(text::Wide(ruta));
    // FILE_ATTRIBUTE_NORMAL is set only when no other attribute is, so a file carrying it cannot
    // be read-only.
    if (a & FILE_ATTRIBUTE_NORMAL) return false;  // also INVALID_FILE_ATTRIBUTES
    return a & FILE_ATTRIBUTE_READONLY;
}
