/*
 * Reads the switches of an unattended run into Opciones, writes back the ones a relaunched updater
 * must carry on with, turns how a run ended into an exit code, and answers dialogs when no one is
 * there. InterpretarSwitches keeps only the first error it meets. SwitchesParaRelanzar gives an
 * empty string unless the options make the run unattended. RespuestaSegura picks the cautious
 * answer unless a folder was given.
 */
#include "Desatendido.h"

#include "Exception.h"
#include "ModoLocalLogica.h"
#include "TextCodec.h"
#include "TiposMensaje.h"

namespace desatendido {
namespace {

// "/DIR=value" -> "value" without the quotes a batch file may leave on it.
std::string Valor(const std::string& argumento, size_t desde) {
    std::string v = argumento.substr(desde);
    // The quotes go only when both ends carry one: "\"C:\Kavo\"" becomes C:\Kavo, while
    // "\"C:\Kavo" keeps its lone quote.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// The updater's own switches, as its relaunch writes them: "/ACT", and
// "/XPOS" or "/YPOS" glued to a number.
bool SwitchPropio(const std::string& m) {
    if (m == "/ACT") return true;
    if (m.rfind("/XPOS", 0) != 0 && m.rfind("/YPOS", 0) != 0) return false;
    // Past the five-character prefix come an optional minus and then at least one digit. So
    // "/XPOS-12" passes, and "/XPOS" and "/XPOS-" do not.
    size_t i = 5;
    if (i < m.size() && m[i] == '-') ++i;
    return i < m.size() && m.find_first_not_of("0123456789", i) == std::string::npos;
}

}  // namespace

Opciones InterpretarSwitches(const std::vector<std::string>& argumentos) {
    Opciones o;
    std::string desconocido;
    auto rechazar = [&](const std::string& motivo) {
        // A later fault never overwrites the first, so the message names the earliest bad switch.
        if (o.error.empty()) o.error = motivo;
    };
    for (const std::string& a : argumentos) {
        if (a.empty() || a[0] != '/') continue;
        const std::string m = text::UpperAscii(a);
        if (m == "/SILENT") {
            // /SILENT never lowers /VERYSILENT, in whichever order the two come.
            if (o.silencio == Silencio::Ninguno) o.silencio = Silencio::Silencioso;
        } else if (m == "/VERYSILENT") {
            o.silencio = Silencio::MuySilencioso;
        } else if (m == "/RETROCEDER") {
            o.retroceder = true;
        } else if (m.rfind("/DIR=", 0) == 0) {
            // The value is cut from the argument as typed, not from its upper-case form, so the
            // folder keeps its spelling. Only the switch name is matched without case.
            o.carpeta = Valor(a, 5);
            if (o.carpeta->empty()) {
                o.carpeta.reset();
                rechazar("Falta la carpeta en " + a);
            }
        } else if (m.rfind("/LOG=", 0) == 0) {
            o.registro = Valor(a, 5);
            if (o.registro->empty()) {
                o.registro.reset();
                rechazar("Falta el fichero en " + a);
            }
        } else if (m.rfind("/MOTOR=", 0) == 0) {
            // The engine word is matched ignoring ASCII case, so /motor=Cliente works.
            const std::string v = text::UpperAscii(Valor(a, 7));
            if (v == "SERVIDOR")
                o.motor = Motor::Servidor;
            else if (v == "CLIENTE")
                o.motor = Motor::Cliente;
            else if (v == "NO")
                o.motor = Motor::No;
            else
                rechazar("Valor no válido en " + a + ": se espera /MOTOR=servidor, cliente o no");
        } else if (!SwitchPropio(m) && desconocido.empty()) {
            // Only the first unknown switch is kept. Arguments that do not start with "/" were
            // already skipped.
            desconocido = a;
        }
    }
    // Known only once every switch is read: /VERYSILENT may come last.
    if (o.Desatendido() && !desconocido.empty()) rechazar("Switch desconocido: " + desconocido);
    return o;
}

std::string SwitchesParaRelanzar(const Opciones& o) {
    if (!o.Desatendido()) return {};
    auto argumento = [](const std::string& a) {
        // An argument with a space is quoted so that the relaunched command line keeps it whole.
        // Valor strips those quotes again.
        return a.find(' ') == std::string::npos ? " " + a : " \"" + a + "\"";
    };
    std::string r = argumento(o.silencio == Silencio::MuySilencioso ? "/VERYSILENT" : "/SILENT");
    if (o.registro) r += argumento("/LOG=" + *o.registro);
    if (o.motor) r += argumento(std::string("/MOTOR=") + (*o.motor == Motor::Servidor  ? "servidor"
                                                         : *o.motor == Motor::Cliente ? "cliente"
                                                                                      : "no"));
    return r;
}

CodigoSalida CodigoDeFin(TFinEjecucion fin) {
    switch (fin) {
    case TFinEjecucion::Correcta: return csHecho;
    case TFinEjecucion::Cancelada: return csCancelado;
    case TFinEjecucion::SinConexion: return csSinConexion;
    case TFinEjecucion::DescargaFallida: return csDescargaFallida;
    case TFinEjecucion::ArchivoDanado: return csArchivoDanado;
    case TFinEjecucion::FirmaRechazada: return csFirmaRechazada;
    case TFinEjecucion::FicheroEnUso: return csFicheroEnUso;
    case TFinEjecucion::VersionMasNueva: return csVersionMasNueva;
    case TFinEjecucion::Bloqueada: return csBloqueado;
    case TFinEjecucion::SinDerechos: return csSinDerechos;
    case TFinEjecucion::EnCurso:
    case TFinEjecucion::Error: break;
    }
    // EnCurso and Error fall through here to csOtroError, as does any value the switch does not
    // list.
    return csOtroError;
}

ui::DialogAnswer RespuestaSegura(const ui::DialogRequest& pedido, const Opciones& opciones) {
    // The local-mode dialog is always cancelled when unattended.
    if (pedido.kind == kDialogoModoLocal) return {mrCancel, {}};
    if (pedido.kind == "BuscarCarpeta") {
        if (opciones.carpeta) return {mrOk, *opciones.carpeta};
        return {mrCancel, {}};
    }
    // With no button or one, OK is the only answer. Otherwise a first button reading Sí means a
    // yes/no question, answered No; anything else is answered Cancel.
    if (pedido.buttons.size() <= 1) return {mrOk, {}};
    // Two buttons: the second is the negative one (Cancelar, No).
    return {pedido.buttons[0] == "&Sí" || pedido.buttons[0] == "Sí" ? mrNo : mrCancel, {}};
}

}  // namespace desatendido
