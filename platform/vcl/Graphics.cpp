#include "Graphics.h"

#include <QApplication>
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

QFont TFont::toQFont() const
{
    QFont font(Name);
    // Sans-serif stand-in where the stored family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(Height < 0 ? -Height : qMax(1, Height * 3 / 4));
    font.setBold(Style & fsBold);
    font.setItalic(Style & fsItalic);
    font.setUnderline(Style & fsUnderline);
    return font;
}
