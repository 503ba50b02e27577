// The window toolkit in-process: the application's error display, timers,
// key preview, the close query, the hyperlink label, the modal dialog and
// high contrast.
#include <gtest/gtest.h>

#include <algorithm>

#include "Application.h"
#include "Automatizacion.h"
#include "DialogSeam.h"
#include "Exception.h"
#include "Form.h"
#include "FormModal.h"
#include "Mensajes.h"
#include "OvcURL.h"
#include "Timer.h"

using namespace forms;

namespace {

// Pumps the application's message queue for about ms milliseconds, resting 5 ms between passes, so
// that timers, posted keys, hover checks and repaints get handled on this thread before the test
// looks at the result.
void Bombear(int ms) {
    DWORD fin = GetTickCount() + static_cast<DWORD>(ms);
    while (GetTickCount() < fin) {
        Application().ProcessMessages();
        Sleep(5);
    }
}

TEST(Aplicacion, ErroresDeLosManejadores) {
    std::vector<ui::DialogRequest> vistos;
    // While guion is in scope, each dialog request reaches this lambda, which records it and
    // answers with 1 instead of showing a window.
    ui::ScopedDialogScript guion([&](const ui::DialogRequest& r) {
        vistos.push_back(r);
        return ui::DialogAnswer{1, ""};
    });
    Application().SetTitle("Instalación Contabilidad Kavo");
    Application().Proteger([] { Abort(); });
    EXPECT_TRUE(vistos.empty()) << "the silent stop shows nothing";
    Application().Proteger([] { throw Exception("No se pudo Crear el Fichero KAVO.KAVO"); });
    // A thrown value that is not an Exception still reaches the display, with some non-empty text;
    // Abort, by contrast, adds no request at all.
    Application().Proteger([] { throw 7; });
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].kind, "ErrorAplicacion");
    EXPECT_EQ(vistos[0].caption, "Instalación Contabilidad Kavo");
    EXPECT_EQ(vistos[0].text, "No se pudo Crear el Fichero KAVO.KAVO");
    EXPECT_EQ(vistos[0].buttons, std::vector<std::string>{"Vale"});
    EXPECT_FALSE(vistos[1].text.empty());
}

// The third tick disables the 20 ms timer, so a count of exactly 3 after 400 ms of pumping shows
// that no tick arrives once SetEnabled(false) has run.
TEST(Temporizador, TicsMientrasEstaActivo) {
    TTimer t(20);
    int tics = 0;
    t.OnTimer = [&] {
        if (++tics == 3) t.SetEnabled(false);
    };
    t.SetEnabled(true);
    Bombear(400);
    EXPECT_EQ(tics, 3);
    EXPECT_FALSE(t.Enabled());
    // An error in a tick goes to the error display; the timer goes on.
    std::vector<std::string> errores;
    ui::ScopedDialogScript guion([&](const ui::DialogRequest& r) {
        errores.push_back(r.text);
        return ui::DialogAnswer{1, ""};
    });
    // Ticks 4 and 5 both throw. Two "tic" messages and a count of 5 show that the throw in tick 4
    // did not stop the timer, and that the disable in tick 5 holds even though the handler throws
    // right after it.
    t.OnTimer = [&] {
        if (++tics == 5) t.SetEnabled(false);
        throw Exception("tic");
    };
    t.SetEnabled(true);
    Bombear(400);
    EXPECT_EQ(tics, 5);
    EXPECT_EQ(errores, (std::vector<std::string>{"tic", "tic"}));
}

