#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Colours as the platform stores them: 0x00BBGGRR, or a system colour
// (high byte 0xFF) resolved through the current palette.
using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = int(0xFF000008);
constexpr TColor clBtnFace = int(0xFF00000F);
constexpr TColor clInfoBk = int(0xFF000018);
constexpr TColor clWindow = int(0xFF000005);
constexpr TColor clHighlight = int(0xFF00000D);

namespace Graphics {
QColor ToQColor(TColor color);
} // namespace Graphics

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// A control's font. Height is in pixels as stored (negative: character height
// without internal leading), so -11 is 8 points at 96 pixels per inch.
struct TFont
{
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;
    int Style = 0;
    TColor Color = clWindowText;

    QFont toQFont() const;
};
