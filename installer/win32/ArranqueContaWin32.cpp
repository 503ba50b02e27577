/*
 * Win32 adapters through which the accounting start-up works. TFuenteRegistroWin32 gives the
 * registered client code, downloads, the local-mode dialog and file presence beside the executable
 * or in the temporary folder. TSistemaArranqueContaWin32 gives the proposed folders, ini reading,
 * signature checks, compressed version lists and archive headers. Each method forwards to a free
 * function with the stored folders, so PrepararConta sees only these interfaces.
 */
#include "ArranqueContaWin32.h"

#include "FormatoTexto.h"
#include "Instalacion.h"
#include "LibActualizadorConta.h"
#include "TextosSistema.h"
#include "VersionesInstaladas.h"

TFuenteRegistroWin32::TFuenteRegistroWin32(std::string dirEjecutable, std::string nombreIni, std::string urlClientes,
                                           std::string carpetaTemporal, TProgresoDescarga progreso,
                                           std::function<bool(const std::string&)> dialogoModoLocal)
    : dirEjecutable_(std::move(dirEjecutable)),
      nombreIni_(std::move(nombreIni)),
      urlClientes_(std::move(urlClientes)),
      carpetaTemporal_(std::move(carpetaTemporal)),
      progreso_(std::move(progreso)),
      dialogoModoLocal_(std::move(dialogoModoLocal)) {}

uint32_t TFuenteRegistroWin32::CodigoRegistrado() { return LeerCodigoClienteRegistrado(dirEjecutable_, nombreIni_); }

void TFuenteRegistroWin32::Descargar(const std::string& nombre) {
    DescargarFichero(urlClientes_, nombre, carpetaTemporal_, progreso_);
}

bool TFuenteRegistroWin32::OfrecerModoLocal(const std::string& error) { return dialogoModoLocal_(error); }

// The name is appended to the folder with no separator added, so a folder without a final
// backslash would name a different file.
bool TFuenteRegistroWin32::EnCarpetaTemporal(const std::string& nombre) {
    return ::FicheroExiste(carpetaTemporal_ + nombre);
}

bool TFuenteRegistroWin32::AlLado(const std::string& nombre) { return ::FicheroExiste(dirEjecutable_ + nombre); }

conta::CarpetasInstalacion TSistemaArranqueContaWin32::DirectorioPropuesto() {
    const TypeDirInstalacion d = DirectorioInstalacion(conta::kCodigoProducto, CarpetaEscritorio(), textoCarpeta_);
    return {d.Base, d.Producto};
}

// Environment variables in the base folder are expanded and a final separator is added before the
// ini path is built under the program subfolder.
std::string TSistemaArranqueContaWin32::IniPrograma(const std::string& carpetaBase, const std::string& subdirPrograma) {
    return FicheroIniConta(ConBarraFinal(ExpandirRuta(carpetaBase)), subdirPrograma, conta::kIniPrograma);
}

std::string TSistemaArranqueContaWin32::LeerIni(const std::string& ini, const std::string& seccion,
                                                const std::string& clave) {
    // A missing key reads as an empty string.
    return LeerIniTexto(ini, seccion, clave, "");
}

void TSistemaArranqueContaWin32::ComprobarConFirmaPublicada(const std::string& url, const std::string& ruta) {
    ::ComprobarConFirmaPublicada(url, ruta);
}

void TSistemaArranqueContaWin32::ComprobarLocal(firma::TPolitica& politica, const std::string& fichero,
                                                const std::string& rutaPublicada) {
    firma::ComprobarLocal(politica, fichero, rutaPublicada);
}

TypeVersionesConta TSistemaArranqueContaWin32::LeerVersionesComprimidas(const std::string& ruta) {
    return ::LeerVersionesComprimidas(ruta);
}

// The extractor is a shared member: it gets the new path, SFXSize is reset to 0, and it is closed
// again after the header's user data is copied out.
TDatosArchivo TSistemaArranqueContaWin32::LeerDatosArchivo(const std::string& ruta) {
    extractor_.SetFileName(ruta);
    extractor_.SFXSize = 0;
    extractor_.Open();
    const TDatosArchivo datos = extractor_.Header().UserData.Bytes;
    extractor_.Close();
    return datos;
}

bool TSistemaArranqueContaWin32::FicheroExiste(const std::string& ruta) { return ::FicheroExiste(ruta); }

std::string TSistemaArranqueContaWin32::NombreMes(int mes) { return ::NombreMes(mes); }
