#pragma once

#include "Controls.h"
#include "TDateTime.h"

#include <QPixmap>
#include <QStringList>

#include <optional>

class QLineEdit;
class QToolButton;

// The library's masked date edit: dd/mm/yyyy typed over a mask, a button
// that opens a calendar, the text in ValidDateColor while it holds a valid
// date, whose week day shows as the hint.
class TDateEditPlus : public TWinControl
{
public:
    explicit TDateEditPlus(TComponent *AOwner);

    // The text as shown, mask separators included: "  /  /    " when empty.
    QString Text() const;
    void SetText(const QString &text);

    // The typed date at midnight (or with the time of day when SaveTime is
    // on); the zero date, 30/12/1899, when the text holds no valid date.
    TDateTime GetDate() const;
    void SetDate(TDateTime date);
    // True when the text is a whole, possible date.
    bool HasDate() const { return typedDate().has_value(); }

    // Reports a text that is not a date with the edit's own message and keeps
    // the focus in the edit; an empty edit is no error.
    void CheckValidDate();

    void SetValidDateColor(TColor color);
    void SetSaveTime(bool saveTime) { m_saveTime = saveTime; }
    void SetNomeSemana(const QStringList &names) { m_weekDays = names; }
    void SetButtonBitmap(const QPixmap &bitmap);
    void SetEditColor(TColor color);

    QLineEdit *LineEdit() const { return m_edit; }

private:
    TDateEditPlus(TComponent *AOwner, QWidget *frame);
    std::optional<QDate> typedDate() const;
    void textChanged();
    void openCalendar();

    QLineEdit *m_edit;
    QToolButton *m_button;
    TColor m_validColor = clWindowText;
    bool m_saveTime = false;
    QStringList m_weekDays;
};
