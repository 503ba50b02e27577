#include "TecladoVentana.h"

TTecladoVentana TecladoVentana(TAspectoBotones aspecto, TPagina pagina, bool instalarVisible) {
    const bool instalar = aspecto == TAspectoBotones::Reposo && instalarVisible;
    const TBotonVentana predeterminado = instalar ? TBotonVentana::Instalar : TBotonVentana::Cancelar;
    // The folder is what the folder page asks for; every other page is read,
    // then answered with a button.
    const bool carpeta = aspecto == TAspectoBotones::Reposo && pagina == pgPrograma;
    return {predeterminado, carpeta ? TFocoPagina::CarpetaPrograma : TFocoPagina::BotonPredeterminado};
}
