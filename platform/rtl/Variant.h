#pragma once

#include "AnsiString.h"
#include "SysUtils.h"
#include "TDateTime.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <variant>

// The automation variant: the value types the late-bound call and the data
// packet use. A by-reference variant points at the caller's own variable, so
// a call can write the new value back into it.
enum VarType : unsigned short {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varInteger = 0x0003, // 32-bit signed
    varDouble = 0x0005,
    varDate = 0x0007,
    varOleStr = 0x0008, // UTF-16 automation string
    varBoolean = 0x000B,
    varInt64 = 0x0014,
    varArrayOfByte = 0x2011, // one-dimensional array of bytes
    varByRef = 0x4000,
};

// What was learnt of a byte array's bytes as they were received (a data
// packet's rows checked while its parts came in), kept beside them so that
// the one who reads them need not learn it again. A variant's bytes never
// change in place, so what was learnt of them stays true.
class ByteArrayNotes
{
public:
    virtual ~ByteArrayNotes() = default;
};

class Variant
{
public:
    Variant() = default;
    static Variant Null() { Variant v; v.m_value = NullTag{}; return v; }
    Variant(bool value) : m_value(value) {}
    Variant(int value) : m_value(qint32(value)) {}
    Variant(qint64 value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(TDateTime value) : m_value(value) {}
    Variant(QString value) : m_value(std::move(value)) {}
    Variant(const AnsiString &value) : m_value(value.toQString()) {}
    Variant(QByteArray bytes) : m_value(std::move(bytes)) {}
    Variant(QByteArray bytes, std::shared_ptr<const ByteArrayNotes> notes)
        : m_value(std::move(bytes)), m_notes(std::move(notes)) {}
    // A string literal is text; without this it would convert to bool.
    Variant(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    // Nor does any other pointer silently become a boolean.
    template<class T> Variant(const T *) = delete;
    Variant(std::nullptr_t) = delete;

    // By-reference forms: the variant refers to the caller's variable.
    static Variant ByRef(AnsiString &target) { Variant v; v.m_value = &target; return v; }
    static Variant ByRef(TDateTime &target) { Variant v; v.m_value = &target; return v; }

    // The automation type code, varByRef included for a reference.
    unsigned short VarType() const;
    bool IsByRef() const { return VarType() & varByRef; }
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool IsNull() const { return std::holds_alternative<NullTag>(m_value); }

    // The value, dereferenced; a conversion that does not fit raises EVariantTypeCast.
    bool toBool() const;
    qint64 toInt64() const;
    double toDouble() const;
    TDateTime toDateTime() const;
    QString toString() const;
    QByteArray toByteArray() const;
    // What the bytes came with, if anything; copies of the variant share it.
    // Not part of the value: equal bytes are equal variants.
    const ByteArrayNotes *Notes() const { return m_notes.get(); }

    // The referenced value, as a value variant; a value variant is its own value.
    Variant Dereferenced() const;
    // Writes a new value into the referenced variable (a string back to AnsiString).
    void AssignToReference(const Variant &value) const;

    friend bool operator==(const Variant &a, const Variant &b);

private:
    struct NullTag { bool operator==(const NullTag &) const = default; };
    std::variant<std::monostate, NullTag, bool, qint32, qint64, double, TDateTime, QString, QByteArray,
                 AnsiString *, TDateTime *>
        m_value;
    std::shared_ptr<const ByteArrayNotes> m_notes;
};

class EVariantTypeCast : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EVariantTypeCast"); }
};
