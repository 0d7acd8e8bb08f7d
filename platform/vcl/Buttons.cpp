/*
 * Wraps a QToolButton as a TControl. Qt's clicked signal enters Click(), which passes on to
 * TControl::Click only while the button is enabled, and SetGlyph cuts one strip of images into the
 * icon's states.
 */
#include "Buttons.h"

#include <QBitmap>
#include <QIcon>
#include <QToolButton>

TSpeedButton::TSpeedButton(TComponent *AOwner) : TControl(AOwner, new QToolButton)
{
    button()->setAutoRaise(true);
    button()->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button(), &QToolButton::clicked, [this] { Click(); });
}

void TSpeedButton::Click()
{
    // Code may call Click() directly, without Qt's own check that the button is enabled.
    if (Enabled())
        TControl::Click();
}

QToolButton *TSpeedButton::button() const { return static_cast<QToolButton *>(Widget()); }
QString TSpeedButton::Caption() const { return button()->text(); }
void TSpeedButton::SetCaption(const QString &caption) { button()->setText(caption); }
void TSpeedButton::SetFlat(bool flat) { button()->setAutoRaise(flat); }

// As the platform does, the glyph's bottom-left pixel names its transparent colour.
void TSpeedButton::SetGlyph(const QPixmap &glyph, int numGlyphs)
{
    // A strip 32 pixels wide with 2 glyphs gives 16 each; qMax keeps a count of 0 from dividing by
    // zero.
    const int width = glyph.width() / qMax(1, numGlyphs);
    QPixmap transparent = glyph;
    const QImage image = glyph.toImage();
    // Masking the whole strip before cutting gives both images the same transparent colour.
    transparent.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    QIcon icon;
    icon.addPixmap(transparent.copy(0, 0, width, glyph.height()), QIcon::Normal);
    if (numGlyphs > 1)
        icon.addPixmap(transparent.copy(width, 0, width, glyph.height()), QIcon::Disabled);
    button()->setIcon(icon);
    button()->setIconSize(QSize(width, glyph.height()));
}
