// The house's window toolkit: thin owners of Win32 windows with the few
// properties and events the program's windows use. Every control is a real
// child window whose text is its caption (so automation can read it) and
// whose component name is published as the window property "KvNombre" (a
// global atom), so tests find controls by the names the code uses.
//
// Keyboard: the top-level windows run the system's dialog manager in every
// message loop, so Tab walks the tab stops in z-order (OrdenTabulacion sets
// it), Enter presses the focused button or else the default one, Escape
// reaches the window as IDCANCEL, and Alt+letter activates the control with
// that access key (SetTeclaAcceso). Captions stay exactly as given: the
// access key is kept beside them, not written into them.
//
// Scaling: layouts (constructors, SetPosicion, Fuente::alto) are pixels at
// 96 dpi. Each window shows them at its own DPI: the toolkit scales every
// position, size, font and picture when the window is made and again when
// it moves to a screen of another DPI (WM_DPICHANGED).
//
// Contracts:
// - A control belongs to its container; destroying the container destroys the
//   windows of its children (Win32 does) and the objects (the container owns
//   them).
// - Events are plain std::function members run on the UI thread. No exception
//   leaves a window procedure: it is caught there and handed to the
//   application's error display.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Disposicion.h"
#include "Win32Handle.h"

namespace forms {

struct Fuente {
    int alto = 11;  // character height in pixels at 96 dpi
    bool negrita = false;
    COLORREF color = RGB(0, 0, 0);
    bool subrayada = false;
};

class TContenedor;

class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return hwnd_; }
    const std::string& Nombre() const { return nombre_; }
    TContenedor* Padre() const { return padre_; }

    void SetCaption(const std::string& utf8);
    std::string Caption() const;
    void SetEnabled(bool activo);
    bool Enabled() const;
    void SetVisible(bool visible);
    bool Visible() const;
    void BringToFront();
    void SendToBack();
    // A control's place in its parent as the screen shows it now.
    Limites Posicion() const { return Escalar(limites_, dpi_); }
    // Its place in the layout, at 96 dpi.
    const Limites& Disposicion() const { return limites_; }
    void SetPosicion(const Limites& disposicion);
    int Dpi() const { return dpi_; }
    // Lays the control out again at its window's new DPI; a container
    // takes its children along.
    virtual void CambiarDpi(int dpi);
    void SetFuente(const Fuente& f);
    // The tip shown while the mouse rests on the control.
    void SetHint(const std::string& utf8);
    const Fuente& FuenteActual() const { return fuente_; }
    HFONT FuenteHandle() const { return static_cast<HFONT>(hfont_.get()); }

    // A press of any mouse button on the control (labels, pictures, panels).
    std::function<void()> OnMouseDown;

    // The letter that, with Alt, activates the control; kInicial: the first
    // letter of the caption, whatever the caption is at the time.
    static constexpr char kInicial = 1;
    void SetTeclaAcceso(char tecla) { teclaAcceso_ = tecla; }
    // The access key in upper case, 0 when none.
    char TeclaAcceso() const;
    // What Alt plus the access key does: a button is pressed, an edit takes
    // the focus with its text selected.
    virtual void Activar();
    // Visible and enabled, and so are all its parents: a control the user
    // can reach.
    bool Alcanzable() const;

    // Routing from the container's window procedure.
    virtual void Notificacion(WORD /*codigo*/) {}
    static TControl* Desde(HWND hwnd);

protected:
    TControl() = default;
    // Creates the window; every control calls it once from its constructor.
    // A child takes its parent's DPI and is placed at the layout `l` scaled
    // to it; a top-level window is placed at `l` as given, in screen pixels,
    // at the DPI its constructor set beforehand.
    void CrearVentana(const wchar_t* clase, DWORD estilo, DWORD estiloEx, TContenedor* padre,
                      const std::string& nombre, const Limites& l, const std::string& caption);
    HWND hwnd_ = nullptr;
    int dpi_ = kDpiDiseno;

