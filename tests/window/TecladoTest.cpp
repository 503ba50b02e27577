// The installer window driven by the keyboard alone, as Actualizador.exe
// runs: the first focus in the folder, Tab through the page and the buttons,
// Alt with a control's access key, Escape and "Salir" through the one exit
// question, and Enter in the folder starting the run.
#include <gtest/gtest.h>

#include "Automatizacion.h"

using namespace prueba;

namespace {

// Answers the exit question with "Cancelar": the window stays.
void SigueTrasLaPregunta(HWND v, DWORD pid, const char* como) {
    auto d = EsperarDialogo(pid);
    ASSERT_TRUE(d.has_value()) << como;
    EXPECT_EQ(d->texto, "Confirma Salida del Instalador") << como;
    Responder(*d, "Cancelar");
    EXPECT_TRUE(Esperar([&] { return !IsWindow(d->h); })) << como;
    EXPECT_TRUE(IsWindow(v)) << como;
}

TEST(Teclado, FocoTabAltEscapeEIntro) {
    // Local mode with its archive beside it: the start-up asks no server.
    const std::string carpeta = CarpetaNueva("teclado");
    ConstruirInstalador(RutaWindows(KV_ACTUALIZADOR_EXE), carpeta + "INSTALAR.EXE", DatosLanzamiento(2026, 11, 20, 4711, 10, 5, 0));
    EscribirFichero(carpeta + "INSTALAR.INI", "[PATH]\r\nLOCAL=1\r\nFICHERO=QTR.KAV\r\n");
    EscribirFichero(carpeta + "QTR.KAV", "x");
    Proceso p(carpeta + "INSTALAR.EXE", {}, carpeta);
    const HWND v = EsperarVentana(p.Id(), L"KvFormulario");
    ASSERT_NE(v, nullptr);
    const HWND edit = Control(v, "eDirPrograma");
    ASSERT_TRUE(Esperar([&] { return Foco(v) == edit; })) << "the folder has the first focus";

    // The hidden check box is no stop; after the last stop, the first again.
    for (const char* nombre : {"bDirPrograma", "bInstalar", "bCancelar", "eDirPrograma"}) {
        PulsarTeclaEnFoco(v, VK_TAB);
        EXPECT_TRUE(Esperar([&] { return Foco(v) == Control(v, nombre); })) << nombre;
    }

    // Alt+S presses "Salir" (which takes the focus, as a click would);
    // Escape, and Enter on the focused "Salir", ask the same question; the
    // focus comes back where it was.
    const HWND salir = Control(v, "bCancelar");
    PulsarAlt(v, 'S');
    SigueTrasLaPregunta(v, p.Id(), "Alt+S");
    EXPECT_TRUE(Esperar([&] { return Foco(v) == salir; }));
    PulsarTeclaEnFoco(v, VK_ESCAPE);
    SigueTrasLaPregunta(v, p.Id(), "Escape");
    ASSERT_TRUE(Esperar([&] { return Foco(v) == salir; }));
    PulsarTeclaEnFoco(v, VK_RETURN);
    SigueTrasLaPregunta(v, p.Id(), "Enter on Salir");

    // Alt+D takes the folder back, its text selected for typing over.
    PulsarAlt(v, 'D');
    ASSERT_TRUE(Esperar([&] { return Foco(v) == edit; }));
    DWORD inicio = 0, fin = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&inicio), reinterpret_cast<LPARAM>(&fin));
    EXPECT_EQ(inicio, 0u);
    EXPECT_EQ(fin, Texto(edit).size());

    // Enter in the folder is the install button: the run shows that folder
    // (and then refuses the unsigned archive, which does not matter here).
    const std::string destino = carpeta + "Kavo";
    Escribir(edit, destino);
    PulsarTeclaEnFoco(v, VK_RETURN);
    EXPECT_TRUE(Esperar([&] { return TextoDe(v, "eDirInstalar") == destino; }));
}

}  // namespace
