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
    bool m_autoSize = true;
};

class TGroupBox : public TWinControl
{
public:
    explicit TGroupBox(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
};

// Radio buttons with the same parent exclude each other.
class TRadioButton : public TWinControl
{
public:
    explicit TRadioButton(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool Checked() const;
    void SetChecked(bool checked);

private:
    QAbstractButton *button() const;
};

class TCheckBox : public TWinControl
{
public:
    explicit TCheckBox(TComponent *AOwner);
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool Checked() const;
    void SetChecked(bool checked);

private:
    QAbstractButton *button() const;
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
