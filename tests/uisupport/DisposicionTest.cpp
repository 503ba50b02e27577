// The 96-dpi layout at other DPIs, and a window kept on its work area.
#include "Disposicion.h"

#include <gtest/gtest.h>

namespace {

using forms::Limites;

TEST(Disposicion, ControlesPorDpi) {
    struct Caso {
        const char* control;
        Limites diseno;
        int dpi;
        Limites esperado;
    };
    const Caso casos[] = {
        {"bInstalar", {407, 433, 75, 25}, 96, {407, 433, 75, 25}},
        {"bInstalar", {407, 433, 75, 25}, 120, {509, 541, 94, 32}},
        {"bInstalar", {407, 433, 75, 25}, 144, {611, 650, 112, 37}},
        {"bInstalar", {407, 433, 75, 25}, 192, {814, 866, 150, 50}},
        // A child one pixel in from its parent's edges (586 x 481) keeps one
        // pixel on the right at 150 %, where sizes rounded apart would not.
        {"PanelKavo2", {1, 1, 584, 479}, 144, {2, 2, 876, 718}},
        {"PanelKavo1", {0, 0, 586, 481}, 144, {0, 0, 879, 722}},
        {"kvLabel12", {9, 389, 185, 13}, 120, {11, 486, 232, 17}},
        {"eDirPrograma", {12, 17, 271, 21}, 144, {18, 26, 407, 31}},
        // The folder button ends 7 px left of the group's edge at 96 dpi.
        {"bDirPrograma", {288, 16, 23, 24}, 144, {432, 24, 35, 36}},
        {"posición negativa", {-3, -1, 10, 10}, 144, {-5, -2, 16, 16}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(forms::Escalar(c.diseno, c.dpi), c.esperado) << c.control << " at " << c.dpi;
}

TEST(Disposicion, AlturasDeLetra) {
    // Heights 11 and 12 of the window font at 100, 125, 150 and 200 %.
    const int esperado[][4] = {{11, 14, 17, 22}, {12, 15, 18, 24}};
    const int dpis[] = {96, 120, 144, 192};
    for (int a = 0; a < 2; ++a)
        for (int d = 0; d < 4; ++d) EXPECT_EQ(forms::Escalar(11 + a, dpis[d]), esperado[a][d]) << dpis[d];
}

TEST(Disposicion, VentanaEnElAreaDeTrabajo) {
    const Limites area{0, 0, 1280, 984};  // a taskbar of 40 below
    struct Caso {
        const char* que;
        Limites ventana;
        Limites esperado;
    };
    const Caso casos[] = {
        {"inside stays", {100, 100, 586, 481}, {100, 100, 586, 481}},
        {"past the right edge", {900, 100, 586, 481}, {694, 100, 586, 481}},
        {"below the taskbar", {100, 700, 586, 481}, {100, 503, 586, 481}},
        {"above and left", {-50, -20, 586, 481}, {0, 0, 586, 481}},
        {"larger than the area", {300, 200, 1400, 1100}, {0, 0, 1400, 1100}},
    };
    for (const Caso& c : casos) EXPECT_EQ(forms::DentroDe(c.ventana, area), c.esperado) << c.que;
    // Centred, and at 200 % (1172 x 962) still whole on a 1280 x 984 area.
    EXPECT_EQ(forms::Centrada(586, 481, area), (Limites{347, 251, 586, 481}));
    EXPECT_EQ(forms::Centrada(1172, 962, area), (Limites{54, 11, 1172, 962}));
    EXPECT_EQ(forms::Centrada(1400, 1100, Limites{100, 50, 1280, 984}), (Limites{100, 50, 1400, 1100}));
}

}  // namespace
