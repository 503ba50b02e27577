/*
 * Implements the toolkit's standard controls on Win32 windows: a self-painted label and image,
 * wrappers over the system BUTTON, EDIT, progress and rich-edit classes, and a radio group that
 * creates and lays out its own option buttons. The self-painted classes use static window
 * procedures that find their object through Enlazar and fall back to DefWindowProcW until it is
 * bound. The system-class wrappers react to BN_CLICKED and EN_CHANGE codes in Notificacion. Mouse
 * handlers and label painting run through Application().Proteger. IniciarToolkit must run before
 * any of these windows is created; it initialises the common controls and registers the toolkit's
 * classes, doing the work only on its first call.
 */
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>
#include <shellapi.h>

#include "Application.h"
#include "Controls.h"
#include "Exception.h"
#include "Form.h"
#include "FormModal.h"
#include "Jpeg.h"
#include "TextCodec.h"

namespace forms {

namespace {

// Our own painted classes keep the object pointer from WM_NCCREATE on.
template <typename T>
T* Enlazar(HWND hwnd, UINT msg, LPARAM lp) {
    // The object pointer arrives as the creation parameter and is stored in GWLP_USERDATA;
    // messages that come before WM_NCCREATE find no object, and the callers pass them to
    // DefWindowProcW.
    if (msg == WM_NCCREATE) {
        auto* control = static_cast<TControl*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    // dynamic_cast yields null when the stored control is not a T, which the callers treat as no
    // object.
    return dynamic_cast<T*>(TControl::Desde(hwnd));
}

// Only presses of the left, right or middle button count; releases and double-clicks do not.
bool EsPulsacionRaton(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
}

}  // namespace

// --- TLabel ----------------------------------------------------------------

TLabel::TLabel(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption,
               const Fuente& f, Alineacion a, bool transparente, bool ajusteLineas)
    : alineacion_(a), transparente_(transparente), ajusteLineas_(ajusteLineas) {
    CrearVentana(L"KvEtiqueta", WS_VISIBLE, 0, padre, nombre, l, caption);
    SetFuente(f);
}

void TLabel::Pintar(HDC dc) {
    RECT r;
    GetClientRect(hwnd_, &r);
    TContenedor* padre = Padre();
    // The viewport origin is shifted by the label's position so the parent paints in its own
    // coordinates. For example, a label at (20,30) shifts by (-20,-30), so the parent's point
    // (20,30) lands on the label's (0,0); the old origin is restored afterwards.
    if (transparente_ && padre) {
        // The parent paints what lies under the label (colour and picture).
        Limites l = Posicion();
        POINT antes;
        OffsetViewportOrgEx(dc, -l.x, -l.y, &antes);
        RECT enPadre{l.x, l.y, l.x + l.ancho, l.y + l.alto};
        padre->PintarFondo(dc, enPadre);
        SetViewportOrgEx(dc, antes.x, antes.y, nullptr);
    } else if (padre) {
        // An opaque label fills its client area with the parent's brush.
        FillRect(dc, &r, padre->Pincel());
    }
    std::wstring t = text::Wide(Caption());
    HGDIOBJ antes = SelectObject(dc, FuenteHandle());
    SetBkMode(dc, TRANSPARENT);
    // The enabled state is passed in, so a disabled label is drawn with a different text colour.
    SetTextColor(dc, ColorTexto(FuenteActual().color, IsWindowEnabled(hwnd_) != FALSE));
    // DT_NOPREFIX shows an ampersand literally; ajusteLineas_ chooses between word wrapping and a
    // single line.
    UINT formato = DT_NOPREFIX | (alineacion_ == Alineacion::Centro ? DT_CENTER : DT_LEFT) |
                   (ajusteLineas_ ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, formato);
    // The previous font goes back into the DC before BeginPaint's DC is released.
    SelectObject(dc, antes);
}

LRESULT CALLBACK TLabel::Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    auto* self = Enlazar<TLabel>(hwnd, msg, lp);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_ERASEBKGND:
        // Claiming the erase as done leaves all background painting to Pintar, with no separate
        // erase before it.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Application().Proteger([&] { self->Pintar(dc); });
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The default handler stores the new text first, so the repaint and the name-change event
        // both see it.
        LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        // Screen readers follow a label's text as it changes (the file being
        // written, the bytes downloaded): its name is its text.
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
        return r;
    }
    case WM_ENABLE:
        // The text colour depends on the enabled state, so the label is repainted; the break lets
        // DefWindowProcW handle the message too.
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_GETDLGCODE:
        // A label to the dialog manager and to screen readers, which name
        // the control after it in z-order by it.
        return DLGC_STATIC;
    }
    // With a handler set, a button press is consumed; without one it goes to DefWindowProcW.
    if (EsPulsacionRaton(msg) && self->OnMouseDown) {
        Application().Proteger(self->OnMouseDown);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TLabel::RegistrarClase() { RegistrarClaseVentana(L"KvEtiqueta", &TLabel::Procedimiento); }

// --- TImage ----------------------------------------------------------------

TImage::TImage(TContenedor* padre, const std::string& nombre, const Limites& l) {
    CrearVentana(L"KvImagen", WS_VISIBLE, 0, padre, nombre, l, "");
}

void TImage::CargarJpeg(const std::vector<unsigned char>& bytes) {
    // The decoded pixels are kept, so the picture can be stretched again from its source after a
    // DPI change.
    ImagenRgb img = DecodificarJpeg(bytes);
    bgr_ = std::move(img.bgr);
    anchoOrigen_ = img.ancho;
    altoOrigen_ = img.alto;
    Estirar();
}

void TImage::CambiarDpi(int dpi) {
    // Estirar reads Posicion(), so it runs only after the base handler, and only once a picture is
    // loaded.
    TControl::CambiarDpi(dpi);
    if (!bgr_.empty()) Estirar();
}

void TImage::Estirar() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = anchoOrigen_;
    bi.bmiHeader.biHeight = -altoOrigen_;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    Limites l = Posicion();
    HDC pantalla = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(pantalla);
    // The bitmap matches the screen's format and the control's current size; the screen DC is
    // needed only for that, so it is released at once.
    win::GdiHandle mapa(CreateCompatibleBitmap(pantalla, l.ancho, l.alto));
    ReleaseDC(nullptr, pantalla);
    HGDIOBJ antes = SelectObject(dc, mapa.get());
    // Stretched once per DPI, here, with the system's smoothing filter;
    // painting is a plain copy afterwards.
    SetStretchBltMode(dc, HALFTONE);
    // The brush origin is reset after choosing HALFTONE, as that stretch mode requires.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, l.ancho, l.alto, 0, 0, anchoOrigen_, altoOrigen_, bgr_.data(), &bi, DIB_RGB_COLORS,
                  SRCCOPY);
    // The bitmap is deselected before it is kept, since a bitmap selected into one DC cannot be
    // selected into another.
    SelectObject(dc, antes);
    DeleteDC(dc);
    mapa_ = std::move(mapa);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void TImage::PintarEn(HDC dc) {
    if (!mapa_) return;
    Limites l = Posicion();
    HDC origen = CreateCompatibleDC(dc);
    HGDIOBJ antes = SelectObject(origen, mapa_.get());
    // A plain 1:1 copy is enough, because Estirar already sized the bitmap to the control.
    BitBlt(dc, 0, 0, l.ancho, l.alto, origen, 0, 0, SRCCOPY);
    SelectObject(origen, antes);
    DeleteDC(origen);
}

