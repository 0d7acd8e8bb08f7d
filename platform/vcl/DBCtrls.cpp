/*
 * Binds two controls to a data set through a data link: a label showing one field and a bar of
 * four move buttons. Link notifications end in refresh(), which reads the set again and updates
 * the widgets. Button clicks run the other way, moving the set inside the event guard.
 */
#include "DBCtrls.h"

#include "Field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TDBText::TDBText(TComponent *AOwner) : TControl(AOwner, new QLabel) {}

QLabel *TDBText::label() const { return static_cast<QLabel *>(Widget()); }

void TDBText::SetDataField(const QString &fieldName)
{
    m_dataField = fieldName;
    refresh();
}

QString TDBText::Caption() const
{
    return label()->text();
}

void TDBText::refresh()
{
    TDataSet *set = DataSet();
    // With no set, no field name or no field found, the label goes blank instead of keeping the
    // previous record's text.
    const TField *field = set && !m_dataField.isEmpty() ? set->FindField(m_dataField) : nullptr;
    label()->setText(field ? field->DisplayText() : QString());
}

namespace {
QToolButton *navigatorButton(QWidget *bar, const char *name, const QString &text, const QString &hint)
{
    auto button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The bar must already have its layout when this runs, so the constructor creates the layout
    // before the first button.
    bar->layout()->addWidget(button);
    return button;
}
} // namespace

TDBNavigator::TDBNavigator(TComponent *AOwner) : TWinControl(AOwner, new QWidget)
{
    auto layout = new QHBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_first = navigatorButton(Widget(), "nbFirst", QStringLiteral("|◀"), QStringLiteral("Primeiro"));
    m_prior = navigatorButton(Widget(), "nbPrior", QStringLiteral("◀"), QStringLiteral("Anterior"));
    m_next = navigatorButton(Widget(), "nbNext", QStringLiteral("▶"), QStringLiteral("Próximo"));
    m_last = navigatorButton(Widget(), "nbLast", QStringLiteral("▶|"), QStringLiteral("Último"));
    // The set is looked up at each click, not captured here, so a data source assigned later is
    // followed; without a set the click does nothing.
    auto move = [this](auto step) {
        return [this, step] {
            if (TDataSet *set = DataSet())
                Controls::FireEvent([set, step] { step(*set); });
        };
    };
    QObject::connect(m_first, &QToolButton::clicked, move([](TDataSet &s) { s.First(); }));
    QObject::connect(m_prior, &QToolButton::clicked, move([](TDataSet &s) { s.Prior(); }));
    QObject::connect(m_next, &QToolButton::clicked, move([](TDataSet &s) { s.Next(); }));
    QObject::connect(m_last, &QToolButton::clicked, move([](TDataSet &s) { s.Last(); }));
    refresh();
}

void TDBNavigator::refresh()
{
    TDataSet *set = DataSet();
    const bool rows = set && !set->IsEmpty();
    // RecNo counts from 1. With 5 rows, RecNo 1 disables first and prior, and RecNo 5 disables
    // next and last; a single row disables all four, as an empty or absent set does.
    const bool atFirst = !rows || set->RecNo() <= 1;
    const bool atLast = !rows || set->RecNo() >= set->RecordCount();
    m_first->setEnabled(!atFirst);
    m_prior->setEnabled(!atFirst);
    m_next->setEnabled(!atLast);
    m_last->setEnabled(!atLast);
}
