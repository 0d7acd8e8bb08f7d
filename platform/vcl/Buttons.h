#pragma once

#include "Controls.h"

#include <QPixmap>

class QToolButton;

// A flat tool button with a glyph. A glyph holding NumGlyphs images side by
// side gives the normal image first, then the disabled one.
class TSpeedButton : public TControl
{
public:
    explicit TSpeedButton(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
    void SetGlyph(const QPixmap &glyph, int numGlyphs);
    void SetFlat(bool flat);
    // As a click does: fires OnClick, only while the button is enabled.
    void Click();

protected:
    QToolButton *button() const;
};
