#include "Pesqlista.h"

#include "DataSource.h"
#include "Field.h"
#include "Dialogs.h"
#include "KeyList.h"
#include "PickList.h"

#include <QApplication>
#include <QSet>

namespace Pesqlista {
namespace {

class ListDialog : public ListChooser
{
public:
    std::optional<QList<int>> Pick(TDataSource &source, const QString &caption, const QList<int> &preselected) override
    {
        PickListDialog dialog(*source.DataSet(), caption, preselected, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.model()->ticked();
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

// The keys picked before, if `keys` holds a list at all, as the code page
// holds them: a row's key is compared as it is read, without conversion.
QSet<QByteArray> previousKeys(const AnsiString &keys)
{
    QSet<QByteArray> previous;
    try {
        for (const QString &key : Wire::KeyList::parse(keys.toQString()))
            previous.insert(AnsiString(key).bytes());
    } catch (const Wire::KeyList::EKeyList &) {
        return {};
    }
    return previous;
}

} // namespace

void PesquisaLista(TDataSource *source, const AnsiString &keyField, const AnsiString &title, bool, AnsiString &keys)
{
    const QString text = title.toQString();
    const QString caption = text.section(QLatin1Char('|'), 0, 0);
    const QString emptyMessage = text.section(QLatin1Char('|'), 1);
    TDataSet *set = source ? source->DataSet() : nullptr;
    if (!set || set->IsEmpty()) {
        // Nothing can be picked from no rows: an earlier pick goes too.
        keys = AnsiString();
        Dialogs::ShowMessage(Dialogs::MessageKind::Information, emptyMessage);
        return;
    }
    TField *key = set->FieldByName(keyField.toQString());
    const QSet<QByteArray> previous = previousKeys(keys);
    QList<int> preselected;
    for (int r = 0; !previous.isEmpty() && r < set->RecordCount(); ++r)
        if (previous.contains(key->AsStringAt(r).bytes()))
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
