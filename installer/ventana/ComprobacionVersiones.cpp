// What the window asks the vendor's web server at start-up: the release
// descriptions that choose a beta or V2 release.
#include "Application.h"
#include "DescripcionesWin32.h"
#include "FormKavoInstala.h"

// Start-up downloads: the window stays alive, and a close confirmed meanwhile
// stops them.
TProgresoDescarga TFFormKavoInstala::ProgresoArranque() {
    return [this](void*, uint32_t, uint32_t, TEstadoDescarga, const std::string&, bool& cancelar) {
        forms::Application().ProcessMessages();
        cancelar = CancelarPedido;
    };
}

std::string TFFormKavoInstala::UrlExternos() const { return Servidor() + kCarpetaExternos; }

TDescripcionesWin32 TFFormKavoInstala::Descripciones() {
    return TDescripcionesWin32(
        UrlBaseProgramas, Ejecucion().DirDescargas(), ProgresoArranque(),
        // A download like the archives: it goes at exit, however the run ends.
        [this](const std::string& ruta) { Ejecucion().AnotarDescarga(ruta); }, [this] { return IniPrograma(DirPrograma()); });
}

void TFFormKavoInstala::EleccionLanzamiento() {
    TDescripcionesWin32 d = Descripciones();
    LabelVersion->SetCaption(LabelVersion->Caption() + AplicarEleccionLanzamiento(NombresLanzamiento(), d, *this));
}
