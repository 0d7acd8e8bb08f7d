#pragma once

#include "DB.h"
#include "DataPacketReader.h"
#include "Variant.h"

#include <QList>

#include <optional>
#include <vector>

// An in-memory dataset whose rows come only from a data packet assigned to
// Data. Its fields are declared by its owner, not taken from the packet.
class TClientDataSet : public TDataSet
{
public:
    explicit TClientDataSet(TComponent *AOwner);

    // The Data assignment: closes the set, replaces every row by the packet's
    // and opens it on the first row. Fields are matched to packet columns by
    // name, case-insensitively; packet columns without a field are ignored.
    // A packet that lacks a field's column, carries it with another kind, has
    // a text longer than its field's Size (see LongText), or breaks the packet layout is
    // refused with Exception: the set is left closed and without rows.
    // An empty or null variant just empties the set and leaves it closed;
    // Open() on a set that never had a packet opens it empty.
    void SetData(const Variant &packet);

    // What loading does with a text longer than its field's Size: refuses
    // the packet (the default, for a server, which sends none), or keeps the
    // text whole, for reading a table whose columns may be wider than the
    // fields declared for them.
    enum class LongText { Refuse, Keep };
    void SetLongText(LongText policy) { m_longText = policy; }

protected:
    int StoredRecordCount() const override { return m_table.rowCount(); }
    Wire::DataPacket::Cell StoredCell(const TField &field, int row) const override;

private:
    struct FieldColumn
    {
        TField *field;
        int column; // in the packet
    };

    // Matches the fields to the reader's columns, unless they were matched
    // to the same column headers and fields before; raises as SetData does.
    void matchColumns(const Wire::DataPacket::Reader &reader);
    std::vector<FieldColumn> columnsOfFields(const QList<Wire::DataPacket::Column> &columns) const;
    static QList<int> textLimits(const QList<Wire::DataPacket::Column> &columns, const std::vector<FieldColumn> &fieldColumns);

    Wire::DataPacket::Table m_table;
    // The last match, and the column headers and fields it was made for.
    std::vector<FieldColumn> m_fieldColumns;
    QByteArray m_matchedHeaders;
    std::optional<quint64> m_matchedFields;
    LongText m_longText = LongText::Refuse;
};
