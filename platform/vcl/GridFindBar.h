#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// The find box of a grid: "Localizar:" and a line. Typing looks for the text
// from the current row on; Enter or F3 goes to the next match, Shift with
// either to the previous one; Esc closes the box and gives the grid back the
// keyboard. A text that no row holds colours the line and says so.
class GridFindBar : public QWidget
{
    Q_OBJECT

public:
    // `find(text, forward, again)` moves to a match and tells whether there
    // was one; `again` is false while typing, when the current row may match.
    using Finder = std::function<bool(const QString &text, bool forward, bool again)>;

    GridFindBar(Finder finder, QWidget *parent = nullptr);

    void open();
    QString text() const;
    bool lastFound() const { return m_found; }
    // Looks again for the last text, as F3 does in the grid.
    void findAgain(bool forward);

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool forward, bool again);
    void showFound(bool found);

    Finder m_finder;
    QLabel *m_label;
    QLineEdit *m_line;
    bool m_found = true;
};
