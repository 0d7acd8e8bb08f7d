/*
 * Wraps a masked line edit and a calendar button in one frame widget that acts as a single
 * control. typedDate() is the one parser: reading, checking, colouring and the calendar all go
 * through it, so they agree on what counts as a date. Whether the text comes from typing,
 * SetText(), SetDate() or the calendar, a change of it runs textChanged(), which refreshes colour
 * and hint.
 */
#include "DateEditPlus.h"

#include "Consiste.h"
#include "Dialogs.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
} // namespace

TDateEditPlus::TDateEditPlus(TComponent *AOwner) : TDateEditPlus(AOwner, new QWidget) {}

// The frame is created by the public constructor so that the base class and both child widgets can
// receive the same one.
TDateEditPlus::TDateEditPlus(TComponent *AOwner, QWidget *frame)
    : TWinControl(AOwner, frame), m_edit(new QLineEdit(frame)), m_button(new QToolButton(frame))
{
    auto layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    m_edit->setInputMask(QStringLiteral("99/99/9999;_"));
    // Focus given to the frame lands in the edit, and the button takes none, so the control is a
    // single tab stop.
    frame->setFocusProxy(m_edit);
    frame->setFocusPolicy(Qt::StrongFocus);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(true);
    m_button->setToolTip(QStringLiteral("Calendário"));
    QObject::connect(m_edit, &QLineEdit::textChanged, [this] { textChanged(); });
    QObject::connect(m_button, &QToolButton::clicked, [this] { Controls::FireEvent([this] { openCalendar(); }); });
}

QString TDateEditPlus::Text() const
{
    // The mask's blank shows as '_' while typing; the text reads with spaces.
    return m_edit->displayText().replace(QLatin1Char('_'), QLatin1Char(' '));
}

void TDateEditPlus::SetText(const QString &text)
{
    m_edit->setText(text);
    // Typing into a cleared mask starts at its first place, not after it.
    if (m_edit->text().remove(QLatin1Char('/')).isEmpty())
        m_edit->setCursorPosition(0);
}

std::optional<QDate> TDateEditPlus::typedDate() const
{
    // An impossible date such as 31/02/2024 fits the mask but fails here, as does a half-typed
    // one.
    const QDate date = QDate::fromString(m_edit->text(), dateFormat);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

TDateTime TDateEditPlus::GetDate() const
{
    const auto date = typedDate();
    if (!date)
        return TDateTime();
    // The time is that of this call, not of the typing.
    return m_saveTime ? TDateTime::fromDateTime(QDateTime(*date, QTime::currentTime())) : TDateTime::fromDate(*date);
}

void TDateEditPlus::SetDate(TDateTime date)
{
    m_edit->setText(date.date().toString(dateFormat));
}

void TDateEditPlus::CheckValidDate()
{
    if (Consiste::EmptyString(Text()) || typedDate())
        return;
    SetFocus();
    Dialogs::ShowMessage(Dialogs::MessageKind::Error, QStringLiteral("\"%1\" não é uma data válida.").arg(Text().trimmed()));
}

void TDateEditPlus::SetValidDateColor(TColor color)
{
    m_validColor = color;
    textChanged();
}

void TDateEditPlus::SetEditColor(TColor color)
{
    // Starting from the current palette keeps the text colour that textChanged() set;
    // textChanged() keeps the background in the same way.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Graphics::ToQColor(color));
    m_edit->setPalette(palette);
}

void TDateEditPlus::SetButtonBitmap(const QPixmap &bitmap)
{
    m_button->setIcon(QIcon(bitmap));
    m_button->setIconSize(bitmap.size());
}

void TDateEditPlus::textChanged()
{
    const auto date = typedDate();
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, Graphics::ToQColor(date ? m_validColor : Font().Color));
    m_edit->setPalette(palette);
    // Qt counts Monday as 1 to Sunday as 7, so the remainder gives Sunday 0, Monday 1, Saturday 6.
    // A list of names too short for the day gives an empty hint.
    const int weekDay = date ? date->dayOfWeek() % 7 : -1; // Sunday first
    m_edit->setToolTip(date && weekDay < m_weekDays.size() ? m_weekDays.at(weekDay) : QString());
}

void TDateEditPlus::openCalendar()
{
    auto calendar = new QCalendarWidget(Widget());
    calendar->setWindowFlags(Qt::Popup);
    // Each opening builds a new calendar, which deletes itself when closed, by a pick or by a
    // click outside.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setFirstDayOfWeek(Qt::Sunday);
    if (const auto date = typedDate())
        calendar->setSelectedDate(*date);
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [this, calendar](QDate date) {
        m_edit->setText(date.toString(dateFormat));
        calendar->close();
        m_edit->setFocus();
    });
    // A popup is a window of its own, so its place is in screen coordinates: just under the
    // frame's lower left corner.
    calendar->move(Widget()->mapToGlobal(QPoint(0, Widget()->height())));
    calendar->show();
}
