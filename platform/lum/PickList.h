#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QSet>
#include <QSortFilterProxyModel>

#include <vector>

class QLineEdit;
class QTableView;
class TDataSet;
class TField;

namespace Pesqlista {

// The rows of a set under its visible fields, each row with a tick in the
// first column. Texts are read from the fields when a view asks for them.
class PickListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    PickListModel(const TDataSet &set, std::vector<TField *> fields, const QList<int> &ticked, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const std::vector<TField *> &fields() const { return m_fields; }
    void toggle(int row);
    // The ticked rows, in the set's order.
    QList<int> ticked() const;

private:
    int m_rowCount;
    std::vector<TField *> m_fields;
    QSet<int> m_ticked;
};

// Keeps the rows any of whose texts holds the searched text, letter case
// and accents aside: "joao" finds "João", "c00" the code "C001".
class PickListFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSearch(const QString &text);

    // The text as it is compared: accents dropped, letter case folded.
    static QString folded(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_search;
};

// The modal list: a search box over the rows (Down goes from it into the
// list), Space ticking the row under the cursor whichever column it is in,
// Enter confirming and Esc cancelling.
class PickListDialog : public QDialog
{
public:
    PickListDialog(const TDataSet &set, const QString &caption, const QList<int> &ticked, QWidget *parent = nullptr);

    QLineEdit *searchBox() const { return m_search; }
    QTableView *view() const { return m_view; }
    PickListModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PickListModel *m_model;
    PickListFilter *m_filter;
    QLineEdit *m_search;
    QTableView *m_view;
};

} // namespace Pesqlista
