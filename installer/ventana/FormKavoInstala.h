// The installer window and its controller: start-up (installer or updater
// role), the wizard pages, the release choice, window behaviour, the lock
// file and the clean-up at exit. A product specialisation fills in the
// virtual operations (the accounting product: TFMain).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Arranque.h"
#include "Bloqueo.h"
#include "CarpetaPrivada.h"
#include "DatosControlador.h"
#include "Desatendido.h"
#include "DescripcionesWin32.h"
#include "EfectosWin32.h"
#include "Ejecucion.h"
#include "ExtractorInstalador.h"
#include "Form.h"
#include "FrameInstalar.h"
#include "FramePrograma.h"
#include "Framepsql.h"
#include "RegistroLanzamiento.h"
#include "ReglasInstalador.h"
#include "TecladoVentana.h"
#include "ModoLocal.h"
#include "LibActualizadorComun.h"
#include "LibActualizadorConta.h"
#include "Timer.h"

class TFFrameBase;

// Set by the last step of a successful FormCreate; the program entry only
// runs the message loop when it is true.
extern bool FormularioListo;

class TFFormKavoInstala : public forms::TForm, public TDatosControlador {
public:
    TFFormKavoInstala();
    ~TFFormKavoInstala() override;

    // --- virtual operations -------------------------------------------------
    // The product's names, folders and decisions (TProducto); the pages and
    // the start-up preparation stay the window's.
    virtual TProducto& Producto() = 0;
    virtual TFFramePrograma* CrearPaginaPrograma();
    virtual bool Preparar() = 0;

    // --- published handlers ---------------------------------------------
    virtual void FormCreate();
    void FormActivate();
    void FormCloseQuery(bool& puedeCerrar);
    void FormKeyDown(WORD& tecla);
    void MoverPantalla();
    void Timer1Timer();
    void Extractor1AfterOpen();
    void eDirProgramaChange();
    void bCancelarClick();
    void bInstalarClick();
    void eDirProgramaKeyDown(WORD& tecla);

    // --- non-virtual operations -------------------------------------------
    std::string DirPrograma() const;
    // Where the per-installation record is read from and deleted at exit.
    std::string DirFicheroCliente() const;
    // The program's settings file in the folder `base`: the user's own
    // when there is one.
    std::string IniPrograma(const std::string& base);
    std::string UrlExternos() const;
    // What the user entered, as the install button hands it to the run.
    TPeticion Peticion() const;

    // --- pages -------------------------------------------------------------
    void MostrarPagina(TPagina pagina, bool desactivarActual);
    void PaginaDescargando();
    void PaginaInstalando();
    void VerReposo(bool reiniciar);
    void MostrarPaginaMotor();

    // --- the database engine page -------------------------------------------
    // The run offers it: the window's checks and, unattended, the answer.
    void AbrirPaginaMotor();
    void LanzarInstaladorMotor();
    void Timer3Timer();

    // --- components -------------------------------------------------------
    forms::TPanel* PanelKavo1;
    forms::TPanel* PanelKavo2;
    forms::TImage* Image1;
    forms::TLabel* LabelPrograma;
    forms::TLabel* LabelFecha;
    forms::TLabel* LabelVersion;
    forms::TLabel* LSerie;
    forms::TLabel* kvLabel10;
    forms::TLabel* kvLabel12;
    forms::TLabel* kvLabel13;
    forms::TLabel* LVersionAct;
    forms::TPanel* PanelFrame;
    forms::TButton* bInstalar;
    forms::TButton* bCancelar;
    TExtractorInstalador Extractor1;
    forms::TTimer Timer1{80};
    forms::TTimer Timer3{1000};

    // The state the run moves is TDatosControlador's.
    TBloqueo ManejadorBloqueo;
    // Where this process downloads, made at first use, gone at exit.
    mutable TCarpetaPrivada CarpetaDescargas;
    std::vector<TFFrameBase*> Paginas;
    // The page in front: what the window shows, not the run's state.
    TPagina PaginaActual = pgPrograma;
    TFFramePrograma* PaginaDirectorio = nullptr;
    TFFrameInstalar* PaginaInstalacion = nullptr;
    TFFramepsql* PaginaMotor = nullptr;
    bool EsperandoMotor = false;
    // Whether an engine installer is still being watched.
    bool InstalandoMotor() const { return Timer3.Enabled(); }

    // The run of the install button.
    TEjecucion& Ejecucion();
    // The system's side of the run, lent to the product too.
    TEfectos Efectos();
    // Ends the application with no exit question.
    void TerminarSinPregunta();

protected:
    // The button looks of the pages.
    void BotonesEnReposo();
    void BotonesTrabajando();
    void BotonesMotor();
    void AplicarTeclado();
    void CrearPaginas();
    // The release choice: the descriptions the vendor published decide
    // between the archive at hand, the V2 and the beta.
    void EleccionLanzamiento();
    TIniPropio LeerIniEjecutable() const;
    TNombresLanzamiento NombresLanzamiento();
    void MostrarEtiquetas(const TEtiquetasLanzamiento& etiquetas);
    // The executable's own INI: its path with the extension ".INI".
    std::string IniEjecutable() const;
    void PrepararPoliticaFirmas();
    TProgresoDescarga ProgresoArranque();
    TDescripcionesWin32 Descripciones();

private:
    void CrearComponentes();
    void FinInstalacionServidor();
    void BorrarProgramaApartado();
    std::unique_ptr<TEfectosWin32> efectos_;
    std::unique_ptr<TVistaEjecucion> vista_;
    std::unique_ptr<TEjecucion> ejecucion_;
    void FundidoSalida();
    void CerrarSegun(TDecisionCierre decision);
    bool cierreSinPregunta_ = false;
    TAspectoBotones aspecto_ = TAspectoBotones::Reposo;
    // The run answered Escape or the cancel button with a close.
    bool cierreDecidido_ = false;
    // Ticks of the watch while the installer's window has not come up.
    int segundosSinInstalador_ = 0;
};

// Where the updater keeps the moment of the newest release record it
// accepted (its own INI).
inline constexpr const char* kSeccionFirmas = "FIRMAS";
inline constexpr const char* kClaveUltimaFirma = "ULTIMA_REGISTRO";