private:
    friend class TContenedor;
    friend class TLabel;
    friend class TImage;
    std::string nombre_;
    TContenedor* padre_ = nullptr;
    Limites limites_;
    Fuente fuente_;
    win::GdiHandle hfont_;
    ATOM atomoNombre_ = 0;
    char teclaAcceso_ = 0;
};

// A window of ours that holds other controls and paints its own background:
// panels, frames, group boxes, option groups and the form itself.
class TContenedor : public TControl {
public:
    // Creates a child control owned by this container.
    template <typename T, typename... Args>
    T* Crear(Args&&... args) {
        auto c = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* p = c.get();
        hijos_.push_back(std::move(c));
        return p;
    }
    // The child (at any depth) with this component name, nullptr when none.
    TControl* Buscar(const std::string& nombre) const;
    template <typename T>
    T* Componente(const std::string& nombre) const {
        return dynamic_cast<T*>(Buscar(nombre));
    }

    // Puts these children first in the tab order (and so on top of the
    // others in z-order), in this order. Only for children that overlap no
    // sibling; the rest keep their order below them.
    void OrdenTabulacion(std::initializer_list<TControl*> orden);
    // The reachable child (at any depth) with this access key, nullptr when none.
    TControl* ConTeclaAcceso(char tecla) const;
    // The child (at any depth) with this control identifier.
    TControl* ConId(int id) const;

    // A top-level window: the control that has, or takes when the window is
    // next activated, the keyboard focus. Without one the first tab stop
    // takes it.
    void Enfocar(TControl* control);

    // The colour the layout gives the background.
    COLORREF Color() const { return color_; }
    // The colour painted: the layout's, or the system's window colour in
    // high contrast.
    COLORREF ColorFondo() const;
    void SetColor(COLORREF c);
    // Paints this container's background (colour and any picture among its
    // children) for the area r given in this container's coordinates. A
    // transparent label asks its parent for this before drawing its text.
    virtual void PintarFondo(HDC dc, const RECT& r);
    HBRUSH Pincel();
    void CambiarDpi(int dpi) override;

    static void RegistrarClase();
    static constexpr const wchar_t* kClase = L"KvContenedor";

protected:
    TContenedor() = default;
    virtual void Pintar(HDC dc);
    virtual LRESULT Procesar(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

    std::vector<std::unique_ptr<TControl>> hijos_;

private:
    // The button Enter presses: the focused push button, else the reachable
    // default one.
    HWND BotonParaIntro() const;
    HWND foco_ = nullptr;
    COLORREF color_ = GetSysColor(COLOR_BTNFACE);
    win::GdiHandle pincel_;
    COLORREF colorPincel_ = 0;
};

class TPanel : public TContenedor {
public:
    // `marco`: a thin sunken edge around the panel.
    TPanel(TContenedor* padre, const std::string& nombre, const Limites& l, COLORREF color, bool marco = false);
};

// A frame: a page hosted in a panel (white background, the window font).
class TFrame : public TContenedor {
public:
    TFrame(TContenedor* padre, const std::string& nombre, const Limites& l);
};

class TGroupBox : public TContenedor {
public:
    TGroupBox(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption);

protected:
    void Pintar(HDC dc) override;
};

class TLabel : public TControl {
public:
    enum class Alineacion { Izquierda, Centro };
    TLabel(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption,
           const Fuente& f = {}, Alineacion a = Alineacion::Izquierda, bool transparente = false,
           bool ajusteLineas = false);

    static void RegistrarClase();

private:
    static LRESULT CALLBACK Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void Pintar(HDC dc);
    Alineacion alineacion_;
    bool transparente_;
    bool ajusteLineas_;
};

// A picture stretched to the control's size; decoded once from JPEG bytes.
class TImage : public TControl {
public:
    TImage(TContenedor* padre, const std::string& nombre, const Limites& l);
    void CargarJpeg(const std::vector<unsigned char>& bytes);
    // Paints the picture with its top-left corner at the DC's origin.
    void PintarEn(HDC dc);
    bool TieneImagen() const { return static_cast<bool>(mapa_); }
    void CambiarDpi(int dpi) override;

