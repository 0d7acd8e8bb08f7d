#include "Pesqlista.h"

#include "ADOIBQuery.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Forms.h"
#include "KeyList.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Pesqlista {
namespace {

// The visible fields, in their order, under their labels and widths.
std::vector<TField *> shownFields(TDataSet &set)
{
    std::vector<TField *> fields;
    for (TField *field : set.Fields())
        if (field->Visible())
            fields.push_back(field);
    return fields;
}

class ListDialog : public ListChooser
{
public:
    std::optional<QList<int>> Pick(TDataSource &source, const QString &caption, const QList<int> &preselected) override
    {
        TDataSet &set = *source.DataSet();
        const auto fields = shownFields(set);
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("frmPesquisaLista"));
        dialog.setWindowTitle(caption);
        QTableWidget table(set.RecordCount(), int(fields.size()));
        table.setEditTriggers(QAbstractItemView::NoEditTriggers);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.verticalHeader()->hide();
        for (int c = 0; c < int(fields.size()); ++c) {
            table.setHorizontalHeaderItem(c, new QTableWidgetItem(fields[c]->DisplayLabel()));
            const int width = dynamic_cast<TADOIBStringField *>(fields[c])
                                  ? static_cast<TADOIBStringField *>(fields[c])->DisplayWidth() : fields[c]->Size();
            table.setColumnWidth(c, qBound(40, width * table.fontMetrics().averageCharWidth() + 12, 400));
        }
        for (int r = 0; r < set.RecordCount(); ++r)
            for (int c = 0; c < int(fields.size()); ++c) {
                auto item = new QTableWidgetItem(fields[c]->DisplayTextAt(r));
                if (c == 0) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(preselected.contains(r) ? Qt::Checked : Qt::Unchecked);
                }
                table.setItem(r, c, item);
            }
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(&buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(&buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto layout = new QVBoxLayout(&dialog);
        layout->addWidget(&table);
        layout->addWidget(&buttons);
        dialog.resize(560, 360);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QList<int> picked;
        for (int r = 0; r < table.rowCount(); ++r)
            if (table.item(r, 0)->checkState() == Qt::Checked)
                picked.append(r);
        return picked;
    }
};

ListDialog listDialog;
ListChooser *current = &listDialog;

} // namespace

void SetListChooser(ListChooser *chooser)
{
    current = chooser ? chooser : &listDialog;
}

namespace {

// The keys picked before, if `keys` holds a list at all.
QSet<QString> previousKeys(const AnsiString &keys)
{
    try {
        const QStringList list = Wire::KeyList::parse(keys.toQString());
        return {list.begin(), list.end()};
    } catch (const Wire::KeyList::EKeyList &) {
        return {};
    }
}

} // namespace

void PesquisaLista(TDataSource *source, const AnsiString &keyField, const AnsiString &title, bool, AnsiString &keys)
{
    const QString text = title.toQString();
    const QString caption = text.section(QLatin1Char('|'), 0, 0);
    const QString emptyMessage = text.section(QLatin1Char('|'), 1);
    TDataSet *set = source ? source->DataSet() : nullptr;
    if (!set || set->IsEmpty()) {
        Dialogs::ShowMessage(Dialogs::MessageKind::Information, emptyMessage);
        return;
    }
    TField *key = set->FieldByName(keyField.toQString());
    const QSet<QString> previous = previousKeys(keys);
    QList<int> preselected;
    for (int r = 0; r < set->RecordCount(); ++r)
        if (previous.contains(key->AsStringAt(r).toQString()))
            preselected << r;
    const auto picked = current->Pick(*source, caption, preselected);
    if (!picked)
        return;
    QStringList chosen;
    for (int r : *picked)
        chosen << key->AsStringAt(r).toQString();
    keys = AnsiString(Wire::KeyList::format(chosen));
}

} // namespace Pesqlista
