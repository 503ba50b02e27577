// The installer window's keyboard: the default button and the first focus
// for each look of the buttons and each page.
#include "TecladoVentana.h"

#include <gtest/gtest.h>

namespace {

constexpr auto I = TBotonVentana::Instalar;
constexpr auto C = TBotonVentana::Cancelar;
constexpr auto Carpeta = TFocoPagina::CarpetaPrograma;
constexpr auto Boton = TFocoPagina::BotonPredeterminado;

TEST(TecladoVentana, PredeterminadoYFocoPorAspectoYPagina) {
    struct Caso {
        TAspectoBotones aspecto;
        TPagina pagina;
        bool instalarVisible;
        TTecladoVentana esperado;
    };
    const Caso casos[] = {
        // Idle: "Instalar" is the default; the folder page asks for the folder.
        {TAspectoBotones::Reposo, pgPrograma, true, {I, Carpeta}},
        {TAspectoBotones::Reposo, pgInstalacion, true, {I, Boton}},
        // The updater back at rest on the progress page hides "Instalar":
        // Enter means "Salir" rather than a button nobody sees.
        {TAspectoBotones::Reposo, pgInstalacion, false, {C, Boton}},
        // Working: "Cancelar", whichever page is in front.
        {TAspectoBotones::Trabajando, pgPrograma, true, {C, Boton}},
        {TAspectoBotones::Trabajando, pgInstalacion, true, {C, Boton}},
        {TAspectoBotones::Trabajando, pgInstalacion, false, {C, Boton}},
        // The engine page: "Cancelar" is the default, "Instalar" stays enabled.
        {TAspectoBotones::Motor, pgMotor, true, {C, Boton}},
    };
    for (const Caso& c : casos) {
        const TTecladoVentana t = TecladoVentana(c.aspecto, c.pagina, c.instalarVisible);
        EXPECT_TRUE(t == c.esperado) << static_cast<int>(c.aspecto) << " " << c.pagina << " " << c.instalarVisible;
    }
}

}  // namespace
