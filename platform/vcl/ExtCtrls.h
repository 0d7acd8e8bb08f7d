#pragma once

#include "Controls.h"

#include <QPixmap>

class QLabel;

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl
{
public:
    explicit TPanel(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
    void SetBevelOuter(TBevelCut bevel);
    // The space between the bevel and the aligned children.
    void SetBorderWidth(int width);

private:
    QLabel *m_caption;
};

// Holds a picture; a hidden image is only a store for it.
class TImage : public TControl
{
public:
    explicit TImage(TComponent *AOwner);
    const TBitmap &Picture() const { return m_picture; }
    void SetPicture(const TBitmap &picture);
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }

private:
    TBitmap m_picture;
    bool m_autoSize = false;
};