TEST(Formulario, VistaPreviaDeTeclasYCierre) {
    TForm form("Prueba", 200, 100, "Prueba");
    TEdit* edit = form.Crear<TEdit>("e", Limites{10, 10, 100, 21}, "");
    std::vector<WORD> teclasForm, teclasEdit;
    form.OnKeyDown = [&](WORD& t) {
        teclasForm.push_back(t);
        // Setting the key to 0 in the form's preview is what keeps it from the edit: Escape
        // reaches teclasForm but never teclasEdit.
        if (t == VK_ESCAPE) t = 0;
    };
    edit->OnKeyDown = [&](WORD& t) { teclasEdit.push_back(t); };
    bool permitir = false;
    int preguntas = 0;
    form.OnCloseQuery = [&](bool& puede) {
        ++preguntas;
        puede = permitir;
    };
    form.Show();
    form.SetAlphaBlendValue(255);
    // The keys are posted to the edit rather than sent, so they pass through the queue that
    // Bombear pumps, where the form sees them first.
    PostMessageW(edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(edit->Handle(), WM_KEYDOWN, 'A', 1);
    Bombear(100);
    EXPECT_EQ(teclasForm, (std::vector<WORD>{VK_ESCAPE, 'A'}));
    EXPECT_EQ(teclasEdit, std::vector<WORD>{'A'}) << "the form swallowed Escape";

    // With permitir false, the close query runs once and the window survives. With true, the
    // second Close runs the query again and destroys the window.
    form.Close();
    Bombear(100);
    EXPECT_EQ(preguntas, 1);
    EXPECT_TRUE(IsWindow(form.Handle()));
    permitir = true;
    form.Close();
    Bombear(100);
    EXPECT_EQ(preguntas, 2);
    EXPECT_FALSE(IsWindow(form.Handle()));
}

TEST(Enlace, ColorBajoElPunteroCursorYClic) {
    TForm form("Prueba", 400, 100, "Prueba");
    TOvcURL* e = form.Crear<TOvcURL>("e", Limites{10, 10, 380, 16}, "http://www.kavo.es/");
    form.Show();
    form.SetAlphaBlendValue(255);
    int clics = 0;
    e->OnClick = [&] { ++clics; };
    EXPECT_EQ(e->ColorTexto(), TOvcURL::kColorEnlace);
    EXPECT_TRUE(e->FuenteActual().subrayada);
    RECT r;
    GetWindowRect(e->Handle(), &r);
    // A point 20 px in from the label's left edge, at mid height, which lies on the link's text.
    const POINT dentro{r.left + 20, (r.top + r.bottom) / 2};
    // Only the text reacts, not the rest of the label.
    SetCursorPos(r.right - 5, dentro.y);
    // A point 5 px from the right end is inside the 380 px label but past the text, so hovering
    // there must not count as being over the link.
    Bombear(300);
    EXPECT_FALSE(e->PunteroEncima());
    EXPECT_EQ(e->ColorTexto(), TOvcURL::kColorEnlace);

    // Over it: light orange; away: the colour it had before, whichever.
    for (COLORREF antes : {TOvcURL::kColorEnlace, RGB(0, 128, 0)}) {
        // Two starting colours, one of them non-default, show that leaving the link restores
        // whatever colour was set before the hover, not always kColorEnlace.
        e->SetColorTexto(antes);
        SetCursorPos(dentro.x, dentro.y);
        Bombear(300);
        EXPECT_TRUE(e->PunteroEncima());
        EXPECT_EQ(e->ColorTexto(), TOvcURL::kColorEncima);
        SetCursorPos(0, 0);
        Bombear(300);
        EXPECT_FALSE(e->PunteroEncima());
        EXPECT_EQ(e->ColorTexto(), antes);
    }

    SetCursorPos(dentro.x, dentro.y);
    // A non-zero result from WM_SETCURSOR means the label set the cursor itself, here to the
    // system hand.
    EXPECT_TRUE(SendMessageW(e->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(e->Handle()), HTCLIENT));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

    // Client coordinates: (5,5) is on the text, while (370,5) is still inside the label but away
    // from the link.
    const LPARAM centro = MAKELPARAM(5, 5), fuera = MAKELPARAM(370, 5);
    SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, centro);
    SendMessageW(e->Handle(), WM_LBUTTONUP, 0, centro);
    EXPECT_EQ(clics, 1);
    // Released away from the link: no click.
    SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, centro);
    // A press on the link with the release away from it leaves clics at 1, so a click needs both
    // the press and the release on the link.
    SendMessageW(e->Handle(), WM_LBUTTONUP, 0, fuera);
    EXPECT_EQ(clics, 1);
}

