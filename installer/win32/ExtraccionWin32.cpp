/*
 * Runs the archive work on Windows. The window's extractor_ does the run's extraction, and its
 * events reach the receiver only while ExtraerArchivo runs. ComprobarArchivo, LeerArchivo and
 * VersionEnArchivo each build a reader of their own. Archives kept by RetenerArchivo (an open
 * file) or RetenerEnMemoria (their bytes) are handed to every reader by LeerRetenido. They stay
 * held until SoltarArchivos.
 */
#include "ExtraccionWin32.h"

#include <windows.h>

#include "Carpetas.h"
#include "Exception.h"
#include "ExtractorInstalador.h"
#include "Ficheros.h"
#include "Rutas.h"
#include "VersionesInstaladas.h"
#include "Win32Error.h"

void TExtraccionWin32::FijarDestinoExtraccion(const std::string& carpeta) { extractor_.ExtractPath = carpeta; }


namespace {

// The extractor's events go to one receiver for one extraction, and to no
// one once it is over: the extractor outlives the run that lent it.
class TEnlaceReceptor {
public:
    // The lambdas capture the receiver by reference, so the destructor must clear every handler
    // before that receiver can go away.
    TEnlaceReceptor(TExtractorInstalador& extractor, TReceptorExtraccion& receptor) : x_(extractor) {
        x_.OnExtractFile = [&receptor](kav::TCustomExtractor&, const kav::TFileEntry& e, std::string& carpeta,
                                       bool& aceptar) { receptor.ExtraerFichero(e, carpeta, aceptar); };
        x_.OnFileExtracted = [&receptor](kav::TCustomExtractor&, const kav::TFileEntry& e, const std::string& c) {
            receptor.FicheroExtraido(e, c);
        };
        x_.OnFileProgress = [&receptor](kav::TArchiverRoot&, int32_t p) { receptor.ProgresoFichero(p); };
        x_.OnFinishOperation = [&receptor](kav::TArchiverRoot& x) {
            receptor.FinOperacion(static_cast<TResultadoExtractor>(x.ResultCode()));
        };
        x_.OnError = [&receptor](kav::TArchiverRoot&, const std::exception& e, const kav::TFileEntry&,
                                 kav::TErrorAction& accion) {
            // Any engine error ends the extraction instead of asking, and its text goes to the
            // receiver.
            accion = kav::eaAbort;
            receptor.ErrorExtraccion(e.what());
        };
    }
    ~TEnlaceReceptor() {
        x_.OnExtractFile = nullptr;
        x_.OnFileExtracted = nullptr;
        x_.OnFileProgress = nullptr;
        x_.OnFinishOperation = nullptr;
        x_.OnError = nullptr;
    }
    TEnlaceReceptor(const TEnlaceReceptor&) = delete;
    TEnlaceReceptor& operator=(const TEnlaceReceptor&) = delete;

private:
    TExtractorInstalador& x_;
};

}  // namespace

TResultadoExtractor TExtraccionWin32::ExtraerArchivo(const std::string& archivo, TReceptorExtraccion& receptor) {
    // The link lives until the return, so it is undone whether the extraction ends normally or by
    // an exception.
    TEnlaceReceptor enlace(extractor_, receptor);
    // Passes the held copy of the archive, or nullptr when the path was never held.
    LeerRetenido(extractor_, archivo);
    extractor_.SetFileName(archivo);
    extractor_.Open();
    extractor_.ExtractFiles();
    return static_cast<TResultadoExtractor>(extractor_.ResultCode());
}

void TExtraccionWin32::CerrarArchivo() { extractor_.Close(); }

