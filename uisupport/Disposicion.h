// The windows' layout is written in pixels at 96 dots per inch; the screen
// may have more. These pure rules turn the layout into the pixels of a given
// DPI and keep a window on its screen's work area. Portable: the native tests
// check them as tables.
#pragma once

namespace forms {

// A rectangle: top-left corner and size.
struct Limites {
    int x = 0, y = 0, ancho = 0, alto = 0;
    bool operator==(const Limites& o) const {
        return x == o.x && y == o.y && ancho == o.ancho && alto == o.alto;
    }
};

// The DPI the layout is written for.
inline constexpr int kDpiDiseno = 96;

// A length of the layout at `dpi`, rounded to the nearest pixel (halves away
// from zero).
int Escalar(int valor, int dpi);

// A rectangle of the layout at `dpi`. Its edges are scaled, not its size, so
// controls that touch at 96 dpi still touch, and a child that fills its
// parent up to a margin keeps that margin, at every DPI.
Limites Escalar(const Limites& l, int dpi);

// Where a window of this size goes when centred on the work area; a window
// larger than the area starts at the area's top-left corner.
Limites Centrada(int ancho, int alto, const Limites& area);

// The window moved (never resized) so that it lies inside the work area; a
// window larger than the area keeps its top-left corner (with the caption
// and the buttons) on it.
Limites DentroDe(const Limites& ventana, const Limites& area);

}  // namespace forms
