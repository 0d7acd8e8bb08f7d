#pragma once

#include "Controls.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;

class TLabel : public TControl
{
public:
    explicit TLabel(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
    // Off keeps the stored size instead of fitting the text.
    void SetAutoSize(bool autoSize);

private:
    QLabel *label() const;
    // An auto-sized label takes the size of its text in its font.
    void fitText();
    bool m_autoSize = true;
};

class TGroupBox : public TWinControl
{
public:
    explicit TGroupBox(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
};

// A captioned button with a checked state.
class TButtonControl : public TWinControl
{
public:
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool Checked() const;
    void SetChecked(bool checked);

protected:
    TButtonControl(TComponent *AOwner, QAbstractButton *button);

private:
    QAbstractButton *button() const;
};

// Radio buttons with the same parent exclude each other.
class TRadioButton : public TButtonControl
{
public:
    explicit TRadioButton(TComponent *AOwner);
};

class TCheckBox : public TButtonControl
{
public:
    explicit TCheckBox(TComponent *AOwner);
};

class TCustomEdit : public TWinControl
{
public:
    explicit TCustomEdit(TComponent *AOwner);
    QString Text() const;
    void SetText(const QString &text);

protected:
    QLineEdit *lineEdit() const;
};
