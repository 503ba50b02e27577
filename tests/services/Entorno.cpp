/*
 * Supplies the Windows service tests with scratch folders, whole-file reads and writes, fixture
 * paths and a second process. Paths travel as UTF-8 and pass through Camino before they reach
 * std::filesystem or Win32. FicheroRetenido starts Ayudante with a "retener" command and then
 * polls for the marker file the helper writes once it holds the target. Ayudante's destructor ends
 * the helper, which releases the file.
 */
#include "Entorno.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TextCodec.h"

namespace prueba {
namespace fs = std::filesystem;

namespace {

// Widens through text::Wide so that a narrow path is not read in the ANSI code page, which would
// corrupt non-ASCII names such as "año".
fs::path Camino(const std::string& utf8) { return fs::path(text::Wide(utf8)); }

// COM for the shell link tests, as the program initialises it at start.
class ComDelHilo : public testing::Environment {
    // The thread is initialised apartment-threaded, matching the program.
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};
// Registration during static initialisation lets gtest run SetUp before the first test; gtest
// takes ownership of the object.
const auto* const kCom = testing::AddGlobalTestEnvironment(new ComDelHilo);

}  // namespace

CarpetaPrueba::CarpetaPrueba() {
    // The counter plus the process id keep each folder distinct across tests in one run and across
    // runs that happen at the same time.
    static int numero = 0;
    wchar_t temporal[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temporal);
    ruta_ = text::Narrow(temporal) + "pruebas año " + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++numero);
    // Clears any leftovers under the same name before the folder is recreated.
    fs::remove_all(Camino(ruta_));
    fs::create_directories(Camino(ruta_));
}

CarpetaPrueba::~CarpetaPrueba() {
    // Tests leave read-only files behind on purpose.
    std::error_code error;
    // The error_code overloads keep the destructor from throwing. Attributes are reset first so
    // that remove_all can delete read-only files.
    for (const auto& e : fs::recursive_directory_iterator(Camino(ruta_), error))
        SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(Camino(ruta_), error);
}

void EscribirFichero(const std::string& ruta, const std::string& contenido) {
    std::ofstream(Camino(ruta), std::ios::binary) << contenido;
}

std::string LeerFichero(const std::string& ruta) {
    std::ifstream f(Camino(ruta), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Existe(const std::string& ruta) { return fs::exists(Camino(ruta)); }

void CrearCarpeta(const std::string& ruta) { fs::create_directories(Camino(ruta)); }

std::string Comillas(const std::string& texto) {
    std::string s(1, '"');
    s += texto;
    s += '"';
    return s;
}

std::string Fixture(const std::string& nombre) {
    wchar_t propio[MAX_PATH];
    GetModuleFileNameW(nullptr, propio, MAX_PATH);
    return text::Narrow(fs::path(propio).parent_path().wstring()) + "\\" + nombre;
}

Ayudante::Ayudante(const std::string& argumentos) {
    std::wstring linea = text::Wide(Comillas(Fixture("ayudante_servicios.exe")) + " " + argumentos);
    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command-line buffer, so it gets linea's mutable data.
    if (!CreateProcessW(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &pi))
        ADD_FAILURE() << "the helper did not start";
    CloseHandle(pi.hThread);
    proceso_.reset(pi.hProcess);
}

Ayudante::~Ayudante() {
    // Kills the helper only if it is still running, then waits up to 5 s so that its open files
    // are released before the folder is removed.
    if (proceso_ && WaitForSingleObject(proceso_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(proceso_.get(), 1);
        WaitForSingleObject(proceso_.get(), 5000);
    }
}

FicheroRetenido::FicheroRetenido(const std::string& ruta, int ms)
    : ayudante_("retener " + Comillas(ruta) + " " + Comillas(ruta + ".retenido") +
                (ms ? " " + std::to_string(ms) : std::string())) {
    // Polls every 10 ms, at most 1000 times (about 10 s), for the marker that signals the hold.
    for (int i = 0; i < 1000 && !Existe(ruta + ".retenido"); ++i) Sleep(10);
    EXPECT_TRUE(Existe(ruta + ".retenido")) << "the helper never held " << ruta;
}

}  // namespace prueba
