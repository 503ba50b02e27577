#include "CargaSistema.h"

#include <windows.h>
#include <delayimp.h>

#include <string>

#include "Win32Handle.h"

namespace {

// The delay-load helper asks here before it loads a DLL; a DLL loaded here
// comes from the system folder whatever the search order, on systems with
// the search flag and on those without it alike.
FARPROC WINAPI CargarDelSistema(unsigned aviso, PDelayLoadInfo info) noexcept {
    if (aviso != dliNotePreLoadLibrary) return nullptr;
    // The names in the import table are plain ASCII.
    const std::string nombre = info->szDll;
    const std::wstring ancho(nombre.begin(), nombre.end());
    return reinterpret_cast<FARPROC>(win::LoadSystemLibrary(ancho.c_str()).release());
}

}  // namespace

// Constant-initialized: in place before any constructor of the program runs.
extern "C" PfnDliHook __pfnDliNotifyHook2 = CargarDelSistema;

bool RestringirCargaDll() {
    // Looked up, not imported: Windows 7 without its loader update (KB2533623)
    // lacks it, and an import it lacks would stop the program before it starts.
    using Restringir = BOOL(WINAPI*)(DWORD);
    const auto restringir = reinterpret_cast<Restringir>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    // Not "SetDllDirectory(L"")" alone: that keeps the program's own folder.
    if (restringir && restringir(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
    // The documented fallback: the current folder out of the search, and the
    // system DLLs the program loads itself named by their full path
    // (win::LoadSystemLibrary).
    ::SetDllDirectoryW(L"");
    ::SetSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    return false;
}
