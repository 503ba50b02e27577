// The two release records the vendor writes for its customers, through the
// installer's own owners of their formats: the per-installation record
// CLI<code>.VER on the server (a zlib stream of the versions record,
// services/Versiones.h) and the installer's 128-byte record in its own
// archive's header (installer/RegistroLanzamiento.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RegistroLanzamiento.h"

namespace kavpub {

// The bytes of a file; throws Exception when it cannot be read.
std::string LeerFichero(const std::string& ruta);

// A day of the calendar as the records keep it: "2026-12-10".
struct TDia {
    unsigned anio = 0, mes = 0, dia = 0;
};
TDia LeerDia(const std::string& texto);  // throws Exception on anything else

// What a customer's record says: whose it is, which release, of which day.
struct TRegistroCliente {
    uint32_t cliente = 0;
    uint32_t version = 0;  // major << 16 | minor
    TDia fecha;
};

std::string CodificarRegistroCliente(const TRegistroCliente& r);
// Throws Exception when the bytes are no record.
TRegistroCliente LeerRegistroCliente(std::string_view bytes);
std::string TextoRegistroCliente(const TRegistroCliente& r);

// The installer's record: read from an installer (the program with its
// archive appended) or from the archive itself.
RegistroLanzamiento LeerRegistroInstalador(const std::string& ruta);
RegistroLanzamiento LeerRegistroInstalador(const std::vector<uint8_t>& bytes, const std::string& nombre);
std::string TextoRegistroInstalador(const RegistroLanzamiento& r);
// "psql12", "btrieve12", "btrieve6"; other texts throw Exception.
TTipoMotor LeerMotor(const std::string& texto);

}  // namespace kavpub