LRESULT CALLBACK TImage::Procedimiento(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    auto* self = Enlazar<TImage>(hwnd, msg, lp);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // In high-contrast mode, or before a picture is loaded, the picture's area is filled with
        // the parent's brush.
        if (self->mapa_ && !ContrasteAlto())
            self->PintarEn(dc);
        else if (self->Padre())
            FillRect(dc, &ps.rcPaint, self->Padre()->Pincel());
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (EsPulsacionRaton(msg) && self->OnMouseDown) {
        Application().Proteger(self->OnMouseDown);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void TImage::RegistrarClase() { RegistrarClaseVentana(L"KvImagen", &TImage::Procedimiento); }

// --- TButton ---------------------------------------------------------------

TButton::TButton(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption) {
    CrearVentana(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, padre, nombre, l, caption);
}

void TButton::SetDefault(bool predeterminado) {
    predeterminado_ = predeterminado;
    // TRUE in lParam redraws the button so the default border appears or disappears at once.
    SendMessageW(hwnd_, BM_SETSTYLE, predeterminado ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::MostrarIconoCarpeta() {
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof(info);
    if (FAILED(SHGetStockIconInfo(SIID_FOLDER, SHGSI_ICON | SHGSI_SMALLICON, &info))) return;
    // The icon stays with the button for the life of the process.
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | BS_ICON | BS_FLAT);
    SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(info.hIcon));
}

void TButton::MostrarIconoSistema(int idIcono) {
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof(info);
    if (FAILED(SHGetStockIconInfo(static_cast<SHSTOCKICONID>(idIcono), SHGSI_ICON | SHGSI_SMALLICON, &info))) return;
    // Without BS_ICON the button draws the picture and its caption; the icon
    // stays with the button for the life of the process.
    SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(info.hIcon));
}

void TButton::SetAjusteLineas() {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | BS_MULTILINE);
    // The style is changed after creation, so the button is erased and repainted to wrap its
    // caption.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TButton::Click() {
    if (OnClick) OnClick();
}

