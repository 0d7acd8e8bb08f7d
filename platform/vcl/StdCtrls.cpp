/*
 * Puts labels, group boxes, buttons and line edits behind component classes. A constructor creates
 * the matching Qt widget and hands it to the base class, and the accessors cast Widget() back to
 * that type, so the two must be changed together. Text and checked state live in the Qt widget,
 * not in a copy. Labels also resize themselves when their caption or font changes.
 */
#include "StdCtrls.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Runs `changed` whenever the widget's font changes, its own or the one it
// takes from its parent.
class FontWatch : public QObject
{
public:
    FontWatch(QWidget *widget, std::function<void()> changed) : QObject(widget), m_changed(std::move(changed))
    {
        // The watch is a child of the widget it filters, so Qt deletes it along with the widget.
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            m_changed();
        // False lets the event go on to the widget, which still has to handle the font change
        // itself.
        return false;
    }

private:
    std::function<void()> m_changed;
};

} // namespace

TLabel::TLabel(TComponent *AOwner) : TControl(AOwner, new QLabel)
{
    new FontWatch(label(), [this] { fitText(); });
}

QLabel *TLabel::label() const { return static_cast<QLabel *>(Widget()); }

QString TLabel::Caption() const { return label()->text(); }

void TLabel::SetCaption(const QString &caption)
{
    label()->setText(caption);
    fitText();
}

void TLabel::fitText()
{
    // The position stays and the size follows the size hint, which depends on both text and font;
    // hence the calls from SetCaption() and from the font watch.
    if (m_autoSize)
        SetBounds(Left(), Top(), label()->sizeHint().width(), label()->sizeHint().height());
}

// Stores the flag without resizing; switching it on takes effect at the next caption or font
// change.
void TLabel::SetAutoSize(bool autoSize) { m_autoSize = autoSize; }

TGroupBox::TGroupBox(TComponent *AOwner) : TWinControl(AOwner, new QGroupBox) {}

QString TGroupBox::Caption() const { return static_cast<QGroupBox *>(Widget())->title(); }
void TGroupBox::SetCaption(const QString &caption) { static_cast<QGroupBox *>(Widget())->setTitle(caption); }

TButtonControl::TButtonControl(TComponent *AOwner, QAbstractButton *button) : TWinControl(AOwner, button)
{
    // Qt emits clicked for the user's action but not for setChecked(), so setting the state from
    // code does not run Click().
    QObject::connect(button, &QAbstractButton::clicked, [this] { Click(); });
}

QAbstractButton *TButtonControl::button() const { return static_cast<QAbstractButton *>(Widget()); }
QString TButtonControl::Caption() const { return button()->text(); }
void TButtonControl::SetCaption(const QString &caption) { button()->setText(caption); }
bool TButtonControl::Checked() const { return button()->isChecked(); }
void TButtonControl::SetChecked(bool checked) { button()->setChecked(checked); }

TRadioButton::TRadioButton(TComponent *AOwner) : TButtonControl(AOwner, new QRadioButton) {}

TCheckBox::TCheckBox(TComponent *AOwner) : TButtonControl(AOwner, new QCheckBox) {}

TCustomEdit::TCustomEdit(TComponent *AOwner) : TWinControl(AOwner, new QLineEdit) {}

QLineEdit *TCustomEdit::lineEdit() const { return static_cast<QLineEdit *>(Widget()); }
QString TCustomEdit::Text() const { return lineEdit()->text(); }
void TCustomEdit::SetText(const QString &text) { lineEdit()->setText(text); }
