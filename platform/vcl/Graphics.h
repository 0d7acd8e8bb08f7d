#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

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
    // The installed family that stands in for a stored one.
    static QString StandIn(const QString &family);
    // The bold caption font of the screens' group boxes and captions.
    static TFont Bold()
    {
        TFont font;
        font.Style = fsBold;
        return font;
    }
};

// A rectangle as the platform gives it: Right and Bottom lie just outside.
struct TRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect toQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    friend bool operator==(const TRect &, const TRect &) = default;
};

// A picture held in memory; an empty bitmap is 0 by 0.
class TBitmap
{
public:
    TBitmap() = default;
    explicit TBitmap(QImage image) : m_image(std::move(image)) {}

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }
    void Assign(const TBitmap &other) { m_image = other.m_image; }
    const QImage &Image() const { return m_image; }

private:
    QImage m_image;
};

// Drawing on a control's surface, with the brush the control chose.
class TCanvas
{
public:
    explicit TCanvas(QPainter &painter) : m_painter(painter) {}

    QBrush Brush;

    void FillRect(const TRect &rect);
    // Copies `source` of `bitmap` to `dest`, unscaled; pixels of the
    // transparent colour take the brush instead. Nothing is drawn outside the
    // bitmap or the destination.
    void BrushCopy(const TRect &dest, const TBitmap &bitmap, const TRect &source, TColor transparent);

private:
    QPainter &m_painter;
};
