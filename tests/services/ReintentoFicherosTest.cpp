// Brief locks against a scripted file and a fake clock: how long a held file
// is waited for, what ends the wait, and what the log says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Registro.h"
#include "ReintentoFicheros.h"

namespace {

using namespace reintento;

class Reloj : public IEspera {
public:
    uint64_t AhoraMs() override { return ahora; }
    void Dormir(uint32_t ms) override {
        pausas.push_back(ms);
        ahora += ms;
    }
    uint64_t ahora = 1000;
    std::vector<uint32_t> pausas;
};

// The operation answers each try with the next code of its script, the last
// one for ever.
struct Caso {
    const char* nombre;
    std::vector<uint32_t> codigos;
    uint32_t resultado;
    size_t intentos;
    const char* registro;  // a line the log must hold; empty: the log says nothing
};

TEST(ReintentoFicheros, HeldFilesAreWaitedForABoundedTime) {
    const Caso casos[] = {
        {"hecho a la primera", {0}, 0, 1, ""},
        {"no existe: sin espera", {2}, 2, 1, ""},
        {"compartir, libre enseguida", {32, 32, 0}, 0, 3, "Fichero liberado tras 150 ms: borrar X"},
        {"denegado un momento", {5, 0}, 0, 2, "Fichero retenido (error 5 del sistema): borrar X; se reintenta hasta 5 s"},
        {"bloqueo y luego otro error", {33, 3}, 3, 2, "Fichero retenido (error 33 del sistema)"},
        {"mapeado, sin soltar", {1224}, 1224, 14, "Fichero aún retenido tras 5000 ms (error 1224 del sistema): borrar X"},
        {"denegado siempre", {5}, 5, 14, "Fichero aún retenido tras 5000 ms (error 5 del sistema)"},
    };
    const std::string ruta = (std::filesystem::path(::testing::TempDir()) / "reintento.log").string();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::filesystem::remove(ruta);
        Registro().FijarRuta(ruta);
        Reloj reloj;
        size_t intentos = 0;
        const uint32_t r = ConReintentos("borrar X", [&] {
            return c.codigos[std::min(intentos++, c.codigos.size() - 1)];
        }, reloj);
        Registro().FijarRuta("");
        std::ostringstream log;
        log << std::ifstream(ruta).rdbuf();
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(intentos, c.intentos);
        EXPECT_LE(reloj.ahora - 1000, kPlazoMs);
        if (*c.registro) EXPECT_NE(log.str().find(c.registro), std::string::npos) << log.str();
        else EXPECT_EQ(log.str(), "");
    }
}

// The pauses double from the first up to the longest, and the last one ends
// exactly at the deadline.
TEST(ReintentoFicheros, PausesGrowUpToTheirCap) {
    Reloj reloj;
    ConReintentos("x", [] { return kViolacionCompartir; }, reloj, 2000);
    EXPECT_EQ(reloj.pausas, (std::vector<uint32_t>{50, 100, 200, 400, 500, 500, 250}));
}

TEST(ReintentoFicheros, WhatAFileStillHeldIs) {
    EXPECT_EQ(AccesoSegunCodigo(0), AccesoFichero::Libre);
    EXPECT_EQ(AccesoSegunCodigo(kAccesoDenegado), AccesoFichero::SinDerechos);
    for (uint32_t c : {kViolacionCompartir, kViolacionBloqueo, kSeccionMapeada})
        EXPECT_EQ(AccesoSegunCodigo(c), AccesoFichero::EnUso) << c;
}

}  // namespace
