#pragma once

#include "AnsiString.h"
#include "Classes.h"
#include "DataPacketReader.h"
#include "FloatMask.h"
#include "TDateTime.h"

#include <QString>

#include <functional>
#include <optional>

class TDataSet;
class TField;

enum TFieldType { ftString, ftFloat, ftDateTime };

// Replaces a field's text: `Text` comes in as the field's own display text
// and the handler may change it; the field's readers read the row asked for.
using TFieldGetTextEvent = std::function<void(TField *Sender, QString &Text, bool DisplayText)>;

// A column of a dataset. A field created with a dataset as its owner belongs
// to that dataset's field list, in creation order.
//
// The value readers come in two forms: without an argument they read the
// current record; the ...At(row) forms read any row (0-based) without moving
// the current record, for grids that paint rows other than the current one.
// A closed or empty set has no current record: its fields read as null. A
// null value reads as empty text, 0 or the zero date.
class TField : public TComponent
{
public:
    ~TField() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The caption of the field; its name unless set.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    int Size() const { return m_size; }
    TFieldType DataType() const { return m_dataType; }

    bool IsNull() const;
    AnsiString AsString() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    // The text a control shows for the value.
    QString DisplayText() const;

    bool IsNullAt(int row) const;
    virtual AnsiString AsStringAt(int row) const = 0;
    virtual double AsFloatAt(int row) const;
    virtual TDateTime AsDateTimeAt(int row) const;
    // The one text of a cell that every control and output shows: the
    // kind's own format, through OnGetText when one is set.
    QString DisplayTextAt(int row) const;
    // Appends that text to `out`: a reader of many cells keeps one buffer.
    void AppendDisplayTextAt(int row, QString &out) const;

    TFieldGetTextEvent OnGetText;

protected:
    TField(TComponent *AOwner, TFieldType dataType);

    // Appends the kind's own text of the cell.
    virtual void AppendFormattedText(int row, QString &out) const = 0;

    void SetSizeValue(int size) { m_size = size; }
    // The stored cell of that row; null for a field of no open set.
    Wire::DataPacket::Cell CellAt(int row) const;
    [[noreturn]] void conversionError(const char *kind) const;

private:
    friend class TDataSet;

    // The current row, if the set has one.
    std::optional<int> currentRow() const;

    TDataSet *m_dataSet = nullptr;
    int m_storageIndex = -1; // where the set's storage keeps the column, once bound
    TFieldType m_dataType;
    QString m_fieldName;
    QString m_displayLabel;
    int m_size = 0;
    bool m_visible = true;
};

// Text of at most Size characters, held as Windows-1252 by AsString.
class TStringField : public TField
{
public:
    explicit TStringField(TComponent *AOwner);

    void SetSize(int size) { SetSizeValue(size); }

    AnsiString AsStringAt(int row) const override;

protected:
    void AppendFormattedText(int row, QString &out) const override;
};

// An OLE date. Shown as the locale's short date, then its long time unless
// the time of day is exactly midnight.
class TDateTimeField : public TField
{
public:
    explicit TDateTimeField(TComponent *AOwner);

    AnsiString AsStringAt(int row) const override;
    double AsFloatAt(int row) const override;
    TDateTime AsDateTimeAt(int row) const override;

    static QString DisplayTextOf(TDateTime value);
    static void AppendDisplayTextOf(TDateTime value, QString &out);

protected:
    void AppendFormattedText(int row, QString &out) const override;
};

// A binary64 number, shown through DisplayFormat when one is set.
class TFloatField : public TField
{
public:
    explicit TFloatField(TComponent *AOwner);

    const QString &DisplayFormat() const { return m_displayFormat; }
    // Raises Exception for a mask FloatMask does not support.
    void SetDisplayFormat(const QString &format);

    AnsiString AsStringAt(int row) const override;
    double AsFloatAt(int row) const override;

protected:
    void AppendFormattedText(int row, QString &out) const override;

private:
    QString m_displayFormat;
    std::optional<FloatMask> m_mask;
};
