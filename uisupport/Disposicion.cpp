/*
 * Scales layout lengths and rectangles from 96 dpi and moves rectangles into a work area, with
 * plain integer arithmetic and no state.
 */
#include "Disposicion.h"

#include <algorithm>

namespace forms {

int Escalar(int valor, int dpi) {
    const long long p = static_cast<long long>(valor) * dpi;
    const long long mitad = kDpiDiseno / 2;
    // Half of 96 is added to the magnitude before dividing: 3 at 144 dpi is (432 + 48) / 96 = 5,
    // and -3 gives -5.
    return static_cast<int>(p >= 0 ? (p + mitad) / kDpiDiseno : -((-p + mitad) / kDpiDiseno));
}

Limites Escalar(const Limites& l, int dpi) {
    const int x = Escalar(l.x, dpi), y = Escalar(l.y, dpi);
    // x 1 and width 1 at 144 dpi give x 2 and right edge 3, so the width stays 1.
    return {x, y, Escalar(l.x + l.ancho, dpi) - x, Escalar(l.y + l.alto, dpi) - y};
}

Limites Centrada(int ancho, int alto, const Limites& area) {
    return DentroDe({area.x + (area.ancho - ancho) / 2, area.y + (area.alto - alto) / 2, ancho, alto}, area);
}

Limites DentroDe(const Limites& v, const Limites& area) {
    Limites r = v;
    // Right and bottom first, so that a window too large ends at the top-left.
    r.x = std::min(r.x, area.x + area.ancho - r.ancho);
    r.y = std::min(r.y, area.y + area.alto - r.alto);
    r.x = std::max(r.x, area.x);
    r.y = std::max(r.y, area.y);
    return r;
}

}  // namespace forms
