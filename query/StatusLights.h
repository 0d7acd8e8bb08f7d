#pragma once

#include "Graphics.h"

// The 17 by 17 pictures of the status lights: a disc outlined by a black
// ring on olive, its lower right a darker crescent, its centre an inner disc.
namespace StatusLights {

struct Colours
{
    QColor body, crescent, inner;
};

extern const Colours Amarelo;
extern const Colours Azul;
extern const Colours Verde;
extern const Colours Cinza;

// An 8-bit picture with a 256-entry palette, of which five colours are used.
TBitmap Picture(const Colours &colours);

} // namespace StatusLights
