/*
 * Passes the accounting product's system calls straight through to the shared services. Its only
 * state is the callback that names the settings file, and that callback is asked again on each
 * RutaIni call.
 */
#include "SistemaContaWin32.h"

#include "Carpetas.h"
#include "Instalacion.h"
#include "MotorSistema.h"
#include "VersionesInstaladas.h"

TypePathFilesConta TSistemaContaWin32::LeerRutasConta(const std::string& base, const std::string& subruta,
                                                      const std::string& nombreIni) {
    return ::LeerRutasConta(base, subruta, nombreIni);
}

std::string TSistemaContaWin32::CarpetaEscritorio() { return ::CarpetaEscritorio(); }

void TSistemaContaWin32::CrearAccesoDirecto(const std::string& destino, const std::string& nombre,
                                            const std::string& carpeta, const std::string& icono) {
    ::CrearAccesoDirecto(destino, nombre, carpeta, icono);
}

// Always writes the variante-false engine keys, which set FILEVERSION to 6.
void TSistemaContaWin32::EscribirIniBtrieve(const std::string& ini) { ::EscribirIniBtrieve(ini, false); }

// The customer code is saved through RegistrarCodigoCliente and read back through
// LeerCodigoClienteRegistrado, so both calls must be given the same folder and settings name.
void TSistemaContaWin32::GuardarCodigoCliente(const std::string& carpetaPrograma, const std::string& nombreIni,
                                              uint32_t codigo) {
    ::RegistrarCodigoCliente(carpetaPrograma, nombreIni, codigo);
}

uint32_t TSistemaContaWin32::LeerCodigoCliente(const std::string& carpetaPrograma, const std::string& nombreIni) {
    return LeerCodigoClienteRegistrado(carpetaPrograma, nombreIni);
}

TypeVersionesConta TSistemaContaWin32::LeerVersionesInstaladas(const std::string& carpeta,
                                                               const std::string& actualizador) {
    return ::LeerVersionesInstaladas(carpeta, actualizador);
}