    static void RegistrarClase();

private:
    static LRESULT CALLBACK Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    // Scales the decoded picture to the control's size, once per DPI.
    void Estirar();
    std::vector<unsigned char> bgr_;  // the decoded picture, kept for another DPI
    int anchoOrigen_ = 0, altoOrigen_ = 0;
    win::GdiHandle mapa_;  // already stretched to the control's size
};

class TButton : public TControl {
public:
    TButton(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption);
    void SetDefault(bool predeterminado);
    bool Default() const { return predeterminado_; }
    // Shows the shell's small folder symbol instead of a caption (flat look).
    void MostrarIconoCarpeta();
    // Shows one of the shell's stock icons (a SHSTOCKICONID) beside the caption.
    void MostrarIconoSistema(int idIcono);
    // A caption too long for one line wraps.
    void SetAjusteLineas();
    void Click();
    void Activar() override;
    std::function<void()> OnClick;
    void Notificacion(WORD codigo) override;

private:
    bool predeterminado_ = false;
};

class TEdit : public TControl {
public:
    TEdit(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& texto);
    void SetText(const std::string& t) { SetCaption(t); }
    std::string Text() const { return Caption(); }
    std::function<void()> OnChange;
    // Key code in/out: set it to 0 to swallow the key.
    std::function<void(WORD& tecla)> OnKeyDown;
    void Notificacion(WORD codigo) override;
    void Activar() override;

private:
    static LRESULT CALLBACK Subclase(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;
};

class TCheckBox : public TControl {
public:
    TCheckBox(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption);
    void SetChecked(bool marcado);
    bool Checked() const;
    void Activar() override;
};

class TRadioGroup : public TContenedor {
public:
    TRadioGroup(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption,
                const std::vector<std::string>& opciones, int columnas);
    int ItemIndex() const { return indice_; }
    void SetItemIndex(int i);
    std::function<void()> OnClick;
    void CambiarDpi(int dpi) override;

protected:
    void Pintar(HDC dc) override;
    LRESULT Procesar(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void ColocarOpciones();
    std::vector<HWND> botones_;
    int columnas_ = 1;
    int indice_ = -1;
};

class TProgressBar : public TControl {
public:
    TProgressBar(TContenedor* padre, const std::string& nombre, const Limites& l);
    void SetPosition(int p);
    int Position() const;
    void SetMax(int m);
    int Max() const;
};

// Read-only, multi-line rich text.
class TRichEdit : public TControl {
public:
    TRichEdit(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& texto);
    void SetText(const std::string& t) { SetCaption(t); }
};

// Whether the system's high-contrast mode is on. Then the windows draw with
// the system's colours: the window colour behind, the window text colour
// for text, no picture.
bool ContrasteAlto();
// For tests: forces the answer (nullopt: the system's again).
void FijarContrasteAlto(std::optional<bool> forzado);
// The colour of a text the layout paints in `normal`.
COLORREF ColorTexto(COLORREF normal, bool activo);

// The DPI of a window as the system gives it to this program (per monitor
// where the system knows it); without a window, the system's.
int DpiVentana(HWND h);
// The work area (the screen without the taskbar) of the monitor nearest to r.
Limites AreaDeTrabajo(const RECT& r);

// Registers one of the toolkit's window classes.
void RegistrarClaseVentana(const wchar_t* nombre, WNDPROC procedimiento, HICON icono = nullptr);
// The group-box look: white-or-parent background, etched frame, the caption
// at the top left. Shared by group boxes and option groups.
void PintarMarcoGrupo(TContenedor& grupo, HDC dc);

// The keyboard of a top-level window of ours, for its message loop: access
// keys, then the dialog manager. True when the message was handled (then the
// loop neither translates nor dispatches it).
bool TeclaDeVentana(TContenedor& ventana, MSG* msg);

// Registers the window classes and common controls (once per process).
void IniciarToolkit();

}  // namespace forms
