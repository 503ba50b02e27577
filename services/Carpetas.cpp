/*
 * Finds the folders the updater uses and writes shell shortcuts. CarpetaTemporal builds and
 * creates a per-product folder under the system's temporary path. CarpetaEspecial turns a CSIDL
 * into a disk path. CrearAccesoDirecto drives the shell link COM object, and Comprobar raises the
 * system's message on each failure it checks.
 */
#include "Carpetas.h"

#include <windows.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "Exception.h"
#include "Ficheros.h"
#include "FormatoTexto.h"
#include "TextCodec.h"
#include "Win32Error.h"

using Microsoft::WRL::ComPtr;

// CarpetaTemporal reads this on every call, so a change applies to the folders built afterwards.
std::string PalabraProducto = "Rolda";

namespace {

// `ruta`, when given, is named after the system's text.
void Comprobar(HRESULT hr, const std::string& ruta = {}) {
    // The HRESULT is passed as a DWORD to the message lookup. When a path is given, it follows on
    // a new line.
    if (FAILED(hr)) throw Exception(win::SysErrorMessage(DWORD(hr)) + (ruta.empty() ? "" : "\r\n" + ruta));
}

const char kDescripcionAcceso[] =
    "Los Programas Kavo están especialmente diseñados para no causar ningún daño a la capa de ozono";

}  // namespace

std::string CarpetaTemporal() {
    wchar_t temporal[MAX_PATH + 1] = L"";
    const DWORD n = GetTempPathW(MAX_PATH + 1, temporal);
    const std::string carpeta =
        ConBarraFinal(text::Narrow(std::wstring(temporal, n <= MAX_PATH ? n : 0))) + "Kavo\\" +
        PalabraProducto + "\\";
    ForzarDirectorios(carpeta);
    return carpeta;
}

std::string CarpetaEspecial(int csidl) {
    PIDLIST_ABSOLUTE lista = nullptr;
    // SHGetSpecialFolderLocation allocates the ID list, and CoTaskMemFree frees it once the path
    // has been read.
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &lista)) || !lista) return {};
    wchar_t ruta[MAX_PATH] = L"";
    const bool enDisco = SHGetPathFromIDListW(lista, ruta);
    CoTaskMemFree(lista);
    // A virtual folder (no path on disk) is no folder for our files.
    if (!enDisco || !ruta[0]) return {};
    return ConBarraFinal(text::Narrow(ruta));
}

std::string CarpetaEscritorio() { return CarpetaEspecial(CSIDL_DESKTOPDIRECTORY); }

void CrearAccesoDirecto(const std::string& destino, const std::string& nombre,
                        const std::string& carpeta, const std::string& icono) {
    ComPtr<IShellLinkW> enlace;
    Comprobar(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&enlace)));
    ComPtr<IPersistFile> fichero;
    Comprobar(enlace.As(&fichero));

    // When the icon file is missing, no icon location is set.
    if (!icono.empty() && FicheroExiste(icono)) enlace->SetIconLocation(text::Wide(icono).c_str(), -1);
    // Keeps everything up to and including the last backslash. With no backslash, find_last_of
    // gives npos, npos + 1 wraps to 0, and the working folder is empty.
    const std::string carpetaDestino = destino.substr(0, destino.find_last_of('\\') + 1);
    const std::string acceso = carpeta + nombre + ".lnk";
    Comprobar(enlace->SetPath(text::Wide(destino).c_str()), acceso);
    Comprobar(enlace->SetWorkingDirectory(text::Wide(carpetaDestino).c_str()), acceso);
    enlace->SetDescription(text::Wide(kDescripcionAcceso).c_str());
    // A protected (controlled folder access) or redirected desktop refuses
    // the file here.
    Comprobar(fichero->Save(text::Wide(acceso).c_str(), TRUE), acceso);
}
