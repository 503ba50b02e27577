// The window's side of the run: the install and cancel buttons and Enter in
// the folder edit, handed to TEjecucion with what the user entered; and the
// view through which the run shows the pages.
#include "Application.h"
#include "EfectosWin32.h"
#include "FormKavoInstala.h"
#include "Rutas.h"
#include "LibActualizadorComun.h"

namespace {

// The run's view of the window: each call shows something, none answers.
class TVistaFormulario : public TVistaEjecucion {
public:
    explicit TVistaFormulario(TFFormKavoInstala& f) : f_(f) {}

    void Fase(TFase fase) override {
        switch (fase) {
        case TFase::Descarga: f_.PaginaDescargando(); return;
        case TFase::Instalacion: f_.PaginaInstalando(); return;
        case TFase::Reposo: f_.VerReposo(false); return;
        case TFase::Inicio: f_.VerReposo(true); return;
        case TFase::Terminada: f_.MostrarPagina(pgPrograma, true); return;
        case TFase::Instalada: f_.bInstalar->SetEnabled(false); return;
        }
    }
    void Barra(int posicion, int maximo) override {
        forms::TProgressBar& barra = *Pagina().ProgressBar1;
        if (barra.Max() != maximo) barra.SetMax(maximo);
        ::PosicionBarra(barra.Handle(), posicion);
    }
    void Descargado(uint32_t progreso, uint32_t maximo) override {
        Pagina().stDe->SetCaption("Descargado " + FormatoTamano(progreso) + " de " + FormatoTamano(maximo));
    }
    void Linea(TLinea linea, const std::string& texto, const std::string& ruta) override {
        switch (linea) {
        case TLinea::Titulo:
            Pagina().gbInstalar2->SetCaption(texto);
            Pagina().Label1->SetCaption(texto);
            return;
        case TLinea::De: Acortada(*Pagina().stDe, texto, ruta, forms::Escalar(219, Pagina().stDe->Dpi())); return;
        case TLinea::Fichero: Acortada(*Pagina().stText, texto, ruta, Pagina().stText->Posicion().ancho); return;
        case TLinea::Carpeta: Pagina().eDirInstalar->SetText(texto); return;
        }
    }
    void Cancelable(bool activo) override { f_.bCancelar->SetEnabled(activo); }
    void Motor(TPasoMotor paso) override {
        if (paso == TPasoMotor::Mostrar)
            f_.AbrirPaginaMotor();
        else
            f_.LanzarInstaladorMotor();
    }
    void Cerrar() override { f_.Close(); }

private:
    TFFrameInstalar& Pagina() { return *f_.PaginaInstalacion; }
    static void Acortada(forms::TLabel& l, const std::string& texto, const std::string& ruta, int ancho) {
        l.SetCaption(ruta.empty() ? texto : texto + AcortarRuta(ruta, l.FuenteHandle(), ancho));
    }
    TFFormKavoInstala& f_;
};

}  // namespace

TEfectos TFFormKavoInstala::Efectos() {
    // Lent, never the window itself: a recovery at start-up comes before
    // the pages, so the bar is asked for when the taskbar is.
    if (!efectos_)
        efectos_ = std::make_unique<TEfectosWin32>(
            Extractor1, ManejadorBloqueo, CarpetaDescargas,
            [this]() -> HWND { return PaginaInstalacion ? PaginaInstalacion->ProgressBar1->Handle() : nullptr; },
            [this] { TerminarSinPregunta(); });
    return efectos_->Efectos();
}

TEjecucion& TFFormKavoInstala::Ejecucion() {
    if (!vista_) vista_ = std::make_unique<TVistaFormulario>(*this);
    if (!ejecucion_) ejecucion_ = std::make_unique<TEjecucion>(*this, *vista_, Producto(), Efectos());
    return *ejecucion_;
}

void TFFormKavoInstala::TerminarSinPregunta() {
    cierreSinPregunta_ = true;
    forms::Application().Terminate();
}

void TFFormKavoInstala::bInstalarClick() { Ejecucion().Instalar(Peticion()); }
void TFFormKavoInstala::bCancelarClick() { CerrarSegun(Ejecucion().PedirCierre(TOrigenCierre::BotonCancelar)); }

void TFFormKavoInstala::eDirProgramaKeyDown(WORD& tecla) {
    if (tecla != VK_RETURN) return;
    tecla = 0;
    switch (AccionEnter(Estado)) {
    case TAccionEnter::Instalar: bInstalarClick(); return;
    case TAccionEnter::Cancelar: bCancelarClick(); return;
    case TAccionEnter::Nada: return;
    }
}
