/*
 * Reads, converts and compares the value a Variant holds. The scalar and text conversions start
 * from Dereferenced(), so a reference and a plain value take the same branches; each accepts a
 * short list of held types and otherwise ends in castError, which throws. AssignToReference goes
 * the other way and writes through the stored pointer.
 */
#include "Variant.h"

namespace {
template<class... F> struct Overload : F... { using F::operator()...; };
template<class... F> Overload(F...) -> Overload<F...>;

[[noreturn]] void castError(const char *to)
{
    throw EVariantTypeCast(QStringLiteral("Não é possível converter o valor variant para %1.").arg(QLatin1String(to)));
}
} // namespace

unsigned short Variant::VarType() const
{
    // The held alternative picks the lambda. References combine two codes: an AnsiString reference
    // gives 0x0008 | 0x4000 = 0x4008.
    return std::visit(Overload{
        [](std::monostate) -> unsigned short { return varEmpty; },
        [](NullTag) -> unsigned short { return varNull; },
        [](bool) -> unsigned short { return varBoolean; },
        [](qint32) -> unsigned short { return varInteger; },
        [](qint64) -> unsigned short { return varInt64; },
        [](double) -> unsigned short { return varDouble; },
        [](TDateTime) -> unsigned short { return varDate; },
        [](const QString &) -> unsigned short { return varOleStr; },
        [](const QByteArray &) -> unsigned short { return varArrayOfByte; },
        [](AnsiString *) -> unsigned short { return varOleStr | varByRef; },
        [](TDateTime *) -> unsigned short { return varDate | varByRef; },
    }, m_value);
}

Variant Variant::Dereferenced() const
{
    // The result is a snapshot taken through the pointer, so the caller's variable must still
    // exist at this moment.
    if (auto s = std::get_if<AnsiString *>(&m_value))
        return Variant((*s)->toQString());
    if (auto d = std::get_if<TDateTime *>(&m_value))
        return Variant(**d);
    return *this;
}

void Variant::AssignToReference(const Variant &value) const
{
    // The target's type picks the conversion, which runs before the write: a double fits a
    // TDateTime target, but for an AnsiString it throws and leaves the old text.
    if (auto s = std::get_if<AnsiString *>(&m_value))
        **s = AnsiString(value.toString());
    else if (auto d = std::get_if<TDateTime *>(&m_value))
        **d = value.toDateTime();
    else
        throw EVariantTypeCast(QStringLiteral("O valor variant não é uma referência."));
}

bool Variant::toBool() const
{
    const Variant v = Dereferenced();
    if (auto b = std::get_if<bool>(&v.m_value))
        return *b;
    if (auto i = std::get_if<qint32>(&v.m_value))
        return *i != 0;
    castError("Boolean");
}

qint64 Variant::toInt64() const
{
    const Variant v = Dereferenced();
    if (auto i = std::get_if<qint32>(&v.m_value))
        return *i;
    if (auto i = std::get_if<qint64>(&v.m_value))
        return *i;
    if (auto b = std::get_if<bool>(&v.m_value))
        return *b ? -1 : 0; // automation truth is all bits set
    castError("Integer");
}

double Variant::toDouble() const
{
    const Variant v = Dereferenced();
    if (auto d = std::get_if<double>(&v.m_value))
        return *d;
    if (auto t = std::get_if<TDateTime>(&v.m_value))
        return t->Val;
    // A 64-bit integer beyond 2^53 may lose its lowest digits here.
    if (std::holds_alternative<qint32>(v.m_value) || std::holds_alternative<qint64>(v.m_value))
        return double(v.toInt64());
    castError("Double");
}

TDateTime Variant::toDateTime() const
{
    const Variant v = Dereferenced();
    if (auto t = std::get_if<TDateTime>(&v.m_value))
        return *t;
    if (std::holds_alternative<double>(v.m_value))
        return TDateTime(v.toDouble());
    castError("Date");
}

QString Variant::toString() const
{
    const Variant v = Dereferenced();
    if (auto s = std::get_if<QString>(&v.m_value))
        return *s;
    // An empty variant reads as empty text, while Null goes on to the cast error.
    if (v.IsEmpty())
        return {};
    castError("String");
}

QByteArray Variant::toByteArray() const
{
    if (auto b = std::get_if<QByteArray>(&m_value))
        return *b;
    castError("Array of Byte");
}

bool operator==(const Variant &a, const Variant &b)
{
    // The held types must match too: a qint32 1 and a qint64 1 are unequal.
    return a.Dereferenced().m_value == b.Dereferenced().m_value;
}
