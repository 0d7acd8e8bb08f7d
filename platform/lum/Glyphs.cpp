/*
 * Draws the button pictures with QPainter on request; nothing is cached, so each call paints anew.
 * Most go through strip(), which runs a drawing routine on a square of the ground colour, derives
 * the grey copy from the result and joins both into a pixmap twice as wide. A picture therefore
 * describes only its normal look. Calendario() stands apart and returns one image without a
 * disabled half.
 */
#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace Glyphs {
namespace {

using Painter = std::function<void(QPainter &)>;

// Greys of the same lightness, so the disabled image keeps the shape.
QImage greyed(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    const QRgb ground = Ground().rgb();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = out.pixel(x, y);
            // Ground pixels keep their exact colour so the disabled half stays transparent too.
            // Smoothed edge pixels, already mixed with the ground, do not match and turn grey.
            if (p == ground)
                continue;
            // Lifts the grey by 60 and keeps it within 96 to 255: black gives 96, a grey of 128
            // gives 188, white stays 255.
            const int g = qBound(96, qGray(p) + 60, 255);
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

QPixmap strip(int size, const Painter &paint)
{
    QImage normal(size, size, QImage::Format_RGB32);
    normal.fill(Ground());
    {
        // The inner block ends this painter, and so the drawing, before the image is read below.
        QPainter p(&normal);
        paint(p);
    }
    // Needs no fill, as the two halves cover it completely.
    QImage both(size * 2, size, QImage::Format_RGB32);
    QPainter p(&both);
    p.drawImage(0, 0, normal);
    p.drawImage(size, 0, greyed(normal));
    return QPixmap::fromImage(both);
}

} // namespace

// No picture should paint with this exact colour: greyed() would take it for ground and buttons
// would show it as transparent.
QColor Ground() { return QColor(128, 128, 0); }

QPixmap Filtro()
{
    // Larger than the other pictures because of the shadow: the funnel reaches x 15, its shadow 15
    // + 2 = 17, the last column of 18.
    return strip(18, [](QPainter &p) {
        p.fillRect(9, 1, 6, 6, QColor(255, 255, 0)); // sheets standing in the funnel
        p.fillRect(5, 2, 6, 5, QColor(255, 255, 128));
        QPolygon funnel({{1, 6}, {15, 6}, {10, 11}, {10, 16}, {7, 16}, {7, 11}});
        p.setBrush(QColor(128, 128, 128)); // shadow at the right
        p.setPen(Qt::NoPen);
        p.drawPolygon(funnel.translated(2, 1));
        p.setBrush(QColor(255, 0, 0));
        p.setPen(Qt::black);
        p.drawPolygon(funnel);
        p.setPen(Qt::white);
        p.drawLine(3, 7, 12, 7);
    });
}

QPixmap Verificar()
{
    return strip(16, [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 96, 0), 2));
        // Qt counts angles in sixteenths of a degree, anticlockwise from the right. The arcs run
        // from 30 to 180 and from 210 to 360 degrees, each ending at an arrowhead.
        p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 150 * 16);
        p.drawArc(QRectF(3, 3, 10, 10), 210 * 16, 150 * 16);
        p.setBrush(QColor(0, 96, 0));
        p.drawPolygon(QPolygonF({{1, 6}, {5, 6}, {3, 9}}));
        p.drawPolygon(QPolygonF({{11, 10}, {15, 10}, {13, 7}}));
    });
}

QPixmap Visualizar()
{
    return strip(16, [](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 9, 12);
        // Smoothing starts only after the sheet, whose straight edges stay sharp.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.setBrush(QColor(166, 202, 240));
        p.drawEllipse(QRectF(6, 6, 6, 6));
        p.drawLine(QPointF(11.5, 11.5), QPointF(15, 15));
    });
}

QPixmap Imprimir()
{
    return strip(16, [](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // Painted back to front: the body covers the foot of the upper sheet, and the lower sheet
        // covers the body.
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(1, 6, 13, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 7, 5);
        p.fillRect(11, 8, 2, 1, QColor(0, 160, 0));
    });
}

QPixmap Ajuda()
{
    return strip(16, [](QPainter &p) {
        QFont font = p.font();
        // A size in pixels keeps the sign within the 16 pixel square whatever the screen's
        // resolution.
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0, 0, 160));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QPixmap Fechar()
{
    return strip(16, [](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(QColor(128, 64, 0));
        p.drawRect(3, 1, 9, 14);
        p.setBrush(QColor(192, 128, 64));
        // The leaf's free edge starts two pixels lower than its hinge, which makes the door look
        // ajar.
        p.drawPolygon(QPolygon({{3, 1}, {8, 3}, {8, 15}, {3, 15}}));
        p.fillRect(6, 8, 1, 2, QColor(255, 255, 0));
    });
}

QPixmap Confirmar()
{
    return strip(16, [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The pen adds 1.5 on each side, so the tick spans x 1 to 15 and stays inside the square.
        p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
    });
}

QPixmap Cancelar()
{
    return strip(16, [](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(192, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

QPixmap Pesquisar()
{
    return strip(16, [](QPainter &p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(7, 1, 8, 13);
        // Three lines of text, at y 4, 7 and 10.
        for (int y = 4; y <= 11; y += 3)
            p.drawLine(9, y, 13, y);
        p.setBrush(QColor(255, 224, 192)); // the hand, pointing right at the list
        p.drawRect(1, 6, 4, 5);
        p.drawRect(5, 7, 3, 2);
    });
}

} // namespace Glyphs

namespace Glyphs {

QPixmap Calendario()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 10);
    // Fits inside the outline: the frame stands at x 2 and 13, the band fills 3 to 12.
    p.fillRect(3, 1, 10, 2, QColor(128, 0, 0));
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(128, 0, 0));
    p.drawText(QRect(2, 2, 12, 9), Qt::AlignCenter, QStringLiteral("12"));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({{5, 12}, {11, 12}, {8, 15}}));
    return QPixmap::fromImage(image);
}

} // namespace Glyphs
