// Brief locks. Antivirus scanners, the search indexer and backup agents open
// a file that was just written, or is about to change, for a moment and
// without sharing it. A write, rename or delete of the installation or of
// its backup that meets one waits a little and tries again rather than
// failing the run at once; a file still held after that is reported by its
// cause: in use by another program, or a rights problem.
// Portable; the Windows file services run their operations through it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace reintento {

// The system's codes (Windows' values) for a file another opener holds.
inline constexpr uint32_t kAccesoDenegado = 5;        // ERROR_ACCESS_DENIED
inline constexpr uint32_t kViolacionCompartir = 32;   // ERROR_SHARING_VIOLATION
inline constexpr uint32_t kViolacionBloqueo = 33;     // ERROR_LOCK_VIOLATION
inline constexpr uint32_t kSeccionMapeada = 1224;     // ERROR_USER_MAPPED_FILE

// How long a held file is waited for in all, the first pause and the
// longest one (each pause doubles up to it).
inline constexpr uint32_t kPlazoMs = 5000;
inline constexpr uint32_t kPausaPrimeraMs = 50;
inline constexpr uint32_t kPausaMaximaMs = 500;

// A code a moment later may clear. An access denied is among them: a
// scanner's open and a delete still pending look like one; what is still
// denied at the end is a rights problem.
bool EsRetencion(uint32_t codigo);

// What a file that could not be had is, once the waiting is over.
enum class AccesoFichero { Libre, EnUso, SinDerechos };
AccesoFichero AccesoSegunCodigo(uint32_t codigo);

class IEspera {
public:
    virtual ~IEspera() = default;
    virtual uint64_t AhoraMs() = 0;
    virtual void Dormir(uint32_t ms) = 0;  // the Windows side keeps the window answering
};

// Runs `operacion` (it returns the system's error code, 0 when done) until
// it is done, fails for a reason that is not a held file, or the file has
// been held for `plazoMs`. The log gets a line naming `que` when a wait
// starts and when it ends (done, or still held after so many ms). Returns
// the last code.
uint32_t ConReintentos(const std::string& que, const std::function<uint32_t()>& operacion, IEspera& espera,
                       uint32_t plazoMs = kPlazoMs);

}  // namespace reintento
