/*
 * Builds a framed panel with a centred caption, and an image control, on Qt frames and labels.
 * Their setters pass straight to the widget or to the base class's bounds and margins.
 */
#include "ExtCtrls.h"

#include <QFrame>
#include <QLabel>

TPanel::TPanel(TComponent *AOwner) : TWinControl(AOwner, new QFrame), m_caption(new QLabel(Widget()))
{
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->hide();
    SetBevelOuter(bvRaised);
}

QString TPanel::Caption() const { return m_caption->text(); }

void TPanel::SetCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    m_caption->resize(Widget()->size());
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    auto frame = static_cast<QFrame *>(Widget());
    // With bvNone the shadow becomes Raised, but NoFrame draws none.
    frame->setFrameShape(bevel == bvNone ? QFrame::NoFrame : QFrame::Panel);
    frame->setFrameShadow(bevel == bvLowered ? QFrame::Sunken : QFrame::Raised);
}

void TPanel::SetBorderWidth(int width)
{
    // A width of 5 keeps aligned children 5 pixels from each edge; nothing is drawn there.
    SetAlignMargins(QMargins(width, width, width, width));
}

TImage::TImage(TComponent *AOwner) : TControl(AOwner, new QLabel) {}

void TImage::SetPicture(const TBitmap &picture)
{
    m_picture = picture;
    static_cast<QLabel *>(Widget())->setPixmap(QPixmap::fromImage(picture.Image()));
    // Left and Top stay; only the size follows the bitmap.
    if (m_autoSize)
        SetBounds(Left(), Top(), picture.Width(), picture.Height());
}
