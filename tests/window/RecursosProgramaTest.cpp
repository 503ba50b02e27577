// What Explorer, Task Manager and the elevation prompt read from the
// program's version resource, as the system reads it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace {

TEST(RecursosPrograma, TheVersionTextsAreSpanishAsWritten) {
    const std::vector<std::pair<std::string, std::string>> esperados = {
        {"FileDescription", "Instalación Contabilidad Kavo"},
        {"CompanyName", "Kavo"},
        {"ProductName", "Contabilidad Kavo"},
        {"OriginalFilename", "Actualizador.exe"},
    };
    std::vector<std::string> claves;
    for (const auto& [clave, valor] : esperados) claves.push_back(clave);
    EXPECT_EQ(kav::os::VersionInfoTexts(KV_ACTUALIZADOR_EXE, claves), esperados);
}

}  // namespace
