/*
 * Tests the file services against real files in fresh scratch folders. Contention comes from the
 * helper process, which holds a file open, sometimes only for a moment, or creates one late.
 * Mensaje turns a thrown Exception into its text so that the full messages can be compared,
 * including system error text, a CRLF and the path. ContarBombeos replaces the message-pump hook
 * to show that a long wait keeps pumping. Windows versions are passed in explicitly so that each
 * branch of the copy runs on any host.
 */
#include "Ficheros.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Entorno.h"
#include "Exception.h"
#include "Plataforma.h"
#include "ProcessMessages.h"
#include "TextCodec.h"
#include "Win32Error.h"

namespace {

using prueba::CarpetaPrueba;
using prueba::EscribirFichero;
using prueba::Existe;
using prueba::LeerFichero;

// The message ends with CRLF and the tests append the path. The same text is expected for a held
// file and for a read-only one.
const std::string kEnUso =
    "No se puede eliminar el archivo: Está siendo usado por otra persona o programa\r\n";
// Rename failures put this prefix before the system text, a CRLF and the target path.
const std::string kRenombrar = "No se puede cambiar el nombre del archivo: ";

// The message of the exception that `accion` throws ("" when none).
template <typename F>
std::string Mensaje(F accion) {
    // Only Exception is caught, so any other exception escapes and fails the test. A call that
    // returns normally yields "", which never equals an expected message.
    try {
        accion();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

void SoloLectura(const std::string& ruta) {
    // Replaces all attributes with read-only. CarpetaPrueba's destructor resets them so the folder
    // can be removed.
    SetFileAttributesW(text::Wide(ruta).c_str(), FILE_ATTRIBUTE_READONLY);
}

// Counts the calls of the message pump made while a service waits.
int g_bombeos = 0;
struct ContarBombeos {
    // Resets the counter and keeps the previous hook so it can be restored.
    ContarBombeos() { g_bombeos = 0, anterior = ui::SetProcessMessagesHook([] { ++g_bombeos; }); }
    // Restores the previous hook so that counting does not leak into later tests.
    ~ContarBombeos() { ui::SetProcessMessagesHook(anterior); }
    ui::IdleHook anterior;
};

// A file another program holds for a moment, as a scanner holds one just
// written, is waited for: each operation ends done once it is let go.
TEST(RetencionBreve, EachOperationWaitsForAFileHeldAMoment) {
    // The operation receives the held file and a second file; queda is the content the held file
    // should have afterwards.
    struct Caso {
        const char* nombre;
        std::function<bool(const std::string& retenido, const std::string& otro)> operacion;
        const char* queda;  // the held file's content afterwards; nullptr: gone
    };
    // "copiar encima" copies otro over the held file, so the file ends with "otro". "abrir para
    // escribir" succeeds when FicheroEnUso reports free, and it leaves the content untouched.
    const Caso casos[] = {
        {"borrar", [](const std::string& r, const std::string&) { return BorrarFichero(r, true); }, nullptr},
        {"renombrar", [](const std::string& r, const std::string& o) { return RenombrarFichero(r, o + ".nuevo", true); },
         nullptr},
        {"copiar encima", [](const std::string& r, const std::string& o) { return CopiarFichero(o, r, false, true); },
         "otro"},
        {"abrir para escribir", [](const std::string& r, const std::string&) { return !FicheroEnUso(r); }, "retenido"},
    };
    // Each case gets its own folder and helper, so one case's hold cannot affect the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        CarpetaPrueba dir;
        const std::string retenido = dir / "nuevo.bpl", otro = dir / "otro.bpl";
        EscribirFichero(retenido, "retenido");
        EscribirFichero(otro, "otro");
        // The helper releases the file 1500 ms after it has started holding it.
        prueba::FicheroRetenido escaner(retenido, 1500);
        const ULONGLONG inicio = GetTickCount64();
        EXPECT_TRUE(c.operacion(retenido, otro));
        // A result that arrived in under 500 ms would mean the operation never waited. The bound
        // stays below the 1500 ms hold.
        EXPECT_GE(GetTickCount64() - inicio, 500u) << "done while the file was held";
        if (c.queda) EXPECT_EQ(LeerFichero(retenido), c.queda);
        else EXPECT_FALSE(Existe(retenido));
    }
}

// A file held past the wait is in use (a sharing violation), not a rights
// problem; the wait is bounded.
TEST(RetencionBreve, AFileStillHeldIsInUse) {
    CarpetaPrueba dir;
    const std::string retenido = dir / "nuevo.bpl";
    EscribirFichero(retenido, "x");
    // With no duration, the file stays held until escaner's helper is killed at the end of the
    // test.
    prueba::FicheroRetenido escaner(retenido);
    const ULONGLONG inicio = GetTickCount64();
    EXPECT_EQ(AccesoExclusivo(retenido), reintento::AccesoFichero::EnUso);
    // The wait must give up within kPlazoMs plus 2000 ms of slack.
    EXPECT_LT(GetTickCount64() - inicio, reintento::kPlazoMs + 2000u);
}

// The last argument chooses between throwing and returning false on failure.
TEST(BorrarFichero, DeletesOrSaysWhy) {
    CarpetaPrueba dir;
    const std::string libre = dir / "libre.txt", usado = dir / "usado.txt",
                      soloLectura = dir / "solo.txt", falta = dir / "falta.txt";
    for (const auto& f : {libre, usado, soloLectura}) EscribirFichero(f, "x");
    SoloLectura(soloLectura);

    EXPECT_TRUE(BorrarFichero(libre, true));
    EXPECT_FALSE(Existe(libre));

    prueba::FicheroRetenido retenido(usado);
    // With the flag off, the failure is only a false result and nothing is thrown.
    EXPECT_FALSE(BorrarFichero(usado, false));
    EXPECT_EQ(Mensaje([&] { BorrarFichero(usado, true); }), kEnUso + usado);
    EXPECT_TRUE(Existe(usado));

    // A read-only file is reported with the same in-use message.
    EXPECT_EQ(Mensaje([&] { BorrarFichero(soloLectura, true); }), kEnUso + soloLectura);
    EXPECT_TRUE(Existe(soloLectura));

    // A missing file and a missing folder give different system texts: file not found versus path
    // not found.
    EXPECT_FALSE(BorrarFichero(falta, false));
    EXPECT_EQ(Mensaje([&] { BorrarFichero(falta, true); }),
              win::SysErrorMessage(ERROR_FILE_NOT_FOUND) + "\r\n" + falta);
    EXPECT_EQ(Mensaje([&] { BorrarFichero(dir / "no hay\\f.txt", true); }),
              win::SysErrorMessage(ERROR_PATH_NOT_FOUND) + "\r\n" + dir / "no hay\\f.txt");
}

TEST(RenombrarFichero, WaitsForASourceThatAppearsLate) {
    CarpetaPrueba dir;
    const std::string origen = dir / "tarde.txt", destino = dir / "nuevo.txt";
    ContarBombeos bombeos;
    // The helper creates the source, containing "tarde", after about 2000 ms.
    prueba::Ayudante creador("crear " + prueba::Comillas(origen) + " 2000");
    const ULONGLONG inicio = GetTickCount64();
    EXPECT_TRUE(RenombrarFichero(origen, destino, true));
    // The rename must have waited for the file rather than failed at once.
    EXPECT_GE(GetTickCount64() - inicio, 1500u);
    EXPECT_EQ(LeerFichero(destino), "tarde");
    EXPECT_FALSE(Existe(origen));
    EXPECT_GT(g_bombeos, 50) << "the window must stay alive while waiting";
}

// The source never appears, so the full wait runs out. It takes at least 14 s and more than 1000
// pump calls, and the message names the destination.
TEST(RenombrarFichero, GivesUpOnASourceThatNeverAppears) {
    CarpetaPrueba dir;
    const std::string destino = dir / "nuevo.txt";
    ContarBombeos bombeos;
    const ULONGLONG inicio = GetTickCount64();
    EXPECT_EQ(Mensaje([&] { RenombrarFichero(dir / "nunca.txt", destino, true); }),
              kRenombrar + win::SysErrorMessage(ERROR_FILE_NOT_FOUND) + "\r\n" + destino);
    EXPECT_GE(GetTickCount64() - inicio, 14000u);
    EXPECT_GT(g_bombeos, 1000);
}

TEST(RenombrarFichero, RefusesAnExistingTargetAndAllowsACaseChange) {
    CarpetaPrueba dir;
    const std::string a = dir / "a.txt", b = dir / "b.txt";
    EscribirFichero(a, "A");
    EscribirFichero(b, "B");
    // An existing target is refused, and b keeps "B" in both the silent and the throwing call.
    EXPECT_FALSE(RenombrarFichero(a, b, false));
    EXPECT_EQ(Mensaje([&] { RenombrarFichero(a, b, true); }),
              kRenombrar + win::SysErrorMessage(ERROR_ALREADY_EXISTS) + "\r\n" + b);
    EXPECT_EQ(LeerFichero(b), "B");

    // The old name still "exists" after a change of case only: no false alarm.
    EXPECT_TRUE(RenombrarFichero(a, dir / "A.TXT", true));
}

TEST(CopiarFichero, FailIfExistsDecidesOverAnExistingTarget) {
    CarpetaPrueba dir;
    const std::string origen = dir / "origen.txt", destino = dir / "destino.txt";
    EscribirFichero(origen, "nuevo");
    // Each row gives: target present, fail-if-exists flag, expected result, expected target
    // content.
    const struct {
        bool existe, fallarSiExiste, resultado;
        const char* contenido;
    } casos[] = {
        {false, true, true, "nuevo"},
        {true, true, false, "viejo"},
        {true, false, true, "nuevo"},
    };
    for (const auto& c : casos) {
        // Clears the target between rows; on the first row there is nothing to delete.
        DeleteFileW(text::Wide(destino).c_str());
        if (c.existe) EscribirFichero(destino, "viejo");
        EXPECT_EQ(CopiarFichero(origen, destino, c.fallarSiExiste, false), c.resultado);
        EXPECT_EQ(LeerFichero(destino), c.contenido);
    }
}

TEST(CopiarFichero, BehavesByWindowsVersion) {
    CarpetaPrueba dir;
    const std::string destino = dir / "destino.txt", falta = dir / "falta.txt";
    // Each version is built explicitly so that its branch runs regardless of the host.
    const servicios::VersionWindows xp{true, 5, 1}, vista{true, 6, 0}, siete{true, 6, 1};
    // The not-found message names the destination, not the missing source.
    const std::string textoFalta = win::SysErrorMessage(ERROR_FILE_NOT_FOUND) + "\r\n" + destino;

    // On Vista, without the raise flag, the missing source gives false and nothing is thrown.
    EXPECT_FALSE(servicios::CopiarFicheroEn(vista, falta, destino, false, false));
    EXPECT_EQ(Mensaje([&] { servicios::CopiarFicheroEn(xp, falta, destino, false, true); }), textoFalta);
    // The raise flag is honoured on every version.
    EXPECT_EQ(Mensaje([&] { servicios::CopiarFicheroEn(vista, falta, destino, false, true); }), textoFalta);

    // Windows 7 waits for a source that appears late.
    const std::string tarde = dir / "tarde.txt";
    // The source appears after about 1000 ms, and the Windows 7 path must wait for it.
    prueba::Ayudante creador("crear " + prueba::Comillas(tarde) + " 1000");
    EXPECT_TRUE(servicios::CopiarFicheroEn(siete, tarde, destino, false, true));
    EXPECT_EQ(LeerFichero(destino), "tarde");
}

TEST(CopiarDirectorio, CopiesFilesAndCreatesTheTarget) {
    CarpetaPrueba dir;
    CreateDirectoryW(text::Wide(dir / "o").c_str(), nullptr);
    CreateDirectoryW(text::Wide(dir / "o\\sub").c_str(), nullptr);
    EscribirFichero(dir / "o\\uno.txt", "1");
    EscribirFichero(dir / "o\\dos.exe", "2");
    EscribirFichero(dir / "o\\sub\\tres.txt", "3");

    // Both paths end in a backslash. The target and its missing parents, including a non-ASCII
    // one, are created, and the subfolder is copied because the last argument is true.
    EXPECT_TRUE(CopiarDirectorio(dir / "o\\", dir / "d\\más\\abajo\\", true));
    EXPECT_EQ(LeerFichero(dir / "d\\más\\abajo\\uno.txt"), "1");
    EXPECT_EQ(LeerFichero(dir / "d\\más\\abajo\\dos.exe"), "2");
    EXPECT_EQ(LeerFichero(dir / "d\\más\\abajo\\sub\\tres.txt"), "3");

    // Without subfolders: the files directly in it, whatever order the
    // subfolder comes in.
    EXPECT_TRUE(CopiarDirectorio(dir / "o", dir / "plano", false));
    EXPECT_EQ(LeerFichero(dir / "plano\\uno.txt"), "1");
    EXPECT_EQ(LeerFichero(dir / "plano\\dos.exe"), "2");
    EXPECT_FALSE(Existe(dir / "plano\\sub"));
}

// b.exe is held open, so its copy fails and the result is false, but the three other files are
// still overwritten.
TEST(CopiarDirectorio, AFailedFileDoesNotStopTheOthers) {
    // A backup being restored: one file in use must not leave the rest behind.
    CarpetaPrueba dir;
    CreateDirectoryW(text::Wide(dir / "copia").c_str(), nullptr);
    CreateDirectoryW(text::Wide(dir / "programa").c_str(), nullptr);
    for (const char* n : {"a.dll", "b.exe", "c.bpl", "d.dll"}) {
        EscribirFichero(dir / "copia\\" + n, "copia");
        EscribirFichero(dir / "programa\\" + n, "roto");
    }
    prueba::FicheroRetenido retenido(dir / "programa\\b.exe");

    EXPECT_FALSE(CopiarDirectorio(dir / "copia", dir / "programa", false));
    EXPECT_EQ(LeerFichero(dir / "programa\\a.dll"), "copia");
    EXPECT_EQ(LeerFichero(dir / "programa\\c.bpl"), "copia");
    EXPECT_EQ(LeerFichero(dir / "programa\\d.dll"), "copia");
}

// Covers a read-only file and a hidden read-only file under a subfolder, with a trailing backslash
// on the root.
TEST(BorrarDirectorio, RemovesReadOnlyAndHiddenFilesAndTheFolder) {
    CarpetaPrueba dir;
    const std::string raiz = dir / "árbol";
    CreateDirectoryW(text::Wide(raiz).c_str(), nullptr);
    CreateDirectoryW(text::Wide(raiz + "\\sub").c_str(), nullptr);
    EscribirFichero(raiz + "\\normal.txt", "n");
    EscribirFichero(raiz + "\\sub\\solo.txt", "s");
    EscribirFichero(raiz + "\\sub\\oculto.txt", "o");
    SoloLectura(raiz + "\\sub\\solo.txt");
    SetFileAttributesW(text::Wide(raiz + "\\sub\\oculto.txt").c_str(),
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(BorrarDirectorio(raiz + "\\", true));
    EXPECT_FALSE(Existe(raiz));
    EXPECT_TRUE(BorrarDirectorio(raiz, true)) << "a folder already gone is no failure";
}

// The second argument decides whether subfolders are removed.
TEST(BorrarDirectorio, StopsAtAFileInUseOrAnUnaskedSubfolder) {
    CarpetaPrueba dir;
    const std::string raiz = dir / "árbol";
    CreateDirectoryW(text::Wide(raiz).c_str(), nullptr);
    EscribirFichero(raiz + "\\usado.txt", "u");
    {
        prueba::FicheroRetenido retenido(raiz + "\\usado.txt");
        // A held file stops the removal, and the file itself survives.
        EXPECT_FALSE(BorrarDirectorio(raiz, true));
        EXPECT_TRUE(Existe(raiz + "\\usado.txt"));
    }
    // Deletes the marker the helper left beside the held file, so only usado.txt and the new
    // subfolder remain.
    DeleteFileW(text::Wide(raiz + "\\usado.txt.retenido").c_str());

    CreateDirectoryW(text::Wide(raiz + "\\sub").c_str(), nullptr);
    // Without subfolders allowed, the call returns false and sub is kept.
    EXPECT_FALSE(BorrarDirectorio(raiz, false));
    EXPECT_TRUE(Existe(raiz + "\\sub"));
}

TEST(BorrarDirectorio, RemovesALinkButNotWhatItPointsTo) {
    CarpetaPrueba dir;
    const std::string fuera = dir / "fuera", raiz = dir / "árbol";
    CreateDirectoryW(text::Wide(fuera).c_str(), nullptr);
    CreateDirectoryW(text::Wide(raiz).c_str(), nullptr);
    EscribirFichero(fuera + "\\valioso.txt", "v");
    // Creating a folder link can need a privilege or developer mode, so the test is skipped when
    // it fails.
    if (!CreateSymbolicLinkW(text::Wide(raiz + "\\enlace").c_str(), text::Wide(fuera).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "this system makes no folder links";

    // Removing the tree removes the link itself; the file behind it must survive.
    EXPECT_TRUE(BorrarDirectorio(raiz, true));
    EXPECT_FALSE(Existe(raiz));
    EXPECT_EQ(LeerFichero(fuera + "\\valioso.txt"), "v");
}

// By this table, a read-only file and a missing file both count as in use, but only the first
// counts as read-only.
TEST(FicheroEnUsoYSoloLectura, TellTheStateOfAFile) {
    CarpetaPrueba dir;
    const std::string normal = dir / "normal.txt", solo = dir / "solo.txt", usado = dir / "usado.txt";
    for (const auto& f : {normal, solo, usado}) EscribirFichero(f, "x");
    SoloLectura(solo);
    prueba::FicheroRetenido retenido(usado);
    const struct {
        std::string ruta;
        bool enUso, soloLectura;
    } casos[] = {
        {normal, false, false},
        {solo, true, true},
        {usado, true, false},
        {dir / "falta.txt", true, false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(FicheroEnUso(c.ruta), c.enUso) << c.ruta;
        EXPECT_EQ(FicheroSoloLectura(c.ruta), c.soloLectura) << c.ruta;
    }
}

// The archives' dates are local day counts: a file given a local time reads
// back as exactly that second, so "not older than the entry" can compare.
TEST(FechaModificacion, LocalDayCountToTheSecond) {
    CarpetaPrueba dir;
    const std::string f = dir / "fecha.txt";
    EscribirFichero(f, "x");
    SYSTEMTIME st{2026, 12, 4, 10, 9, 30, 15, 0};  // Thursday 10 Dec 2026 09:30:15, local
    FILETIME local, utc;
    // The local time is converted to a FILETIME and then to UTC, because the file system stores
    // UTC. FechaModificacion must convert it back to local to read the same second.
    ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    {
        // The file is opened with write-attributes access only, which is all SetFileTime needs for
        // the last-write time.
        HANDLE h = CreateFileW(text::Wide(f).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &utc);
        CloseHandle(h);
    }
    double dias = 0;
    ASSERT_TRUE(FechaModificacion(f, dias));
    // 10 Dec 2026 is day 46366 after 30 Dec 1899.
    EXPECT_EQ(std::llround(dias * 86400.0), 46366LL * 86400 + 9 * 3600 + 30 * 60 + 15);
    // A missing file returns false.
    EXPECT_FALSE(FechaModificacion(dir / "falta.txt", dias));
}

}  // namespace
