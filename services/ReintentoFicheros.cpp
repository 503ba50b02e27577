/*
 * Runs a file operation at once and, only when it fails with a held-file code, starts a clock and
 * retries after doubling pauses capped at kPausaMaximaMs, never sleeping past the deadline, and
 * logs when the wait starts and how it ends.
 */
#include "ReintentoFicheros.h"

#include <algorithm>

#include "Registro.h"

namespace reintento {

bool EsRetencion(uint32_t codigo) {
    return codigo == kAccesoDenegado || codigo == kViolacionCompartir || codigo == kViolacionBloqueo ||
           codigo == kSeccionMapeada;
}

AccesoFichero AccesoSegunCodigo(uint32_t codigo) {
    if (codigo == 0) return AccesoFichero::Libre;
    return codigo == kAccesoDenegado ? AccesoFichero::SinDerechos : AccesoFichero::EnUso;
}

uint32_t ConReintentos(const std::string& que, const std::function<uint32_t()>& operacion, IEspera& espera,
                       uint32_t plazoMs) {
    uint32_t codigo = operacion();
    if (codigo == 0 || !EsRetencion(codigo)) return codigo;
    const uint64_t inicio = espera.AhoraMs();
    Anotar("Fichero retenido (error " + std::to_string(codigo) + " del sistema): " + que + "; se reintenta hasta " +
           std::to_string(plazoMs / 1000) + " s");
    uint32_t pausa = kPausaPrimeraMs;
    for (;;) {
        const uint64_t pasado = espera.AhoraMs() - inicio;
        if (pasado >= plazoMs) {
            Anotar("Fichero aún retenido tras " + std::to_string(pasado) + " ms (error " + std::to_string(codigo) +
                   " del sistema): " + que);
            return codigo;
        }
        // With the defaults the pauses go 50, 100, 200, 400, then 500 ms, and the last is cut to
        // what remains: 100 ms when 4900 ms have passed.
        espera.Dormir(static_cast<uint32_t>(std::min<uint64_t>(pausa, plazoMs - pasado)));
        pausa = std::min(pausa * 2, kPausaMaximaMs);
        codigo = operacion();
        if (codigo == 0) {
            Anotar("Fichero liberado tras " + std::to_string(espera.AhoraMs() - inicio) + " ms: " + que);
            return 0;
        }
        // Any other kind of error ends the wait at once, with no closing log line.
        if (!EsRetencion(codigo)) return codigo;
    }
}

}  // namespace reintento
