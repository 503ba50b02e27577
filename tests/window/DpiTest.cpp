// The windows at the DPI of the test's own Wine prefix (KV_DPI: 96, 144 or
// 192): the real installer window, sized and laid out at that DPI with every
// control inside it, a screenshot kept in the build folder; and the pages
// in-process, where no single-line text that fits at 96 dpi is cut at this
// one. The test program itself is DPI aware, so it sees the true pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Application.h"
#include "Automatizacion.h"
#include "Form.h"
#include "FrameInstalar.h"
#include "FrameProgramaConta.h"
#include "Framepsql.h"
#include "TextCodec.h"

using namespace prueba;
using forms::Escalar;

namespace {

// SetProcessDPIAware runs during static initialisation, before any window exists, so the test
// reads true pixels from GetClientRect and GetWindowRect; the first test asserts that the call
// succeeded.
const bool g_consciente = SetProcessDPIAware() != FALSE;

// Without KV_DPI the tests assume 96; a value that is not a number reads as 0 through atoi.
int DpiPrueba() {
    const char* d = std::getenv("KV_DPI");
    return d ? std::atoi(d) : 96;
}

RECT EnPantalla(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

// The edges are inclusive, so a rectangle equal to the outer one counts as inside.
bool Dentro(const RECT& interior, const RECT& exterior) {
    return interior.left >= exterior.left && interior.top >= exterior.top && interior.right <= exterior.right &&
           interior.bottom <= exterior.bottom;
}

// EnumChildWindows reaches children at every depth, so nested controls inside panels and frames
// are checked too; the vector travels through the LPARAM.
std::vector<HWND> Descendientes(HWND raiz) {
    std::vector<HWND> r;
    EnumChildWindows(
        raiz,
        [](HWND h, LPARAM lp) {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&r));
    return r;
}

TEST(Dpi, VentanaDelInstaladorALaEscala) {
    ASSERT_TRUE(g_consciente);
    const int dpi = DpiPrueba();
    const std::string carpeta = CarpetaNueva("dpi" + std::to_string(dpi));
    ConstruirInstalador(RutaWindows(KV_ACTUALIZADOR_EXE), carpeta + "INSTALAR.EXE",
                        DatosLanzamiento(2026, 11, 20, 4711, 10, 5, 0));
    EscribirFichero(carpeta + "INSTALAR.INI", "[PATH]\r\nLOCAL=1\r\nFICHERO=QTR.KAV\r\n");
    EscribirFichero(carpeta + "QTR.KAV", "x");
    Proceso p(carpeta + "INSTALAR.EXE", {}, carpeta);
    const HWND v = EsperarVentana(p.Id(), L"KvFormulario");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(Esperar([&] { return Opacidad(v) == 255; }));

    RECT cliente;
    GetClientRect(v, &cliente);
    // The client area must be the 586 by 481 design size passed through Escalar at this DPI.
    EXPECT_EQ(cliente.right, Escalar(586, dpi));
    EXPECT_EQ(cliente.bottom, Escalar(481, dpi));
    RECT trabajo;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &trabajo, 0);
    const RECT ventana = EnPantalla(v);
    EXPECT_TRUE(Dentro(ventana, trabajo));
    // The buttons where the layout puts them, at this DPI.
    const RECT instalar = EnPantalla(Control(v, "bInstalar"));
    // The expected offset from the window's outer left edge is the scaled 1 plus the scaled layout
    // position 407. The width is the difference of the two scaled edges rather than Escalar(75),
    // so rounding matches how the edges themselves are scaled.
    EXPECT_EQ(instalar.left - ventana.left, Escalar(1, dpi) + Escalar(407, dpi));
    EXPECT_EQ(instalar.right - instalar.left, Escalar(407 + 75, dpi) - Escalar(407, dpi));
    // Only visible controls are checked, and the control's text in the failure message tells which
    // one left the window.
    for (HWND h : Descendientes(v))
        if (IsWindowVisible(h)) EXPECT_TRUE(Dentro(EnPantalla(h), ventana)) << Texto(h);

    GuardarCaptura(v, carpeta + "instalador_" + std::to_string(dpi) + ".bmp");
}

// Runs the in-process form's messages for the given milliseconds, so that it is shown and laid out
// before it is measured.
void Bombear(int ms) {
    const DWORD fin = GetTickCount() + static_cast<DWORD>(ms);
    while (GetTickCount() < fin) {
        forms::Application().ProcessMessages();
        Sleep(10);
    }
}

// How wide the caption is in this font.
int AnchoTexto(HFONT fuente, const std::string& texto) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ antes = SelectObject(dc, fuente);
    const std::wstring w = text::Wide(texto);
    SIZE s{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &s);
    SelectObject(dc, antes);
    ReleaseDC(nullptr, dc);
    return s.cx;
}

TEST(Dpi, TextosDeLasPaginasSinRecortar) {
    const int dpi = DpiPrueba();
    forms::TForm form("Prueba", 586, 481, "Conta Kavo");
    EXPECT_EQ(form.Dpi(), dpi);
    auto* host = form.Crear<forms::TPanel>("PanelFrame", forms::Limites{233, 178, 340, 245}, RGB(20, 60, 120));
    host->Crear<TFFrameProgramaConta>();
    host->Crear<TFFrameInstalar>();
    host->Crear<TFFramepsql>();
    form.Show();
    form.SetAlphaBlendValue(255);
    Bombear(200);
    for (HWND h : Descendientes(form.Handle())) {
        forms::TControl* c = forms::TControl::Desde(h);
        if (!c || c->Caption().empty() || dynamic_cast<forms::TContenedor*>(c)) continue;
        const forms::Fuente f = c->FuenteActual();
        // Builds a Segoe UI font of the control's design height and weight, so cabeA96 says
        // whether the caption fits the control's unscaled width.
        const HFONT a96 = CreateFontW(-f.alto, 0, 0, 0, f.negrita ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
        const bool cabeA96 = AnchoTexto(a96, c->Caption()) <= c->Disposicion().ancho;
        DeleteObject(a96);
        TEXTMETRICW tm{};
        HDC dc = GetDC(nullptr);
        HGDIOBJ antes = SelectObject(dc, c->FuenteHandle());
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, antes);
        ReleaseDC(nullptr, dc);
        // The font's cell height may exceed the control's height by at most 2 pixels.
        EXPECT_LE(tm.tmHeight, c->Posicion().alto + 2) << c->Nombre();
        // The width is checked only for captions that fit at 96 dpi, so a text that is already cut
        // at 96 dpi is not reported here.
        if (cabeA96) EXPECT_LE(AnchoTexto(c->FuenteHandle(), c->Caption()), c->Posicion().ancho) << c->Nombre();
    }
}

}  // namespace