std::vector<kav::TFileEntry> TExtraccionWin32::ComprobarArchivo(const std::string& archivo,
                                                             const ProgresoLectura& progreso) {
    // An extractor of its own: the window's answers the extraction's events.
    TExtractorInstalador lector;
    lector.ErrorAction = kav::eaAbort;  // no handler: the first fault ends the reading as an error
    LeerRetenido(lector, archivo);
    lector.SetFileName(archivo);
    std::vector<kav::TFileEntry> entradas;
    lector.OnFileTested = [&](kav::TCustomExtractor&, const kav::TFileEntry& e) { entradas.push_back(e); };
    // The engine's next report after an abort request raises EAbort.
    lector.OnFileProgress = [&](kav::TArchiverRoot&, int32_t porcentaje) {
        bool cancelar = false;
        progreso(porcentaje, cancelar);
        // The abort takes effect at the engine's next progress report.
        if (cancelar) lector.RequestAbort();
    };
    lector.TestFiles();
    // The result code is read before Close.
    const auto resultado = static_cast<TResultadoExtractor>(lector.ResultCode());
    lector.Close();
    // Only Fallido raises. Any other result returns the entries tested up to that point.
    if (resultado == TResultadoExtractor::Fallido) throw Exception("Error leyendo " + archivo);
    return entradas;
}

std::vector<diferencias::TEntradaLeida> TExtraccionWin32::LeerArchivo(const std::string& archivo) {
    // Read as the download left it held, checked against its signature.
    kav::TExtractor lector;
    LeerRetenido(lector, archivo);
    lector.SetFileName(archivo);
    return diferencias::LeerArchivo(lector);
}

void TExtraccionWin32::AbortarExtraccion() { extractor_.RequestAbort(); }

TypeVersion TExtraccionWin32::VersionEnArchivo(const std::string& archivo, const kav::TFileEntry& entrada) {
    // A folder of its own below the temporary one, gone afterwards.
    const std::string carpeta = ::CarpetaTemporal() + "version_" + std::to_string(::GetCurrentProcessId()) + "\\";
    ForzarDirectorios(carpeta);
    // The destructor removes the folder on every exit from the method, including a throw.
    struct Borrar {
        std::string c;
        ~Borrar() { ::BorrarDirectorio(c, true); }
    } borrar{carpeta};
    TExtractorInstalador lector;
    lector.ErrorAction = kav::eaAbort;
    LeerRetenido(lector, archivo);
    lector.SetFileName(archivo);
    lector.ExtractPath = carpeta;
    lector.OnExtractFile = [&](kav::TCustomExtractor&, const kav::TFileEntry& e, std::string& destino, bool& aceptar) {
        // Only the entry whose Name matches is accepted, and it is written straight into the
        // folder.
        aceptar = e.Name == entrada.Name;
        destino = carpeta;
    };
    lector.Open();
    lector.ExtractFiles();
    const auto resultado = static_cast<TResultadoExtractor>(lector.ResultCode());
    lector.Close();
    if (resultado == TResultadoExtractor::Fallido) throw Exception("Error leyendo " + archivo);
    return LeerVersionFichero(carpeta + NombreDe(entrada.Name));
}

void TExtraccionWin32::RetenerArchivo(const std::string& archivo) {
    // A path that is already held in either form is left as it is.
    if (retenidos_.count(archivo) || enMemoria_.count(archivo)) return;
    kav::os::File f;
    // The file is opened denying write, so nobody can change it while it stays held.
    if (!f.Open(archivo, kav::os::Access::Read, kav::os::Share::DenyWrite, kav::os::Disposition::OpenExisting))
        win::RaiseLastOSError(archivo);
    retenidos_.emplace(archivo, std::move(f));
}

void TExtraccionWin32::SoltarArchivos() {
    // The extractor drops its held file before the held Files are destroyed, so it keeps no
    // pointer to a closed one.
    extractor_.UseHeldFile({}, nullptr);
    retenidos_.clear();
    enMemoria_.clear();
}

void TExtraccionWin32::RetenerEnMemoria(const std::string& archivo, std::string bytes) {
    // Any earlier bytes kept for the same path are replaced.
    enMemoria_[archivo] = std::move(bytes);
}

void TExtraccionWin32::LeerRetenido(kav::TArchiverRoot& lector, const std::string& archivo) {
    // A copy in memory takes precedence over an open file for the same path.
    if (auto m = enMemoria_.find(archivo); m != enMemoria_.end()) {
        lector.UseHeldBytes(archivo, m->second);
        return;
    }
    auto i = retenidos_.find(archivo);
    lector.UseHeldFile(archivo, i == retenidos_.end() ? nullptr : &i->second);
}