// The modal dialog: its owner is disabled while it runs and enabled again
// after; the close box answers mrCancel, a set result ends it with that.
TEST(DialogoModal, ResultadoYPropietario) {
    TForm principal("Principal", 300, 200, "Principal");
    principal.Show();
    // Both ways of ending the dialog are covered: the close box gives mrCancel, and a set result
    // ends the dialog with that result.
    for (bool cajaDeCierre : {true, false}) {
        TFormModal d(principal.Handle(), "D", 200, 100, "Dialogo");
        EXPECT_EQ(GetWindow(d.Handle(), GW_OWNER), principal.Handle());
        // The size given to the constructor is the client area, not the outer window size.
        SIZE cliente = d.AreaCliente();
        EXPECT_EQ(cliente.cx, 200);
        EXPECT_EQ(cliente.cy, 100);
        bool propietarioActivo = true;
        // The timer fires inside ShowModal's own message loop. That is the only point where the
        // owner can be checked while still disabled, and from there the dialog is ended.
        TTimer t(50);
        t.OnTimer = [&] {
            t.SetEnabled(false);
            propietarioActivo = IsWindowEnabled(principal.Handle());
            if (cajaDeCierre)
                SendMessageW(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                d.SetModalResult(mrOk);
        };
        t.SetEnabled(true);
        EXPECT_EQ(d.ShowModal(), cajaDeCierre ? mrCancel : mrOk);
        EXPECT_FALSE(propietarioActivo);
        EXPECT_TRUE(IsWindowEnabled(principal.Handle()));
        // After ShowModal the dialog is hidden but its window still exists, so it can still be
        // resized.
        EXPECT_FALSE(IsWindowVisible(d.Handle()));
        d.SetAlto(300);
        EXPECT_EQ(d.Alto(), 300);
    }
}

// High contrast: the window colour behind, the window text colour for the
// text, nothing of the layout's colours; back to them when it ends.
TEST(ContrasteAlto, ColoresDelSistema) {
    const COLORREF azul = RGB(20, 60, 120), blanco = RGB(255, 255, 255);
    TForm form("Prueba", 300, 100, "Prueba");
    TPanel* fondo = form.Crear<TPanel>("fondo", Limites{0, 0, 300, 100}, azul);
    TLabel* etiqueta = fondo->Crear<TLabel>("etiqueta", Limites{10, 10, 280, 40}, "IIIII MMMMM", Fuente{24, true, blanco},
                                            TLabel::Alineacion::Izquierda, true);
    form.Show();
    form.SetAlphaBlendValue(255);
    struct Caso {
        bool contraste;
        COLORREF fondo, texto;
    };
    // The high-contrast case expects the system window and window-text colours. The normal case
    // expects the layout's blue panel and white text.
    const Caso casos[] = {{true, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)}, {false, azul, blanco}};
    for (const Caso& c : casos) {
        FijarContrasteAlto(c.contraste);
        // The colour change is sent by hand so the form repaints with the new scheme before its
        // pixels are counted.
        SendMessageW(form.Handle(), WM_SYSCOLORCHANGE, 0, 0);
        Bombear(300);
        EXPECT_NE(c.fondo, c.texto);
        EXPECT_GT(prueba::PixelesDeColor(etiqueta->Handle(), c.fondo), 0) << c.contraste;
        EXPECT_GT(prueba::PixelesDeColor(etiqueta->Handle(), c.texto), 0) << c.contraste;
        // The colour that must be absent belongs to the other scheme: the layout's blue under high
        // contrast, and the system text colour without it.
        const COLORREF ajeno = c.contraste ? azul : GetSysColor(COLOR_WINDOWTEXT);
        EXPECT_EQ(prueba::PixelesDeColor(etiqueta->Handle(), ajeno), 0) << c.contraste;
    }
    FijarContrasteAlto(std::nullopt);
}

// A label's new text is announced to screen readers as its name changing.
std::vector<HWND> g_nombresCambiados;

// Records each window whose client object announces a name change.
void CALLBACK AlCambiarNombre(HWINEVENTHOOK, DWORD, HWND h, LONG objeto, LONG, DWORD, DWORD) {
    if (objeto == OBJID_CLIENT) g_nombresCambiados.push_back(h);
}

TEST(Lectores, EtiquetaAnunciaSuTexto) {
    TForm form("Prueba", 300, 100, "Prueba");
    TLabel* fichero = form.Crear<TLabel>("stText", Limites{10, 10, 280, 17}, "");
    // The out-of-context hook, limited to this process, delivers its events through this thread's
    // message queue, which is why Bombear runs before the hook is removed.
    HWINEVENTHOOK gancho = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                           &AlCambiarNombre, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(gancho, nullptr);
    fichero->SetCaption("C:\\Kavo\\Conta\\Programa\\CONTA.EXE");
    Bombear(200);
    UnhookWinEvent(gancho);
    EXPECT_NE(std::find(g_nombresCambiados.begin(), g_nombresCambiados.end(), fichero->Handle()),
              g_nombresCambiados.end());
}

}  // namespace
