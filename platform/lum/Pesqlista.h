#pragma once

#include "AnsiString.h"

#include <QStringList>

#include <optional>

class TDataSource;

// The modal multi-select list of a data source's rows.
namespace Pesqlista {

// What a list shows and what the user picks, so tests can stand in for the
// user. `Pick` returns the picked rows (0-based), or nothing when cancelled.
class ListChooser
{
public:
    virtual ~ListChooser() = default;
    virtual std::optional<QList<int>> Pick(TDataSource &source, const QString &caption, const QList<int> &preselected) = 0;
};

// nullptr restores the real dialog.
void SetListChooser(ListChooser *chooser);

// Opens the list on the rows of `source`. `title` is the caption, "|", and
// the message for an empty list. On return `keys` holds the key field values
// of the picked rows as a key list (Wire::KeyList), empty when none is; a
// cancelled list leaves it as it was. An empty table shows its message and
// empties it: no row is there to be picked. `flag` is reserved and not used.
void PesquisaLista(TDataSource *source, const AnsiString &keyField, const AnsiString &title, bool flag, AnsiString &keys);

} // namespace Pesqlista
