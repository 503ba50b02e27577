// The keyboard of the installer window: which of its two buttons Enter
// presses and where the focus goes, for each look of the buttons and each
// page. The window applies the answer through its toolkit; nothing else
// makes a button the default.
#pragma once
#include "DatosControlador.h"

// The window's two buttons.
enum class TBotonVentana { Instalar, Cancelar };

// The looks the buttons take with the pages.
enum class TAspectoBotones {
    Reposo,      // nothing running: "Instalar" and "Salir"
    Trabajando,  // downloading or extracting: "Instalar" disabled, "Cancelar"
    Motor,       // the engine page: "Instalar" and "Cancelar"
};

// Where the keyboard focus goes when a page comes to the front.
enum class TFocoPagina { CarpetaPrograma, BotonPredeterminado };

struct TTecladoVentana {
    TBotonVentana predeterminado;
    TFocoPagina foco;
    bool operator==(const TTecladoVentana& o) const { return predeterminado == o.predeterminado && foco == o.foco; }
};

// `instalarVisible`: whether the page shows the install button (the updater
// shows it on the folder page alone). A hidden button is never the default:
// Enter then means the other one.
TTecladoVentana TecladoVentana(TAspectoBotones aspecto, TPagina pagina, bool instalarVisible);
