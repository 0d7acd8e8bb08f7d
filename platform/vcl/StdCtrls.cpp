#include "StdCtrls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TLabel::TLabel(TComponent *AOwner) : TControl(AOwner, new QLabel) {}

QLabel *TLabel::label() const { return static_cast<QLabel *>(Widget()); }

QString TLabel::Caption() const { return label()->text(); }

void TLabel::SetCaption(const QString &caption)
{
    label()->setText(caption);
    if (m_autoSize)
        SetBounds(Left(), Top(), label()->sizeHint().width(), label()->sizeHint().height());
}

void TLabel::SetAutoSize(bool autoSize) { m_autoSize = autoSize; }

TGroupBox::TGroupBox(TComponent *AOwner) : TWinControl(AOwner, new QGroupBox) {}

QString TGroupBox::Caption() const { return static_cast<QGroupBox *>(Widget())->title(); }
void TGroupBox::SetCaption(const QString &caption) { static_cast<QGroupBox *>(Widget())->setTitle(caption); }

TRadioButton::TRadioButton(TComponent *AOwner) : TWinControl(AOwner, new QRadioButton)
{
    QObject::connect(button(), &QAbstractButton::clicked, [this] { Click(); });
}

QAbstractButton *TRadioButton::button() const { return static_cast<QAbstractButton *>(Widget()); }
QString TRadioButton::Caption() const { return button()->text(); }
void TRadioButton::SetCaption(const QString &caption) { button()->setText(caption); }
bool TRadioButton::Checked() const { return button()->isChecked(); }
void TRadioButton::SetChecked(bool checked) { button()->setChecked(checked); }

TCheckBox::TCheckBox(TComponent *AOwner) : TWinControl(AOwner, new QCheckBox)
{
    QObject::connect(button(), &QAbstractButton::clicked, [this] { Click(); });
}

QAbstractButton *TCheckBox::button() const { return static_cast<QAbstractButton *>(Widget()); }
QString TCheckBox::Caption() const { return button()->text(); }
void TCheckBox::SetCaption(const QString &caption) { button()->setText(caption); }
bool TCheckBox::Checked() const { return button()->isChecked(); }
void TCheckBox::SetChecked(bool checked) { button()->setChecked(checked); }

TCustomEdit::TCustomEdit(TComponent *AOwner) : TWinControl(AOwner, new QLineEdit) {}

QLineEdit *TCustomEdit::lineEdit() const { return static_cast<QLineEdit *>(Widget()); }
QString TCustomEdit::Text() const { return lineEdit()->text(); }
void TCustomEdit::SetText(const QString &text) { lineEdit()->setText(text); }