// BM_CLICK makes the button press itself as a mouse click would, so its parent receives BN_CLICKED
// just as it would from the mouse.
void TButton::Activar() { SendMessageW(hwnd_, BM_CLICK, 0, 0); }

void TButton::Notificacion(WORD codigo) {
    if (codigo == BN_CLICKED) Click();
}

// --- TEdit -----------------------------------------------------------------

TEdit::TEdit(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& texto) {
    CrearVentana(L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, padre, nombre, l, texto);
    // Subclass id 1 carries this object as reference data; Subclase removes itself at
    // WM_NCDESTROY.
    SetWindowSubclass(hwnd_, &TEdit::Subclase, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TEdit::Activar() {
    SetFocus(hwnd_);
    // The range 0 to -1 selects all the text.
    SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

void TEdit::Notificacion(WORD codigo) {
    if (codigo == EN_CHANGE && OnChange) OnChange();
}

LRESULT CALLBACK TEdit::Subclase(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR datos) noexcept {
    auto* self = reinterpret_cast<TEdit*>(datos);
    if (msg == WM_KEYDOWN && self->OnKeyDown) {
        WORD tecla = static_cast<WORD>(wp);
        Application().Proteger([&] { self->OnKeyDown(tecla); });
        // The handler may change the key; setting it to 0 swallows the key before the edit sees
        // it.
        if (tecla == 0) return 0;
    }
    // The edit's own key handler sees Enter before the dialog manager
    // presses the default button with it.
    if (msg == WM_GETDLGCODE && self->OnKeyDown) {
        // lParam points at the message being tested, or is null.
        const auto* m = reinterpret_cast<const MSG*>(lp);
        LRESULT codigo = DefSubclassProc(hwnd, msg, wp, lp);
        // Asking for Enter's WM_KEYDOWN keeps the dialog manager from using it to press the
        // default button, so OnKeyDown receives Enter.
        if (m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) codigo |= DLGC_WANTMESSAGE;
        return codigo;
    }
    // A single-line edit beeps at Enter; the key was handled above.
    if (msg == WM_CHAR && wp == VK_RETURN) return 0;
    // The subclass is removed while the window still exists, then the message continues to the
    // next procedure.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &TEdit::Subclase, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// --- TCheckBox -------------------------------------------------------------

TCheckBox::TCheckBox(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& caption) {
    CrearVentana(L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, padre, nombre, l, caption);
}

void TCheckBox::SetChecked(bool marcado) {
    SendMessageW(hwnd_, BM_SETCHECK, marcado ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::Activar() { SendMessageW(hwnd_, BM_CLICK, 0, 0); }

bool TCheckBox::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// --- TRadioGroup -----------------------------------------------------------

TRadioGroup::TRadioGroup(TContenedor* padre, const std::string& nombre, const Limites& l,
                         const std::string& caption, const std::vector<std::string>& opciones, int columnas) {
    // The group's colour is copied from the parent before the window is created.
    SetColor(padre->Color());
    CrearVentana(kClase, WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, padre, nombre, l, caption);
    // At least one column, so the row count below never divides by zero.
    columnas_ = columnas < 1 ? 1 : columnas;
    for (size_t i = 0; i < opciones.size(); ++i) {
        // Option i gets child id 100 + i, which Procesar maps back to i. WS_GROUP on the first
        // button only keeps all the options in one auto-radio group.
        HWND b = CreateWindowExW(0, L"BUTTON", text::Wide(opciones[i]).c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), 0,
                                 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)),
                                 GetModuleHandleW(nullptr), nullptr);
        botones_.push_back(b);
    }
    ColocarOpciones();
}

// The options in columns inside the group's frame, laid out at 96 dpi and
// scaled to the group's DPI.
void TRadioGroup::ColocarOpciones() {
    const Limites l = Disposicion();
    const int n = static_cast<int>(botones_.size());
    // Rows are rounded up, and options fill each column before moving to the next. For example, 5
    // options in 2 columns give 3 rows, and option 3 lands in column 1, row 0.
    const int filas = (n + columnas_ - 1) / columnas_;
    // 8 pixels of margin on each side, and 16 at the top plus 4 at the bottom for the frame and
    // caption. For example, a group 200 wide with 2 columns gets columns 92 wide, each holding a
    // button 88 wide.
    const int anchoColumna = (l.ancho - 16) / columnas_;
    // With no options there are no rows, and the loop does not run.
    const int altoFila = filas > 0 ? (l.alto - 20) / filas : 0;
    for (int i = 0; i < n; ++i) {
        const int col = i / filas, fila = i % filas;
        const Limites p = Escalar({8 + col * anchoColumna, 16 + fila * altoFila, anchoColumna - 4, altoFila}, Dpi());
        SetWindowPos(botones_[static_cast<size_t>(i)], nullptr, p.x, p.y, p.ancho, p.alto,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Each option button takes the group's font, since the buttons are created without one.
        SendMessageW(botones_[static_cast<size_t>(i)], WM_SETFONT, reinterpret_cast<WPARAM>(FuenteHandle()), TRUE);
    }
}

void TRadioGroup::CambiarDpi(int dpi) {
    TContenedor::CambiarDpi(dpi);
    ColocarOpciones();
}

void TRadioGroup::SetItemIndex(int i) {
    // An index outside the range leaves every button unchecked, while indice_ keeps the given
    // value.
    indice_ = i;
    for (size_t k = 0; k < botones_.size(); ++k)
        SendMessageW(botones_[k], BM_SETCHECK, static_cast<int>(k) == i ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioGroup::Pintar(HDC dc) { PintarMarcoGrupo(*this, dc); }

LRESULT TRadioGroup::Procesar(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
        // Ids outside 100 .. 100 + count - 1 are ignored, but the notification is still consumed.
        int i = LOWORD(wp) - 100;
        if (i >= 0 && i < static_cast<int>(botones_.size())) {
            indice_ = i;
            if (OnClick) OnClick();
        }
        return 0;
    }
    return TContenedor::Procesar(msg, wp, lp);
}

// --- TProgressBar ----------------------------------------------------------

TProgressBar::TProgressBar(TContenedor* padre, const std::string& nombre, const Limites& l) {
    CrearVentana(PROGRESS_CLASSW, WS_VISIBLE, 0, padre, nombre, l, "");
    // The range starts at 0..100.
    SetMax(100);
}

void TProgressBar::SetPosition(int p) { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(p), 0); }
int TProgressBar::Position() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }
// wParam is the low limit, kept at 0; lParam is the new maximum.
void TProgressBar::SetMax(int m) { SendMessageW(hwnd_, PBM_SETRANGE32, 0, m); }
// With wParam FALSE, PBM_GETRANGE returns the high limit.
int TProgressBar::Max() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETRANGE, FALSE, 0)); }

