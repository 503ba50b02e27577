/*
 * Specializes the installer window for the accounting product: a background image from the
 * program's own resources, the product's page variant and the start-up preparation. ProductoConta
 * builds the system and product objects together on first use, and the system resolves the
 * program's ini under DirBase each time it is asked. FormCreate sets the product word and the
 * signature policy's client folder before the base start-up runs. Preparar applies what
 * PrepararConta returns.
 */
#include "main.h"

#include "ArranqueContaWin32.h"
#include "FrameProgramaConta.h"
#include "Mensajes.h"
#include "PoliticaFirmas.h"
#include "ProgramaPropio.h"
#include "SistemaContaWin32.h"

TFMain::TFMain() {
    std::vector<uint8_t> fondo = RecursoPropio("FONDO");
    if (!fondo.empty()) Image1->CargarJpeg(fondo);
}

TFMain::~TFMain() = default;

TProductoConta& TFMain::ProductoConta() {
    if (!producto_) {
        sistema_ = std::make_unique<TSistemaContaWin32>([this] { return IniPrograma(DirBase); });
        producto_ = std::make_unique<TProductoConta>(*this, Efectos(), *sistema_);
    }
    return *producto_;
}

void TFMain::FormCreate() {
    // Before anything else: every temporary file, the start-up downloads
    // included, goes to the product's own temporary folder.
    PalabraProducto = conta::kNombreProducto;
    firma::Politica().carpetaClientes = conta::kCarpetaClientes;
    TFFormKavoInstala::FormCreate();
}

TFFramePrograma* TFMain::CrearPaginaPrograma() { return PanelFrame->Crear<TFFrameProgramaConta>(); }

bool TFMain::Preparar() {
    forms::TEdit& edit = *PaginaDirectorio->eDirPrograma;
    if (ModoActualizacion) {
        LabelPrograma->SetCaption("Actualización ");
        bInstalar->SetCaption("Actualizar");
    }
    TFuenteRegistroWin32 fuente(DirEjecutable, conta::kIniPrograma, UrlBaseProgramas + conta::kCarpetaClientes,
                                CarpetaTemporal(), ProgresoArranque(), [this](const std::string& error) {
                                    return MostrarModoLocal(Handle(), error, DirEjecutable, ArchivoPrincipal,
                                                            UrlBaseProgramas);
                                });
    TSistemaArranqueContaWin32 sistema(Extractor1, edit.Text());
    const TPreparacionConta r =
        PrepararConta({ArgumentosPrograma(), CarpetaTemporal()}, fuente, sistema, firma::Politica(), *this);
    if (r.posicion) MoverA(r.posicion->x, r.posicion->y);
    if (!r.mensaje.empty()) MensajeError(r.mensaje);
    // When seguir is false, the folder edit and the labels stay untouched; the position and the
    // message have already been applied.
    if (!r.seguir) return false;
    edit.SetText(r.carpetaBase);
    if (r.etiquetas) MostrarEtiquetas(*r.etiquetas);
    return true;
}
