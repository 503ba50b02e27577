/*
 * Takes and releases the lock file KAVO.KAVO in an installation folder: Tomar opens it without
 * sharing and keeps the handle and path, and Liberar closes that handle and then deletes the file.
 * Only one process can hold the lock on a folder at a time.
 */
#include "Bloqueo.h"

#include "Exception.h"
#include "FinEjecucion.h"
#include "LibActualizadorComun.h"
#include "TextCodec.h"
#include "Win32Error.h"

void TBloqueo::Tomar(const std::string& carpeta, bool modoActualizacion) {
    std::string dir = carpeta;
    // The backslash is added only when missing, so "C:\Conta" and "C:\Conta\" both lead to
    // "C:\Conta\KAVO.KAVO".
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    ForzarDirectorios(dir);
    std::string ruta = dir + "KAVO.KAVO";
    // Share mode 0 means any later open of the same path fails with a sharing violation for as
    // long as this handle stays open.
    win::FileHandle h(CreateFileW(text::Wide(ruta).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        DWORD e = GetLastError();
        if (e == ERROR_SHARING_VIOLATION)
            throw EFinEjecucion(TFinEjecucion::Bloqueada, modoActualizacion
                                                              ? "Ya hay otro usuario Actualizando el programa."
                                                              : "Ya hay otro usuario Instalando el programa.");
        throw Exception("No se pudo Crear el Fichero KAVO.KAVO\r\n\r\n" + win::SysErrorMessage(e));
    }
    manejador_ = std::move(h);
    ruta_ = ruta;
}

void TBloqueo::Liberar() {
    if (!manejador_) return;
    // The handle is closed before the delete because the file was opened with no sharing.
    manejador_.reset();
    if (FicheroExiste(ruta_)) BorrarFichero(ruta_, true);
}
