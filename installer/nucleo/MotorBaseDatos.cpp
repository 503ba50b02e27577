/*
 * Answers, from one table of engines with their own installer, where each installer lies, what it
 * is called and what its window is titled, and turns a tick of the installer watch into a step.
 * Paths are split into drive and server to tell whether the engine must be installed on the
 * computer that holds the program's share. The engine an installed program uses is read back from
 * its settings keys. Every lookup by kind goes through BuscarMotor, so a kind outside the table
 * yields empty text or nothing.
 */
#include "MotorBaseDatos.h"

#include <iterator>

#include "FormatoTexto.h"
#include "Rutas.h"

namespace {

struct Motor {
    const char* carpeta;
    const char* servidor;
    const char* cliente;
    const char* tituloServidor;
    const char* tituloCliente;
};

// Indexed by the engine kind; Btrieve 6 (2) needs no installer.
const Motor kMotores[] = {
    {"Externos\\PSQL12\\", "Install_PSQL_Workgroup_Engine.exe", "Install_PSQL_Client.exe",
     "Actian PSQL v12 Workgroup", "Actian PSQL v12 Client"},
    {"Externos\\Btrieve12\\", "Install_Btrieve.exe", "Install_Btrieve.exe", "Actian Btrieve 12",
     "Actian Btrieve 12"},
};

// Kinds 0 and 1 are the table's rows; Btrieve 6 (2) and any higher kind give null.
const Motor* BuscarMotor(uint8_t tipo) {
    return tipo < std::size(kMotores) ? &kMotores[tipo] : nullptr;
}

}  // namespace

std::string CarpetaMotor(uint8_t tipo) {
    const Motor* m = BuscarMotor(tipo);
    return m ? m->carpeta : "";
}

std::string InstaladorMotor(uint8_t tipo, bool servidor) {
    const Motor* m = BuscarMotor(tipo);
    return m ? (servidor ? m->servidor : m->cliente) : "";
}

std::string RutaInstaladorMotor(const std::string& rutaExtraccion, uint8_t tipo, bool servidor) {
    // For a kind without installer both parts are empty, so the result is only the extraction
    // folder with its final backslash.
    return ConBarraFinal(rutaExtraccion) + CarpetaMotor(tipo) + InstaladorMotor(tipo, servidor);
}

std::optional<std::string> TituloInstaladorMotor(uint8_t tipo, bool servidor) {
    const Motor* m = BuscarMotor(tipo);
    if (!m) return std::nullopt;
    return std::string(servidor ? m->tituloServidor : m->tituloCliente);
}

std::string UnidadDeRuta(const std::string& ruta) {
    // "C:\Kavo" gives "C:"; "\\SRV01\datos\Kavo" gives "\\SRV01\datos"; "\\SRV01\datos" has no
    // backslash after the share, so substr up to npos returns it whole.
    if (ruta.size() >= 2 && ruta[1] == ':') return ruta.substr(0, 2);
    if (ruta.rfind("\\\\", 0) != 0) return {};
    // \\server\share: up to the backslash after the share's name.
    size_t barraServidor = ruta.find('\\', 2);
    if (barraServidor == std::string::npos) return ruta;
    size_t barraRecurso = ruta.find('\\', barraServidor + 1);
    return ruta.substr(0, barraRecurso);
}

std::string ServidorDeRuta(const std::string& rutaUniversal) {
    std::string unidad = UnidadDeRuta(rutaUniversal);
    if (unidad.rfind("\\\\", 0) != 0) return {};
    // For "\\SRV01\datos" the backslash found from index 2 is at 7, giving substr(2, 5) = "SRV01";
    // with no such backslash npos minus 2 still takes the rest.
    return unidad.substr(2, unidad.find('\\', 2) - 2);
}

std::string ErrorServidorMotor(const std::string& rutaUniversal, const std::string& nombreEquipo,
                               const Mayusculador& mayusculas) {
    if (UnidadDeRuta(rutaUniversal).rfind("\\\\", 0) != 0) return {};
    std::string servidor = ServidorDeRuta(rutaUniversal);
    if (mayusculas(servidor) == mayusculas(nombreEquipo)) return {};
    return "El Motor de Base de Datos debe Instalarse en el Servidor: " + servidor;
}

PasoVigilancia VigilarInstalador(bool timerActivo, uint8_t tipo, bool servidor, bool esperando,
                                 VentanasSistema& ventanas) {
    // WM_TIMER messages already queued survive the timer's stop.
    if (!timerActivo) return PasoVigilancia::Nada;
    // A tick while the window is up but not yet awaited marks it seen; once awaited, only the
    // unchanged-system text in its second Static says the installer gave up.
    std::optional<std::string> titulo = TituloInstaladorMotor(tipo, servidor);
    if (!titulo) return PasoVigilancia::MotorNoSoportado;
    bool existe = ventanas.Buscar(*titulo);
    if (existe && !esperando) return PasoVigilancia::InstaladorVisto;
    if (existe) {
        std::optional<std::string> texto = ventanas.TextoSegundoStatic();
        bool abandona = texto && texto->find(kTextoSistemaSinCambios) != std::string::npos;
        return abandona ? PasoVigilancia::InstaladorAbandona : PasoVigilancia::Nada;
    }
    // A window gone while awaited means the installer finished; one never seen means it has not
    // come up yet.
    return esperando ? PasoVigilancia::InstaladorTerminado : PasoVigilancia::Nada;
}

TTipoMotor MotorInstalado(const std::string& pervasive, const std::string& libreria) {
    // Trims spaces and tabs at both ends and lowers the case; a blank value becomes empty.
    auto limpio = [](const std::string& t) {
        const size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
        return a == std::string::npos ? std::string() : Minusculas(t.substr(a, b - a + 1));
    };
    const std::string dll = limpio(libreria);
    // " WBTRV32 " gives Btrieve 6 and any other library, W3BTRV7 among them, gives PSQL 12; with
    // no library, PERVASIVE "0" gives Btrieve 6 and anything else, an empty value too, gives PSQL
    // 12.
    if (!dll.empty()) return dll == Minusculas(kLibreriaBtrieve6) ? tmBtrieve6 : tmPsql12;
    return limpio(pervasive) == "0" ? tmBtrieve6 : tmPsql12;
}
