/*
 * Wraps Win32 windows as objects. CrearVentana creates each window, stores the object pointer in
 * the window's user data and publishes the component name as an atom property; the destructor
 * undoes all three. Containers own their children in hijos_ and search that tree depth-first by
 * name, access key or identifier. Children report to their container's window procedure, which
 * hands each report back to the child object through Desde. Each control keeps its unscaled layout
 * in limites_ and scales it to dpi_ when it is created, moved or moved to another DPI, and
 * containers pass a DPI change down to their children. Backgrounds are painted with a cached
 * brush, and high contrast overrides the layout's colours.
 */
#include "Controls.h"

#include <commctrl.h>

#include "Application.h"
#include "Exception.h"
#include "TextCodec.h"
#include "Win32Error.h"

namespace forms {

namespace {
// Holds the atom of the control's name, so anything that reads window properties can find a
// control by its component name; the destructor removes it before destroying the window.
constexpr const wchar_t* kPropNombre = L"KvNombre";
// Child identifiers start above the dialog manager's own (IDOK, IDCANCEL...).
constexpr int kPrimerId = 1000;
// Shared by every container: each child takes the current value and advances it, so ConId can find
// a child anywhere in a window by identifier.
int g_siguienteId = kPrimerId;

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// True for push buttons whether or not they are the default, as the control itself answers
// WM_GETDLGCODE.
bool EsBotonPulsable(HWND h) {
    return (SendMessageW(h, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}
}  // namespace

// The property and user data are cleared before DestroyWindow, so messages sent during destruction
// find no object (Desde yields null) and go to DefWindowProcW. The atom is released only after the
// property that refers to it is gone.
TControl::~TControl() {
    if (hwnd_ && IsWindow(hwnd_)) {
        RemovePropW(hwnd_, kPropNombre);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (atomoNombre_) GlobalDeleteAtom(atomoNombre_);
}

// Null for a null handle, and also for a window whose user data was never set or has been cleared.
TControl* TControl::Desde(HWND hwnd) {
    return hwnd ? reinterpret_cast<TControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

void TControl::CrearVentana(const wchar_t* clase, DWORD estilo, DWORD estiloEx, TContenedor* padre,
                            const std::string& nombre, const Limites& l, const std::string& caption) {
    nombre_ = nombre;
    padre_ = padre;
    limites_ = l;
    if (padre) dpi_ = padre->dpi_;
    // A top-level window's l is used as given because it is already in screen pixels; only
    // children are scaled.
    const Limites p = padre ? Escalar(l, dpi_) : l;
    HWND hpadre = padre ? padre->Handle() : nullptr;
    if (padre) estilo |= WS_CHILD | WS_CLIPSIBLINGS;
    // The object pointer travels in lpCreateParams so our own classes can
    // route messages from the very first one.
    // A tab stop starts a group of its own: the arrow keys stay out of the
    // way, except among option buttons, which group themselves.
    if (estilo & WS_TABSTOP) estilo |= WS_GROUP;
    // Children get an identifier each, by which the dialog manager names the
    // default button.
    HMENU id = padre ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(g_siguienteId++)) : nullptr;
    // Passing this as the creation parameter lets Procedimiento attach the object at WM_NCCREATE,
    // before this call returns.
    hwnd_ = CreateWindowExW(estiloEx, clase, text::Wide(caption).c_str(), estilo, p.x, p.y, p.ancho, p.alto,
                            hpadre, id, GetModuleHandleW(nullptr), this);
    // On failure the exception carries the component name, and no user data, property or atom has
    // been set yet.
    if (!hwnd_) win::RaiseLastOSError(nombre);
    // Win32 keeps the first child on top; the program's layouts expect each
    // new control above the ones created before it.
    if (padre) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Set again after creation so that windows of system classes, whose procedures ignore the
    // creation parameter, also map back to their object; Procesar's WM_COMMAND routing depends on
    // this.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Adding a name that already exists only raises the atom's reference count; each control
    // releases its own reference in the destructor.
    atomoNombre_ = GlobalAddAtomW(text::Wide(nombre).c_str());
    SetPropW(hwnd_, kPropNombre, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atomoNombre_)));
    // The child already has its parent's dpi_, so the inherited font is created at the size the
    // parent uses.
    if (padre) SetFuente(padre->FuenteActual());
}

void TControl::SetCaption(const std::string& utf8) { SetWindowTextW(hwnd_, text::Wide(utf8).c_str()); }

std::string TControl::Caption() const {
    int n = GetWindowTextLengthW(hwnd_);
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    // The copy is resized to the count actually returned, so a shorter text or a failed call (0)
    // yields a shorter or empty string.
    n = GetWindowTextW(hwnd_, w.data(), n + 1);
    w.resize(static_cast<size_t>(n));
    return text::Narrow(w);
}

// Example: with kInicial and the caption "3 copias", the digit and space are skipped and 'C' is
// returned. With the default teclaAcceso_ of 0, mayuscula(0) returns 0, so there is no key.
// Non-ASCII letters are never picked from a caption.
char TControl::TeclaAcceso() const {
    auto mayuscula = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (teclaAcceso_ != kInicial) return mayuscula(teclaAcceso_);
    for (char c : Caption())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return mayuscula(c);
    return 0;
}

void TControl::Activar() { SetFocus(hwnd_); }

// Climbs parents up to the first window without WS_CHILD. That window is checked too, because the
// break comes after the check, so a hidden top-level window makes all its controls unreachable.
bool TControl::Alcanzable() const {
    for (HWND h = hwnd_; h; h = GetParent(h)) {
        if (!IsWindowEnabled(h) || !(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE)) return false;
        if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return true;
}

void TControl::SetEnabled(bool activo) { EnableWindow(hwnd_, activo); }
bool TControl::Enabled() const { return IsWindowEnabled(hwnd_); }
// SW_SHOWNA shows the control without activating it.
void TControl::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
bool TControl::Visible() const { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

// Moving to the top also puts the control first in the Tab order, since the dialog manager walks
// tab stops in z-order.
void TControl::BringToFront() {
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TControl::SendToBack() {
    SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TControl::SetPosicion(const Limites& l) {
    limites_ = l;
    const Limites p = Escalar(l, dpi_);
    MoveWindow(hwnd_, p.x, p.y, p.ancho, p.alto, TRUE);
}

// Only children are moved here. A top-level window takes its rectangle from WM_DPICHANGED or from
// its form. The font is rebuilt at the new DPI from the stored fuente_.
void TControl::CambiarDpi(int dpi) {
    dpi_ = dpi;
    if (padre_) {
        const Limites p = Escalar(limites_, dpi_);
        SetWindowPos(hwnd_, nullptr, p.x, p.y, p.ancho, p.alto, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetFuente(fuente_);
}

// The container is moved and refonted before its children, and nested containers recurse the same
// way.
void TContenedor::CambiarDpi(int dpi) {
    TControl::CambiarDpi(dpi);
    for (const auto& h : hijos_) h->CambiarDpi(dpi);
}

int DpiVentana(HWND h) {
    // Windows 10 1607 and later; earlier systems have one DPI for every screen.
    using PorVentana = UINT(WINAPI*)(HWND);
    // Looked up once per process. When the function is absent, or it returns 0, the screen's
    // LOGPIXELSY is used instead, and kDpiDiseno if that is not positive.
    static const auto porVentana = reinterpret_cast<PorVentana>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (h && porVentana)
        if (UINT dpi = porVentana(h)) return static_cast<int>(dpi);
    HDC pantalla = GetDC(nullptr);
    const int dpi = GetDeviceCaps(pantalla, LOGPIXELSY);
    ReleaseDC(nullptr, pantalla);
    return dpi > 0 ? dpi : kDpiDiseno;
}

// Falls back to the primary work area when monitor information fails. Example: rcWork {1920, 0,
// 3840, 1040} gives {1920, 0, 1920, 1040}.
Limites AreaDeTrabajo(const RECT& r) {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    RECT a{};
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi))
        a = mi.rcWork;
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &a, 0);
    return {a.left, a.top, a.right - a.left, a.bottom - a.top};
}

void TControl::SetFuente(const Fuente& f) {
    fuente_ = f;
    // A negative height asks GDI for the character height rather than the cell height.
    hfont_.reset(CreateFontW(-Escalar(f.alto, dpi_), 0, 0, 0, f.negrita ? FW_BOLD : FW_NORMAL, FALSE, f.subrayada, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, L"Segoe UI"));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_.get()), TRUE);
}

void TControl::SetHint(const std::string& utf8) {
    // One tip window for the whole program, created on first use.
    static HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0,
                                       0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!tips) return;
    std::wstring w = text::Wide(utf8);
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    // TTF_IDISHWND makes uId the control's own handle, and TTF_SUBCLASS lets the tip watch that
    // window's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(hwnd_);
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = w.data();
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---------------------------------------------------------------------------

TControl* TContenedor::Buscar(const std::string& nombre) const {
    // Pre-order and depth-first: a child is compared before its own descendants, and the first
    // match in creation order wins. The container itself is never compared.
    for (const auto& h : hijos_) {
        if (h->Nombre() == nombre) return h.get();
        if (auto* c = dynamic_cast<TContenedor*>(h.get()))
            if (auto* r = c->Buscar(nombre)) return r;
    }
    return nullptr;
}

// Example: {a, b, c} moves c, then b, then a to the top, leaving a, b, c in that order above all
// other siblings.
void TContenedor::OrdenTabulacion(std::initializer_list<TControl*> orden) {
    // Each one to the top, the last first: the first ends on top.
    for (auto it = std::rbegin(orden); it != std::rend(orden); ++it)
        SetWindowPos((*it)->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// tecla is expected in upper case, as TeclaAcceso returns it. A matching container is returned
// before any of its children are searched.
TControl* TContenedor::ConTeclaAcceso(char tecla) const {
    for (const auto& h : hijos_) {
        if (h->TeclaAcceso() == tecla && h->Alcanzable()) return h.get();
        if (auto* c = dynamic_cast<TContenedor*>(h.get()))
            if (auto* r = c->ConTeclaAcceso(tecla)) return r;
    }
    return nullptr;
}

TControl* TContenedor::ConId(int id) const {
    for (const auto& h : hijos_) {
        if (GetDlgCtrlID(h->Handle()) == id) return h.get();
        if (auto* c = dynamic_cast<TContenedor*>(h.get()))
            if (auto* r = c->ConId(id)) return r;
    }
    return nullptr;
}

// The handle is stored for WM_ACTIVATE to restore. Null clears it, so the first tab stop is used
// instead.
void TContenedor::Enfocar(TControl* control) {
    foco_ = control ? control->Handle() : nullptr;
    // Not while another window is active: the focus would activate ours.
    if (foco_ && GetActiveWindow() == hwnd_ && control->Alcanzable()) SetFocus(foco_);
}

// The focused push button wins. Otherwise containers are taken from a stack, so each container's
// direct children are checked before its sub-containers, and the last sub-container pushed is
// searched first.
HWND TContenedor::BotonParaIntro() const {
    HWND foco = GetFocus();
    if (foco && IsChild(hwnd_, foco) && EsBotonPulsable(foco)) return foco;
    std::vector<const TContenedor*> pendientes{this};
    while (!pendientes.empty()) {
        const TContenedor* c = pendientes.back();
        pendientes.pop_back();
        for (const auto& h : c->hijos_) {
            if (auto* b = dynamic_cast<TButton*>(h.get()); b && b->Default() && b->Alcanzable()) return b->Handle();
            if (auto* sub = dynamic_cast<TContenedor*>(h.get())) pendientes.push_back(sub);
        }
    }
    return nullptr;
}

// Constructors call this before the window exists. Then only the colour is kept, and Pincel builds
// the brush on first use.
void TContenedor::SetColor(COLORREF c) {
    color_ = c;
    pincel_.reset();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

namespace {
// nullopt means the system's setting is asked each time.
std::optional<bool> g_contrasteForzado;
}

bool ContrasteAlto() {
    if (g_contrasteForzado) return *g_contrasteForzado;
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof(hc);
    // A failed query counts as high contrast off.
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

void FijarContrasteAlto(std::optional<bool> forzado) { g_contrasteForzado = forzado; }

COLORREF ColorTexto(COLORREF normal, bool activo) {
    // Disabled text is grey even in high contrast.
    if (!activo) return GetSysColor(COLOR_GRAYTEXT);
    return ContrasteAlto() ? GetSysColor(COLOR_WINDOWTEXT) : normal;
}

COLORREF TContenedor::ColorFondo() const { return ContrasteAlto() ? GetSysColor(COLOR_WINDOW) : color_; }

// The brush stays owned by pincel_; callers, and the system receiving it from WM_CTLCOLOR*, must
// not delete it.
HBRUSH TContenedor::Pincel() {
    // Made again when the colour to paint changes (the system's scheme).
    const COLORREF c = ColorFondo();
    if (!pincel_ || c != colorPincel_) {
        pincel_.reset(CreateSolidBrush(c));
        colorPincel_ = c;
    }
    return static_cast<HBRUSH>(pincel_.get());
}

void TContenedor::PintarFondo(HDC dc, const RECT& r) {
    FillRect(dc, &r, Pincel());
    // In high contrast no picture goes behind text.
    if (ContrasteAlto()) return;
    for (const auto& h : hijos_) {
        auto* imagen = dynamic_cast<TImage*>(h.get());
        if (!imagen || !imagen->Visible() || !imagen->TieneImagen()) continue;
        Limites l = imagen->Posicion();
        RECT ri{l.x, l.y, l.x + l.ancho, l.y + l.alto}, inter;
        if (!IntersectRect(&inter, &ri, &r)) continue;
        POINT antes;
        // The viewport origin is shifted to the picture's scaled position, so PintarEn draws at
        // (0, 0); the origin is restored after each picture. Only direct TImage children are
        // painted.
        OffsetViewportOrgEx(dc, l.x, l.y, &antes);
        imagen->PintarEn(dc);
        SetViewportOrgEx(dc, antes.x, antes.y, nullptr);
    }
}

void TContenedor::Pintar(HDC dc) {
    RECT r;
    GetClientRect(hwnd_, &r);
    FillRect(dc, &r, Pincel());
}

LRESULT TContenedor::Procesar(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        // Claiming the erase leaves the background to WM_PAINT, which fills the whole client area.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        Pintar(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_COMMAND: {
        // Controls report to their parent; hand the report back to the
        // object. The dialog manager names the default button by identifier
        // alone when it is not a direct child.
        TControl* c = lp ? Desde(reinterpret_cast<HWND>(lp)) : ConId(LOWORD(wp));
        if (c && (lp || c->Alcanzable())) c->Notificacion(HIWORD(wp));
        return 0;
    }
    case DM_GETDEFID:
        // Returning 0 tells the dialog manager there is no default button.
        if (HWND b = BotonParaIntro()) return MAKELRESULT(GetDlgCtrlID(b), DC_HASDEFID);
        return 0;
    case WM_DPICHANGED: {
        // Children leave this message to DefWindowProcW; the top-level window rescales the whole
        // tree, and LOWORD(wp) carries the new DPI.
        if (Padre()) break;
        // The system proposes the window's rectangle at the new DPI; it
        // stays on that screen's work area.
        CambiarDpi(LOWORD(wp));
        const RECT& r = *reinterpret_cast<const RECT*>(lp);
        const Limites v = DentroDe({r.left, r.top, r.right - r.left, r.bottom - r.top}, AreaDeTrabajo(r));
        SetWindowPos(hwnd_, nullptr, v.x, v.y, v.ancho, v.alto, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // High contrast turned on or off, or the scheme's colours changed.
        if (!Padre()) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    case WM_ACTIVATE:
        if (Padre()) break;
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            // On deactivation, the focused descendant is remembered so it can be restored on the
            // next activation.
            if (f && IsChild(hwnd_, f)) foco_ = f;
            return 0;
        }
        if (HIWORD(wp)) return 0;  // minimised
        {
            // The control that had the focus gets it back, or else the first tab stop.
            TControl* antes = foco_ && IsWindow(foco_) ? Desde(foco_) : nullptr;
            // A remembered control that was destroyed or became unreachable is replaced by the
            // first tab stop. When there is none, the message falls through to DefWindowProcW.
            HWND destino = antes && antes->Alcanzable() ? foco_ : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
            if (destino) {
                SetFocus(destino);
                return 0;
            }
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = reinterpret_cast<HDC>(wp);
        // The text colour too: the system's default may not be readable
        // on the background painted here.
        SetBkColor(dc, ColorFondo());
        // Black in the layout, the window text colour in high contrast.
        SetTextColor(dc, ColorTexto(RGB(0, 0, 0), true));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(Pincel());
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The press is consumed here whether or not a handler is set.
        if (OnMouseDown) OnMouseDown();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK TContenedor::Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* control = static_cast<TControl*>(cs->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        control->hwnd_ = hwnd;
    }
    // Messages that arrive before WM_NCCREATE, or that belong to a window whose object is not a
    // container, get the default handling.
    auto* self = dynamic_cast<TContenedor*>(Desde(hwnd));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    LRESULT r = 0;
    bool hecho = false;
    Application().Proteger([&] {
        r = self->Procesar(msg, wp, lp);
        hecho = true;
    });
    // When Proteger does not finish the call (Procesar threw), hecho stays false and the message
    // gets the default handling.
    return hecho ? r : DefWindowProcW(hwnd, msg, wp, lp);
}

bool TeclaDeVentana(TContenedor& ventana, MSG* msg) {
    HWND h = ventana.Handle();
    if (msg->hwnd != h && !IsChild(h, msg->hwnd)) return false;
    // Alt+letter (the context bit): the access keys of the window's controls.
    const bool conAlt = (msg->lParam & (1 << 29)) != 0;
    // Letter keys' virtual key codes equal 'A' to 'Z'. Example: Alt+G arrives as WM_SYSKEYDOWN
    // with wParam 'G' and bit 29 set.
    if (msg->message == WM_SYSKEYDOWN && conAlt && msg->wParam >= 'A' && msg->wParam <= 'Z') {
        if (TControl* c = ventana.ConTeclaAcceso(static_cast<char>(msg->wParam))) {
            Application().Proteger([&] { c->Activar(); });
            // A key taken by an access key is consumed. Otherwise Tab, Enter and Escape go to the
            // dialog manager.
            return true;
        }
    }
    return IsDialogMessageW(h, msg) != FALSE;
}

void RegistrarClaseVentana(const wchar_t* nombre, WNDPROC procedimiento, HICON icono) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedimiento;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = icono;
    wc.lpszClassName = nombre;
    // There is no background brush, since these classes paint their own backgrounds. A failed
    // registration is not reported.
    RegisterClassExW(&wc);
}

void TContenedor::RegistrarClase() { RegistrarClaseVentana(kClase, &TContenedor::Procedimiento); }

TPanel::TPanel(TContenedor* padre, const std::string& nombre, const Limites& l, COLORREF color, bool marco) {
    // hwnd_ is still null here, so only the colour is stored.
    SetColor(color);
    // Its controls take part in the window's tab order.
    CrearVentana(kClase, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT | (marco ? WS_EX_STATICEDGE : 0), padre,
                 nombre, l, "");
}

TFrame::TFrame(TContenedor* padre, const std::string& nombre, const Limites& l) {
    SetColor(RGB(255, 255, 255));
    CrearVentana(kClase, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, padre, nombre, l, "");
    // This replaces the font that CrearVentana inherited from the parent.
    SetFuente(Fuente{11, false, RGB(0, 0, 0)});
}

TGroupBox::TGroupBox(TContenedor* padre, const std::string& nombre, const Limites& l,
                     const std::string& caption) {
    // Takes the parent's layout colour, not its high-contrast one; padre must not be null.
    SetColor(padre->Color());
    CrearVentana(kClase, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, padre, nombre, l, caption);
}

void PintarMarcoGrupo(TContenedor& grupo, HDC dc) {
    RECT r;
    GetClientRect(grupo.Handle(), &r);
    FillRect(dc, &r, grupo.Pincel());
    HGDIOBJ antes = SelectObject(dc, grupo.FuenteHandle());
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    // The frame starts half a line down, so the etched edge runs through the middle of the
    // caption. The opaque caption then covers the edge behind the text.
    RECT marco{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(dc, &marco, EDGE_ETCHED, BF_RECT);
    std::wstring t = text::Wide(grupo.Caption());
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, grupo.ColorFondo());
    SetTextColor(dc, ColorTexto(RGB(0, 0, 0), grupo.Enabled()));
    TextOutW(dc, Escalar(8, grupo.Dpi()), 0, t.c_str(), static_cast<int>(t.size()));
    SelectObject(dc, antes);
}

void TGroupBox::Pintar(HDC dc) { PintarMarcoGrupo(*this, dc); }

}  // namespace forms
