// Switching the wizard pages and the looks of the two buttons.
#include "Application.h"
#include "FormKavoInstala.h"

// Idle look: both buttons usable and the cancel button labelled "Salir". aspecto_ is stored so
// AplicarTeclado can choose the default button from it.
void TFFormKavoInstala::BotonesEnReposo() {
    aspecto_ = TAspectoBotones::Reposo;
    bInstalar->SetEnabled(true);
    bCancelar->SetEnabled(true);
    bCancelar->SetCaption("Salir");
}

// Working look: the install button goes off and the cancel button reads "Cancelar". Its enabled
// state is left as it was, for the run to set through Cancelable.
void TFFormKavoInstala::BotonesTrabajando() {
    aspecto_ = TAspectoBotones::Trabajando;
    bInstalar->SetEnabled(false);
    bCancelar->SetCaption("Cancelar");
}

void TFFormKavoInstala::BotonesMotor() {
    aspecto_ = TAspectoBotones::Motor;
    bInstalar->SetEnabled(true);
    bCancelar->SetCaption("Cancelar");
}

// The default button and the focus follow the looks and the page in front.
void TFFormKavoInstala::AplicarTeclado() {
    // TecladoVentana decides from the look, the page in front and the install button's visibility.
    // Exactly one of the two buttons becomes the default, and focus goes either to the folder edit
    // or to that button.
    const TTecladoVentana t = TecladoVentana(aspecto_, PaginaActual, bInstalar->Visible());
    bInstalar->SetDefault(t.predeterminado == TBotonVentana::Instalar);
    bCancelar->SetDefault(t.predeterminado == TBotonVentana::Cancelar);
    forms::TControl* boton = t.predeterminado == TBotonVentana::Instalar ? bInstalar : bCancelar;
    Enfocar(t.foco == TFocoPagina::CarpetaPrograma ? PaginaDirectorio->eDirPrograma : boton);
}

// The host panel stays disabled while frames are swapped. PaginaActual is updated before
// AplicarTeclado reads it.
void TFFormKavoInstala::MostrarPagina(TPagina pagina, bool desactivarActual) {
    PanelFrame->SetEnabled(false);
    if (desactivarActual) Paginas.at(static_cast<size_t>(PaginaActual))->SetEnabled(false);
    TFFrameBase* marco = Paginas.at(static_cast<size_t>(pagina));
    marco->SetEnabled(true);
    marco->BringToFront();
    PaginaActual = pagina;
    PanelFrame->SetEnabled(true);
    // Without the engine's page, only the folder's page has the button.
    const bool sinPaginaMotor = ModoActualizacion || TipoMotor == tmBtrieve6;
    // Example: with ModoActualizacion set, the install button shows on pgPrograma and hides on
    // pgInstalacion; with neither condition, it shows on every page.
    bInstalar->SetVisible(!sinPaginaMotor || pagina == pgPrograma);
    AplicarTeclado();
    forms::Application().ProcessMessages();
}

void TFFormKavoInstala::PaginaDescargando() {
    PanelFrame->SetEnabled(false);
    PaginaInstalacion->stDe->SetCaption("");
    PaginaInstalacion->stCopiar->SetVisible(false);
    PaginaInstalacion->stText->SetVisible(false);
    Paginas.at(static_cast<size_t>(PaginaActual))->SetEnabled(false);
    PaginaInstalacion->SetEnabled(true);
    PaginaInstalacion->BringToFront();
    PanelFrame->SetEnabled(true);
    BotonesTrabajando();
    MostrarPagina(pgInstalacion, false);
}

// Unlike PaginaDescargando, this does not go through MostrarPagina, so PaginaActual and the
// install button's visibility stay as they were.
void TFFormKavoInstala::PaginaInstalando() {
    PaginaInstalacion->stDe->SetCaption("Extrayendo de:");
    std::string titulo = " INSTALANDO " + TextoProgramaMayusculas() + " ";
    PaginaInstalacion->Label1->SetCaption(titulo);
    PaginaInstalacion->gbInstalar2->SetCaption(titulo);
    PaginaInstalacion->stCopiar->SetVisible(true);
    PaginaInstalacion->stText->SetVisible(true);
    PanelFrame->SetEnabled(false);
    Paginas.at(static_cast<size_t>(PaginaActual))->SetEnabled(false);
    PaginaInstalacion->SetEnabled(true);
    PaginaInstalacion->BringToFront();
    PanelFrame->SetEnabled(true);
    BotonesTrabajando();
    AplicarTeclado();
}

// When reiniciar is true, this goes back to the program page; when false, it keeps the current
// page in front with the installation frame disabled.
void TFFormKavoInstala::VerReposo(bool reiniciar) {
    BotonesEnReposo();
    PaginaInstalacion->SetEnabled(false);
    MostrarPagina(reiniciar ? pgPrograma : PaginaActual, true);
}

void TFFormKavoInstala::MostrarPaginaMotor() {
    BotonesMotor();
    MostrarPagina(pgMotor, false);
}