// --- TRichEdit -------------------------------------------------------------

namespace {
const wchar_t* ClaseTextoEnriquecido() {
    // Loaded once from System32 and kept for the life of the process.
    static win::Library msftedit = win::LoadSystemLibrary(L"Msftedit.dll");
    // Riched20.dll is loaded only when Msftedit.dll could not be loaded; both statics are
    // initialised on the first call.
    static win::Library riched = msftedit ? win::Library() : win::LoadSystemLibrary(L"Riched20.dll");
    if (msftedit) return MSFTEDIT_CLASS;
    if (riched) return RICHEDIT_CLASSW;
    // Without either library, the control is a plain EDIT window.
    return L"EDIT";
}
}  // namespace

TRichEdit::TRichEdit(TContenedor* padre, const std::string& nombre, const Limites& l, const std::string& texto) {
    // The text is multi-line and read-only for the user.
    CrearVentana(ClaseTextoEnriquecido(), WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_BORDER, 0, padre, nombre,
                 l, texto);
}

// ---------------------------------------------------------------------------

void IniciarToolkit() {
    static bool hecho = false;
    // Only the first call registers anything; later calls return at once.
    if (hecho) return;
    hecho = true;
    // The common controls are initialised for the standard and progress classes before the
    // toolkit's own classes are registered.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    TContenedor::RegistrarClase();
    TLabel::RegistrarClase();
    TImage::RegistrarClase();
    TForm::RegistrarClase();
    TFormModal::RegistrarClase();
}

}  // namespace forms
