#pragma once

#include "Graphics.h"

// The 17 by 17 pictures of the status lights: a disc outlined by a black
// ring on olive, its lower right a darker crescent, its centre an inner disc.
namespace StatusLights {

struct Colours
{
    QColor body, crescent, inner;
};

inline const Colours Amarelo{{255, 255, 0}, {224, 192, 0}, {224, 224, 128}};
inline const Colours Azul{{166, 202, 240}, {0, 96, 192}, {96, 160, 192}};
inline const Colours Verde{{96, 224, 0}, {96, 160, 0}, {0, 192, 0}};
inline const Colours Cinza{{192, 192, 192}, {128, 128, 128}, {160, 160, 164}};

// An 8-bit picture with a 256-entry palette, of which five colours are used.
TBitmap Picture(const Colours &colours);

} // namespace StatusLights
