/*
 * Builds page 0: the folder group with its label, edit and folder button, plus an update check box
 * that is created hidden. Inside the group the tab order runs label, edit, button, and the group
 * comes before the check box. The folder button opens the picker seeded with the edit's text. It
 * writes the choice back only when the picker returns true, so a cancelled pick leaves the edit
 * unchanged.
 */
#include "FramePrograma.h"

#include "LibActualizadorComun.h"

using namespace forms;

namespace {
const char* kTituloCarpeta = " Introduzca Nombre Directorio Instalación ";
}

TFFramePrograma::TFFramePrograma(TContenedor* padre, const std::string& nombre) : TFFrameBase(padre, nombre, 340) {
    gbEditPrograma = Crear<TGroupBox>("gbEditPrograma", Limites{10, 90, 320, 49}, kTituloCarpeta);
    bDirPrograma = gbEditPrograma->Crear<TButton>("bDirPrograma", Limites{288, 16, 23, 24}, "...");
    lbDirPrograma = gbEditPrograma->Crear<TLabel>("lbDirPrograma", Limites{8, 0, 218, 13}, kTituloCarpeta,
                                                  FuenteActual(), TLabel::Alineacion::Izquierda, true);
    // Preparar replaces this default with the base folder that the start-up found.
    eDirPrograma = gbEditPrograma->Crear<TEdit>("eDirPrograma", Limites{12, 17, 271, 21}, "C:\\Kavo");
    cbComprobarActualizaciones = Crear<TCheckBox>("cbComprobarActualizaciones", Limites{10, 184, 166, 17},
                                                  "Comprobar Actualizaciones");
    cbComprobarActualizaciones->SetHint("El programa comprobará automáticamente la existencia de actualizaciones");
    cbComprobarActualizaciones->SetVisible(false);
    // The label names the edit for screen readers (it comes just before it)
    // and gives it its access key; the folder button follows the edit.
    gbEditPrograma->OrdenTabulacion({lbDirPrograma, eDirPrograma, bDirPrograma});
    OrdenTabulacion({gbEditPrograma, cbComprobarActualizaciones});
    eDirPrograma->SetTeclaAcceso('D');
    bDirPrograma->SetTeclaAcceso('E');
    cbComprobarActualizaciones->SetTeclaAcceso(TControl::kInicial);
    bDirPrograma->MostrarIconoCarpeta();
    bDirPrograma->OnClick = [this] { bDirProgramaClick(); };
}

void TFFramePrograma::bDirProgramaClick() {
    std::string carpeta = eDirPrograma->Text();
    if (BuscarCarpeta(Handle(), carpeta, "Selecciona el Directorio de Instalación", true, ""))
        eDirPrograma->SetText(carpeta);
}
