/*
 * Keeps the current record, its Bof and Eof flags and the reading order of a set whose rows are
 * stored by a derived class. Moves end in moveTo, which tells the attached sources when the row
 * really changes; opening and closing go through SetActive, which tells them of the state first
 * and of the new rows after. Row numbers here are positions in the reading order, and StoredRow
 * turns them into storage rows.
 */
#include "DataSet.h"

#include "DataSource.h"
#include "Field.h"
#include "SysUtils.h"

#include <algorithm>

TDataSet::TDataSet(TComponent *AOwner) : TComponent(AOwner) {}

// The fields and sources must let go of this set while its lists still
// exist. Only the links hear of it: a user's state-change handler must not run
// while its form is being torn down.
TDataSet::~TDataSet()
{
    // Once the set is inactive, RecordCount answers 0 without calling StoredRecordCount, whose
    // override is already gone at this point of destruction.
    m_state = dsInactive;
    for (TField *field : std::vector<TField *>(m_fields))
        field->SetDataSet(nullptr);
    DestroyComponents();
    for (TDataSource *source : std::vector<TDataSource *>(m_sources)) {
        // The source drops its pointer before its links are told, so they find no set rather than
        // one half destroyed.
        source->setDataSetLink(nullptr);
        source->notifyLinks(TDataSource::Change::Active);
    }
}

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    // The state changes first because RecordCount depends on it. A closed set and an open, empty
    // one both end with Bof and Eof true.
    m_state = active ? dsBrowse : dsInactive;
    m_order.clear();
    m_row = 0;
    m_bof = true;
    m_eof = RecordCount() == 0;
    notifyStateChanged();
    if (active)
        notifyDataChanged(true);
}

int TDataSet::RecordCount() const
{
    return Active() ? StoredRecordCount() : 0;
}

int TDataSet::RecNo() const
{
    return IsEmpty() ? 0 : m_row + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    if (IsEmpty())
        return;
    m_bof = m_eof = false;
    // Out-of-range numbers land on the nearest end: with 10 records, 0 goes to record 1 and 99 to
    // record 10, with neither flag set.
    moveTo(std::clamp(recNo, 1, RecordCount()) - 1);
}

void TDataSet::First()
{
    if (IsEmpty())
        return;
    m_bof = true;
    m_eof = false;
    moveTo(0);
}

void TDataSet::Last()
{
    if (IsEmpty())
        return;
    m_bof = false;
    m_eof = true;
    moveTo(RecordCount() - 1);
}

int TDataSet::MoveBy(int distance)
{
    if (IsEmpty() || distance == 0)
        return 0;
    // The sum is made in 64 bits so that a large distance cannot overflow. With 10 records and
    // m_row 8, a distance of 5 wants row 13, stops at row 9, returns 1 and sets Eof.
    const qint64 wanted = qint64(m_row) + distance;
    const int target = int(std::clamp<qint64>(wanted, 0, RecordCount() - 1));
    const int moved = target - m_row;
    m_bof = wanted < 0;
    m_eof = wanted >= RecordCount();
    moveTo(target);
    return moved;
}

// The flags are set before the sources hear, so their handlers see them.
void TDataSet::moveTo(int row)
{
    // Prior on the first record sets Bof but stays on its row, so no source hears of it.
    if (row == m_row)
        return;
    m_row = row;
    notifyDataChanged(false);
}

TField *TDataSet::FindField(const QString &fieldName) const
{
    const auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const TField *field) {
        return field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    return it == m_fields.end() ? nullptr : *it;
}

TField *TDataSet::FieldByName(const QString &fieldName) const
{
    if (TField *field = FindField(fieldName))
        return field;
    throw Exception(QStringLiteral("%1: campo \"%2\" não encontrado.").arg(Name(), fieldName));
}

void TDataSet::addField(TField *field)
{
    m_fields.push_back(field);
    fieldsChanged();
}

void TDataSet::removeField(TField *field)
{
    std::erase(m_fields, field);
    fieldsChanged();
}

int TDataSet::StorageIndex(const TField &field)
{
    return field.m_storageIndex;
}

void TDataSet::BindStorage(TField &field, int index)
{
    field.m_storageIndex = index;
}

void TDataSet::addSource(TDataSource *source)
{
    m_sources.push_back(source);
}

void TDataSet::removeSource(TDataSource *source)
{
    std::erase(m_sources, source);
}

// A handler may detach a source while others are being told: each is
// checked to still be attached before it hears.
void TDataSet::notifyStateChanged()
{
    for (TDataSource *source : std::vector<TDataSource *>(m_sources))
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->stateChanged();
}

void TDataSet::notifyDataChanged(bool wholeSet)
{
    for (TDataSource *source : std::vector<TDataSource *>(m_sources))
        if (std::find(m_sources.begin(), m_sources.end(), source) != m_sources.end())
            source->dataChanged(wholeSet);
}

void TDataSet::SetRecordOrder(std::vector<int> order)
{
    const int count = RecordCount();
    if (!order.empty()) {
        std::vector<bool> seen(size_t(count), false);
        if (int(order.size()) != count)
            throw Exception(QStringLiteral("%1: a ordem dada tem %2 registros, o conjunto tem %3.")
                                .arg(Name()).arg(order.size()).arg(count));
        // With the length already equal to the row count, a list in range and without repeats must
        // be a permutation: for three rows {2, 0, 1} passes, {0, 0, 1} fails at its second entry.
        for (int stored : order) {
            if (stored < 0 || stored >= count || seen[size_t(stored)])
                throw Exception(QStringLiteral("%1: a ordem dada não é uma permutação dos registros.").arg(Name()));
            seen[size_t(stored)] = true;
        }
    }
    // The current record is remembered by its stored row, read through the old order before that
    // is replaced. With stored row 1 current, the new order {2, 0, 1} puts it at position 2, so
    // RecNo becomes 3.
    const int current = IsEmpty() ? -1 : StoredRow(m_row);
    m_order = std::move(order);
    if (current >= 0 && !m_order.empty())
        m_row = int(std::find(m_order.begin(), m_order.end(), current) - m_order.begin());
    else if (current >= 0)
        m_row = current;
    if (current >= 0)
        m_bof = m_eof = false;
    notifyDataChanged(false);
}

std::optional<int> TDataSet::ActiveRow() const
{
    // A painted row outside the set is ignored and the fields fall back to the current record.
    if (m_paintingRow && *m_paintingRow >= 0 && *m_paintingRow < RecordCount())
        return m_paintingRow;
    if (RecNo() == 0)
        return std::nullopt;
    return RecNo() - 1;
}
