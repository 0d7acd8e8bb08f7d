/*
 * Typing, Enter and F3 all end in find(), which hands the text to the supplied finder and passes
 * its answer to showFound() for display. The bar knows no grid: moving the row is the finder's
 * job, and taking the keyboard back falls to whoever handles closed().
 */
#include "GridFindBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

GridFindBar::GridFindBar(Finder finder, QWidget *parent) : QWidget(parent), m_finder(std::move(finder))
{
    setObjectName(QStringLiteral("GridFindBar"));
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    m_label = new QLabel(QStringLiteral("Localizar:"), this);
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("edtLocalizar"));
    m_line->setClearButtonEnabled(true);
    m_line->setFixedWidth(160);
    m_line->installEventFilter(this);
    m_label->setBuddy(m_line);
    layout->addWidget(m_label);
    layout->addWidget(m_line);
    // Unlike textChanged, textEdited stays silent on setText(). Passing again as false lets the
    // current row still match as the text grows.
    connect(m_line, &QLineEdit::textEdited, this, [this] { find(true, false); });
    hide();
}

void GridFindBar::open()
{
    show();
    m_line->setFocus(Qt::ShortcutFocusReason);
    m_line->selectAll();
}

QString GridFindBar::text() const
{
    return m_line->text();
}

void GridFindBar::findAgain(bool forward)
{
    if (m_line->text().isEmpty())
        open();
    else
        find(forward, true);
}

void GridFindBar::find(bool forward, bool again)
{
    if (m_line->text().isEmpty()) {
        // An empty text counts as found, so clearing the line removes the tint without calling the
        // finder.
        showFound(true);
        return;
    }
    showFound(m_finder(m_line->text(), forward, again));
}

void GridFindBar::showFound(bool found)
{
    m_found = found;
    // Starting from the bar's own palette drops the tint left by an earlier miss.
    QPalette palette = m_line->parentWidget()->palette();
    if (!found)
        palette.setColor(QPalette::Base, QColor(255, 220, 220));
    m_line->setPalette(palette);
    m_line->setToolTip(found ? QString() : QStringLiteral("Nenhuma linha contém \u201c%1\u201d.").arg(m_line->text()));
}

bool GridFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_line || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool backwards = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        // Shift+F3 gives forward false and again true; returning true keeps the key from the line
        // edit.
        find(!backwards, true);
        return true;
    case Qt::Key_Escape:
        hide();
        emit closed();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
