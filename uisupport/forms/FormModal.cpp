#include "FormModal.h"

#include "Mensajes.h"

namespace forms {

namespace {
constexpr DWORD kEstilo = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kEstiloEx = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}  // namespace

TFormModal::TFormModal(HWND propietario, const std::string& nombre, int ancho, int alto,
                       const std::string& caption)
    : propietario_(propietario) {
    IniciarToolkit();
    dpi_ = DpiVentana(propietario);
    RECT r{0, 0, Escalar(ancho, dpi_), Escalar(alto, dpi_)};
    AdjustWindowRectEx(&r, kEstilo, FALSE, kEstiloEx);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RECT centro;
    if (!propietario || !GetWindowRect(propietario, &centro)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &centro, 0);
    const Limites sobre{centro.left, centro.top, centro.right - centro.left, centro.bottom - centro.top};
    // Centred on its owner, and whole on the owner's screen.
    const Limites v = DentroDe(Centrada(w, h, sobre), AreaDeTrabajo(centro));
    CrearVentana(kClaseDialogo, kEstilo, kEstiloEx, nullptr, nombre, v, caption);
    // A top-level window is owned through its parent argument: set it after
    // creation, since CrearVentana makes top-level windows unowned.
    if (propietario) SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(propietario));
    SetFuente(Fuente{});
}

int TFormModal::Alto() const {
    RECT r;
    GetWindowRect(hwnd_, &r);
    // Back to the layout's pixels: exact for every DPI from 96 up.
    return static_cast<int>((static_cast<long long>(r.bottom - r.top) * kDpiDiseno + dpi_ / 2) / dpi_);
}

void TFormModal::SetAlto(int alto) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, Escalar(alto, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TFormModal::AreaCliente() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    return {r.right - r.left, r.bottom - r.top};
}

int TFormModal::ShowModal() {
    resultado_ = 0;
    const bool desactivar = propietario_ && IsWindowEnabled(propietario_);
    if (desactivar) EnableWindow(propietario_, FALSE);
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    UpdateWindow(hwnd_);
    if (!GetFocus() || !IsChild(hwnd_, GetFocus()))
        if (HWND primero = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) SetFocus(primero);
    MSG msg;
    while (resultado_ == 0) {
        BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r <= 0) {
            // The program is ending: leave the request for the outer loop.
            if (r == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            resultado_ = mrCancel;
            break;
        }
        if (TeclaDeVentana(*this, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled before this window hides, so that activation
    // returns to it rather than to another program.
    if (desactivar) EnableWindow(propietario_, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    return resultado_;
}

LRESULT TFormModal::Procesar(UINT msg, WPARAM wp, LPARAM lp) {
    // Escape reaches the window as IDCANCEL from the dialog manager: the
    // close box's way out.
    if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL && lp == 0)) {
        resultado_ = mrCancel;
        return 0;
    }
    return TContenedor::Procesar(msg, wp, lp);
}

void TFormModal::RegistrarClase() {
    RegistrarClaseVentana(kClaseDialogo, &TContenedor::Procedimiento);
}

}  // namespace forms
