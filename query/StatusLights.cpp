/*
 * Draws the status lights from one shape shared by all, so that they differ in three palette
 * entries alone. Picture fills the image with ground, then paints the spans of each row as palette
 * indexes.
 */
#include "StatusLights.h"

#include <initializer_list>

namespace StatusLights {

// Each light gives its body, crescent and inner colours, in that order.
const Colours Amarelo{{255, 255, 0}, {224, 192, 0}, {224, 224, 128}};
const Colours Azul{{166, 202, 240}, {0, 96, 192}, {96, 160, 192}};
const Colours Verde{{96, 224, 0}, {96, 160, 0}, {0, 192, 0}};
const Colours Cinza{{192, 192, 192}, {128, 128, 128}, {160, 160, 164}};

namespace {

// The values are the pixel values in the image and the positions in its palette.
enum Part : uchar { Ground, Ring, Body, Crescent, Inner };

// Both ends are included: from 6 to 10 paints five pixels.
struct Span
{
    Part part;
    int from, to;
};

// Row by row, the spans of the shape; what no span covers is ground.
const std::initializer_list<Span> rows[17] = {
    {},
    {},
    {{Ring, 6, 10}},
    {{Ring, 4, 5}, {Ring, 11, 12}, {Body, 6, 10}},
    {{Ring, 3, 3}, {Ring, 13, 13}, {Body, 4, 11}, {Crescent, 12, 12}},
    {{Ring, 3, 3}, {Ring, 13, 13}, {Body, 4, 10}, {Crescent, 11, 12}},
    {{Ring, 2, 2}, {Ring, 14, 14}, {Body, 3, 6}, {Body, 10, 10}, {Crescent, 11, 13}, {Inner, 7, 9}},
    {{Ring, 2, 2}, {Ring, 14, 14}, {Body, 3, 5}, {Crescent, 11, 13}, {Inner, 6, 10}},
    {{Ring, 2, 2}, {Ring, 14, 14}, {Body, 3, 4}, {Crescent, 12, 13}, {Inner, 5, 11}},
    {{Ring, 2, 2}, {Ring, 14, 14}, {Body, 3, 5}, {Crescent, 11, 13}, {Inner, 6, 10}},
    {{Ring, 2, 2}, {Ring, 14, 14}, {Body, 3, 5}, {Crescent, 11, 13}, {Inner, 6, 10}},
    {{Ring, 3, 3}, {Ring, 13, 13}, {Body, 4, 6}, {Crescent, 10, 12}, {Inner, 7, 9}},
    {{Ring, 3, 3}, {Ring, 13, 13}, {Body, 4, 6}, {Crescent, 7, 12}},
    {{Ring, 4, 5}, {Ring, 11, 12}, {Crescent, 6, 10}},
    {{Ring, 6, 10}},
    {},
    {},
};

} // namespace

TBitmap Picture(const Colours &colours)
{
    QImage image(17, 17, QImage::Format_Indexed8);
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    // The olive that the grid's painting names as clOlive to leave the ground out.
    palette[Ground] = qRgb(128, 128, 0);
    palette[Ring] = qRgb(0, 0, 0);
    palette[Body] = colours.body.rgb();
    palette[Crescent] = colours.crescent.rgb();
    palette[Inner] = colours.inner.rgb();
    image.setColorTable(palette);
    // A new QImage has undefined pixels, and the spans don't cover the corners.
    image.fill(Ground);
    for (int y = 0; y < 17; ++y)
        for (const Span &span : rows[y])
            for (int x = span.from; x <= span.to; ++x)
                image.setPixel(x, y, span.part);
    return TBitmap(image);
}

} // namespace StatusLights
