#include "Graphics.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace Graphics {

QColor ToQColor(TColor color)
{
    if ((unsigned(color) >> 24) != 0xFF)
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    const QPalette palette = QApplication::palette();
    switch (color) {
    case clWindowText: return palette.color(QPalette::WindowText);
    case clBtnFace: return palette.color(QPalette::Button);
    case clInfoBk: return palette.color(QPalette::ToolTipBase);
    case clWindow: return palette.color(QPalette::Base);
    case clHighlight: return palette.color(QPalette::Highlight);
    default: return palette.color(QPalette::Window);
    }
}

} // namespace Graphics

QString TFont::StandIn(const QString &family)
{
    // The platform's bitmap sans serif is not to be had here; Liberation Sans
    // (Debian's fonts-liberation2) has about its widths, so the stored
    // captions fit the places they were designed for.
    if (family == QLatin1String("MS Sans Serif"))
        return QStringLiteral("Liberation Sans");
    return family;
}

QFont TFont::toQFont() const
{
    QFont font(StandIn(Name));
    // Any sans serif where even the stand-in is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(Height < 0 ? -Height : qMax(1, Height * 3 / 4));
    font.setBold(Style & fsBold);
    font.setItalic(Style & fsItalic);
    font.setUnderline(Style & fsUnderline);
    return font;
}

void TCanvas::FillRect(const TRect &rect)
{
    m_painter.fillRect(rect.toQRect(), Brush);
}

void TCanvas::BrushCopy(const TRect &dest, const TBitmap &bitmap, const TRect &source, TColor transparent)
{
    const QImage &image = bitmap.Image();
    const QRgb clear = Graphics::ToQColor(transparent).rgb();
    const QRect area = source.toQRect().intersected(image.rect());
    const QColor brush = Brush.color();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint to(dest.Left + x - source.Left, dest.Top + y - source.Top);
            if (!dest.toQRect().contains(to))
                continue;
            const QRgb pixel = image.pixel(x, y);
            m_painter.setPen(qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == clear ? brush : QColor(pixel));
            m_painter.drawPoint(to);
        }
}
