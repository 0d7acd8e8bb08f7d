#pragma once

#include "Classes.h"
#include "DataPacketReader.h"

#include <QString>

#include <optional>
#include <vector>

class TDataSource;
class TField;

enum TDataSetState { dsInactive, dsBrowse };

// A set of rows with declared fields and a current record. It tells the data
// sources that point at it when it opens or closes (state change), when its
// rows are replaced, and when the current record moves, synchronously.
//
// Records are numbered from 1 (RecNo); RecNo is 0 when there is no current
// record. A closed set shows no rows: RecordCount is 0 and IsEmpty is true.
class TDataSet : public TComponent
{
public:
    explicit TDataSet(TComponent *AOwner);
    ~TDataSet() override;

    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return m_state; }

    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }

    int RecNo() const;
    void SetRecNo(int recNo);
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves the current record, stopping at either end; returns how far it moved.
    int MoveBy(int distance);
    // True after Last or an attempt to move past the last record, and when
    // there is none.
    bool Eof() const { return m_eof; }
    // True after opening, First or an attempt to move before the first record.
    bool Bof() const { return m_bof; }

    // While a grid paints a row other than the current one, the fields read
    // that row: the current record stays, and nobody is told.
    class PaintingRow
    {
    public:
        PaintingRow(TDataSet &set, int row) : m_set(set), m_previous(set.m_paintingRow) { set.m_paintingRow = row; }
        ~PaintingRow() { m_set.m_paintingRow = m_previous; }
        PaintingRow(const PaintingRow &) = delete;
        PaintingRow &operator=(const PaintingRow &) = delete;

    private:
        TDataSet &m_set;
        std::optional<int> m_previous;
    };
    // The 0-based row the fields read: the painted one, else the current one.
    std::optional<int> ActiveRow() const;

    // The order the records are read in, as the stored rows that stand at
    // RecNo 1, 2, ...: a permutation of them, or empty for the stored order.
    // The current record stays current wherever it goes; closing the set
    // returns it to the stored order. Raises Exception for a list that is
    // not a permutation of the rows.
    void SetRecordOrder(std::vector<int> order);
    const std::vector<int> &RecordOrder() const { return m_order; }
    // The stored row read at a 0-based record position.
    int StoredRow(int row) const { return m_order.empty() ? row : m_order[size_t(row)]; }

    const std::vector<TField *> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    // Matched by field name, case-insensitively; FindField returns nullptr for
    // an unknown name, FieldByName raises Exception naming it.
    TField *FindField(const QString &fieldName) const;
    TField *FieldByName(const QString &fieldName) const;

protected:
    // The rows the storage holds, open or not.
    virtual int StoredRecordCount() const = 0;
    // The stored value of a field at a row in [0, StoredRecordCount()).
    virtual Wire::DataPacket::Cell StoredCell(const TField &field, int row) const = 0;

    // Where the storage keeps a field's column, so that a read goes straight
    // to it: -1 until bound, and again once the field leaves the set.
    static int StorageIndex(const TField &field);
    static void BindStorage(TField &field, int index);
    // Changes whenever a field joins or leaves the set or is renamed: a
    // binding made under another value may no longer hold.
    quint64 FieldsVersion() const { return m_fieldsVersion; }

private:
    friend class TField;
    friend class TDataSource;

    void addField(TField *field);
    void removeField(TField *field);
    void fieldsChanged() { ++m_fieldsVersion; }
    void addSource(TDataSource *source);
    void removeSource(TDataSource *source);
    void moveTo(int row);
    void notifyStateChanged();
    void notifyDataChanged(bool wholeSet);

    std::vector<TField *> m_fields;
    quint64 m_fieldsVersion = 0;
    std::vector<TDataSource *> m_sources;
    TDataSetState m_state = dsInactive;
    int m_row = 0; // the current record, 0-based, when there is one
    std::optional<int> m_paintingRow;
    std::vector<int> m_order;
    bool m_eof = true;
    bool m_bof = true;
};
