/*
 * Writes a variant as a two-item CBOR array and reads it back, the type code deciding which kind
 * of value must follow. write and read handle the array and the by-reference mark; writeValue and
 * readValue map each type code to its CBOR form and must stay in step. Bad input raises through
 * the Reader.
 */
#include "WireVariant.h"

#include "WireReader.h"

#include <QCborStreamWriter>

#include <limits>

namespace Wire::VariantCodec {

namespace {

// Room for the array head (1 byte), a type code of up to 65535 (3 bytes) and a number or string
// head (at most 9): 13 in all, within 16.
constexpr qsizetype arrayOverhead = 16;

void writeValue(QCborStreamWriter &writer, const Variant &value)
{
    switch (value.VarType()) {
    case varEmpty:
    case varNull:
        writer.appendNull();
        break;
    case varBoolean:
        writer.append(value.toBool());
        break;
    case varInteger:
    case varInt64:
        writer.append(value.toInt64());
        break;
    case varDouble:
    case varDate:
        writer.append(value.toDouble());
        break;
    case varOleStr:
        writer.append(value.toString());
        break;
    case varArrayOfByte: {
        const QByteArray bytes = value.toByteArray();
        writer.appendByteString(bytes.constData(), bytes.size());
        break;
    }
    }
}

Variant readValue(Reader &reader, unsigned short type)
{
    switch (type) {
    case varEmpty:
        reader.readNull("o valor de um variant vazio");
        return {};
    case varNull:
        reader.readNull("o valor de um variant nulo");
        return Variant::Null();
    case varBoolean:
        return reader.readBool("o valor de um variant lógico");
    case varInteger: {
        const qint64 value = reader.readInteger("o valor de um variant inteiro");
        // The type code promises 32 bits, so 2147483648 raises here instead of being cut by the
        // cast to int.
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            reader.fail(QStringLiteral("o inteiro %1 não cabe em 32 bits").arg(value));
        return int(value);
    }
    case varInt64:
        return reader.readInteger("o valor de um variant inteiro de 64 bits");
    case varDouble:
        return reader.readNumber("o valor de um variant de ponto flutuante");
    case varDate:
        return TDateTime(reader.readNumber("o valor de um variant de data"));
    case varOleStr:
        return reader.readText("o valor de um variant de texto");
    case varArrayOfByte:
        return reader.readBytes("o valor de um variant de bytes");
    }
    // fail does not return, so this path needs no value. The code shown no longer has varByRef,
    // which read removed.
    reader.fail(QStringLiteral("tipo de variant desconhecido: 0x%1").arg(type, 4, 16, QLatin1Char('0')));
}

} // namespace

void write(QCborStreamWriter &writer, const Variant &value, bool byRef)
{
    // Type code and value both come from the dereferenced copy, so they agree; the mark on the
    // wire follows the byRef argument.
    const Variant plain = value.Dereferenced();
    // With its length given, the array has no closing byte. A byte string written last can
    // therefore end the payload, which Reader::readBytes needs to hand it out uncopied.
    writer.startArray(2);
    writer.append(quint64(plain.VarType() | (byRef ? varByRef : 0)));
    writeValue(writer, plain);
    writer.endArray();
}

Decoded read(Reader &reader)
{
    reader.enterArray("um variant");
    const quint64 code = reader.readUnsigned("o tipo de um variant");
    // Must precede the cast to unsigned short below: 65544 would be cut to 8 and pass for another
    // type.
    if (code > std::numeric_limits<unsigned short>::max())
        reader.fail(QStringLiteral("tipo de variant desconhecido: 0x%1").arg(code, 0, 16));
    Decoded decoded;
    decoded.byRef = code & varByRef;
    decoded.value = readValue(reader, (unsigned short)(code & ~quint64(varByRef)));
    reader.leaveContainer();
    return decoded;
}

qsizetype sizeHint(const Variant &value)
{
    // The value is not dereferenced here, so the mark is masked off to let a by-reference text or
    // byte array reach its own case.
    switch (value.VarType() & ~varByRef) {
    case varOleStr:
        // UTF-8 takes at most 3 bytes for a UTF-16 unit: a text of 10 units gives 16 + 30 = 46.
        return arrayOverhead + value.toString().size() * 3;
    case varArrayOfByte:
        return arrayOverhead + value.toByteArray().size();
    default:
        return arrayOverhead;
    }
}

} // namespace Wire::VariantCodec
