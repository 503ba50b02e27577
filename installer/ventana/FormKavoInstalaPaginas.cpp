// Switching the wizard pages and the looks of the two buttons.
#include "Application.h"
#include "FormKavoInstala.h"

void TFFormKavoInstala::BotonesEnReposo() {
    bInstalar->SetEnabled(true);
    bInstalar->SetDefault(true);
    bCancelar->SetEnabled(true);
    bCancelar->SetCaption("Salir");
    bCancelar->SetDefault(false);
}

void TFFormKavoInstala::BotonesTrabajando() {
    bInstalar->SetEnabled(false);
    bInstalar->SetDefault(false);
    bCancelar->SetCaption("Cancelar");
    bCancelar->SetDefault(true);
}

void TFFormKavoInstala::BotonesMotor() {
    bInstalar->SetEnabled(true);
    bInstalar->SetDefault(false);
    bCancelar->SetCaption("Cancelar");
    bCancelar->SetDefault(true);
}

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
    bInstalar->SetVisible(!sinPaginaMotor || pagina == pgPrograma);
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
}

void TFFormKavoInstala::VerReposo(bool reiniciar) {
    BotonesEnReposo();
    PaginaInstalacion->SetEnabled(false);
    MostrarPagina(reiniciar ? pgPrograma : PaginaActual, true);
}

void TFFormKavoInstala::MostrarPaginaMotor() {
    BotonesMotor();
    MostrarPagina(pgMotor, false);
}
