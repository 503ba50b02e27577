#include "Form.h"

#include "Application.h"
#include "ProcessMessages.h"
#include "TextCodec.h"
#include "Win32Error.h"

namespace forms {

namespace {
TForm* g_vistaPrevia = nullptr;  // the form whose key preview is active
}

TForm::TForm(const std::string& nombre, int ancho, int alto, const std::string& caption) {
    IniciarToolkit();
    // No border: the window is its client area, at the system's DPI until
    // the screen it lands on says otherwise.
    const DWORD estilo = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    dpi_ = DpiVentana(nullptr);
    RECT pantalla;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &pantalla, 0);
    const Limites v = Centrada(Escalar(ancho, dpi_), Escalar(alto, dpi_), AreaDeTrabajo(pantalla));
    CrearVentana(kClaseForm, estilo, WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, nullptr, nombre, v,
                 caption);
    SetAlphaBlendValue(0);
    SetFuente(Fuente{11, false, RGB(0, 0, 0)});
    if (const int dpi = DpiVentana(hwnd_); dpi != dpi_) {
        CambiarDpi(dpi);
        const Limites otra = Centrada(Escalar(ancho, dpi), Escalar(alto, dpi), AreaDeTrabajo(pantalla));
        SetWindowPos(hwnd_, nullptr, otra.x, otra.y, otra.ancho, otra.alto, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    g_vistaPrevia = this;
    ui::SetMessageFilter(&TForm::VistaPreviaTeclas);
}

TForm::~TForm() {
    if (g_vistaPrevia == this) {
        g_vistaPrevia = nullptr;
        ui::SetMessageFilter(nullptr);
    }
}

void TForm::Show() {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    UpdateWindow(hwnd_);
}

void TForm::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

void TForm::SetAlphaBlendValue(BYTE valor) {
    alfa_ = valor;
    SetLayeredWindowAttributes(hwnd_, 0, valor, LWA_ALPHA);
}

Limites TForm::PosicionEnPantalla() const {
    RECT r;
    GetWindowRect(hwnd_, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TForm::MoverA(int x, int y) {
    const Limites actual = PosicionEnPantalla();
    const RECT destino{x, y, x + actual.ancho, y + actual.alto};
    // A place remembered from another screen, or another resolution, may lie
    // off this one.
    const Limites v = DentroDe({x, y, actual.ancho, actual.alto}, AreaDeTrabajo(destino));
    SetWindowPos(hwnd_, nullptr, v.x, v.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ArrastrarVentana() {
    ReleaseCapture();
    // SC_MOVE with the caption hit-test: the system's own window drag.
    SendMessageW(hwnd_, WM_SYSCOMMAND, 0xF012, 0);
}

// Every message loop of the program (the main one and the waits inside long
// operations) passes its messages here first.
bool TForm::VistaPreviaTeclas(void* mensaje) {
    auto* msg = static_cast<MSG*>(mensaje);
    TForm* f = g_vistaPrevia;
    if (!f || (msg->hwnd != f->hwnd_ && !IsChild(f->hwnd_, msg->hwnd))) return false;
    if (f->OnKeyDown && msg->message == WM_KEYDOWN) {
        WORD tecla = static_cast<WORD>(msg->wParam);
        Application().Proteger([&] { f->OnKeyDown(tecla); });
        if (tecla == 0) return true;
    }
    return TeclaDeVentana(*f, msg);
}

LRESULT TForm::Procesar(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE: {
        bool puede = true;
        if (OnCloseQuery) OnCloseQuery(puede);
        if (puede) DestroyWindow(hwnd_);
        return 0;
    }
    case WM_DESTROY:
        if (Application().MainForm() == this) PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && OnActivate) OnActivate();
        break;
    case WM_KEYDOWN:
        if (OnKeyDown) {
            WORD tecla = static_cast<WORD>(wp);
            OnKeyDown(tecla);
            return 0;
        }
        break;
    }
    return TContenedor::Procesar(msg, wp, lp);
}

void TForm::RegistrarClase() {
    RegistrarClaseVentana(kClaseForm, &TContenedor::Procedimiento, LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"));
}

}  // namespace forms
