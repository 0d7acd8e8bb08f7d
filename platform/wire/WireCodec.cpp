/*
 * Turns messages into length-prefixed CBOR frames and payloads back into messages. On the way out,
 * a size estimate reserves the frame, the overload for the message's type writes its map, and the
 * length is filled in last. On the way in, the whole map is gathered into Fields first, and only
 * then does the message's kind decide which of them are needed. A separate check recognises a
 * result part from its first bytes, so that its data can be placed without decoding the message;
 * it must stay in step with how parts are written here.
 */
#include "WireCodec.h"

#include "WireError.h"
#include "WireReader.h"
#include "WireVariant.h"

#include <QBuffer>
#include <QCborStreamWriter>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace Wire {

namespace {

// Added to every estimate for the field names, map heads and short texts. It only sizes the
// reservation, so a message that needs more still encodes.
constexpr qsizetype envelopeOverhead = 64;

// Field and message names as they stand on the wire.
namespace Key {
constexpr QLatin1StringView msg("msg");
constexpr QLatin1StringView object("object");
constexpr QLatin1StringView method("method");
constexpr QLatin1StringView args("args");
constexpr QLatin1StringView result("result");
constexpr QLatin1StringView refs("refs");
constexpr QLatin1StringView className("class");
constexpr QLatin1StringView message("message");
constexpr QLatin1StringView closing("closing");
constexpr QLatin1StringView data("data");
} // namespace Key

namespace Kind {
constexpr QLatin1StringView getObject("get-object");
constexpr QLatin1StringView objectReady("object");
constexpr QLatin1StringView call("call");
constexpr QLatin1StringView reply("reply");
constexpr QLatin1StringView error("error");
constexpr QLatin1StringView part("part");
} // namespace Kind

// Joins several lambdas into one visitor for std::visit. An exact parameter type wins over a
// generic const auto &, which therefore takes only the alternatives not listed.
template<class... F> struct Overload : F... { using F::operator()...; };
template<class... F> Overload(F...) -> Overload<F...>;

void writeText(QCborStreamWriter &writer, QLatin1StringView key, const QString &value)
{
    writer.append(key);
    writer.append(value);
}

// Each writeEnvelope opens the message's map and leaves it open; encodeFrame closes it. The number
// given to startMap must equal the pairs written after it, so a new field means changing both.
void writeEnvelope(QCborStreamWriter &writer, const GetObject &m)
{
    writer.startMap(2);
    writeText(writer, Key::msg, Kind::getObject);
    writeText(writer, Key::object, m.object);
}

void writeEnvelope(QCborStreamWriter &writer, const ObjectReady &m)
{
    writer.startMap(2);
    writeText(writer, Key::msg, Kind::objectReady);
    writeText(writer, Key::object, m.object);
}

void writeEnvelope(QCborStreamWriter &writer, const Call &m)
{
    writer.startMap(4);
    writeText(writer, Key::msg, Kind::call);
    writeText(writer, Key::object, m.object);
    writeText(writer, Key::method, m.method);
    writer.append(Key::args);
    writer.startArray(m.args.size());
    for (const Argument &arg : m.args)
        VariantCodec::write(writer, arg.value, arg.byRef);
    writer.endArray();
}

// The result goes last, so that a packet in it ends the message and the
// receiver can take it over without a copy.
void writeEnvelope(QCborStreamWriter &writer, const DispatchResult &m)
{
    writer.startMap(3);
    writeText(writer, Key::msg, Kind::reply);
    writer.append(Key::refs);
    // A map from argument position to value, so only the arguments handed back take up room.
    writer.startMap(m.refValues.size());
    for (const DispatchRefValue &ref : m.refValues) {
        writer.append(quint64(ref.index));
        VariantCodec::write(writer, ref.value);
    }
    writer.endMap();
    writer.append(Key::result);
    VariantCodec::write(writer, m.result);
}

void writeEnvelope(QCborStreamWriter &writer, const ErrorReply &m)
{
    // The flag is sent only when true, which makes the count 4 instead of 3; a reader that finds
    // none takes it as false.
    writer.startMap(m.closing ? 4 : 3);
    writeText(writer, Key::msg, Kind::error);
    writeText(writer, Key::className, m.className);
    writeText(writer, Key::message, m.message);
    if (m.closing) {
        writer.append(Key::closing);
        writer.append(true);
    }
}

// The bytes go last, so that the receiver takes them over without a copy.
void writeEnvelope(QCborStreamWriter &writer, const ResultPart &m)
{
    writer.startMap(2);
    writeText(writer, Key::msg, Kind::part);
    writer.append(Key::data);
    writer.appendByteString(m.data.constData(), m.data.size());
}

// An estimate for reserving the frame, not a limit: texts are counted in UTF-16 units though they
// travel as UTF-8, and kinds without bulky content add nothing.
qsizetype sizeHint(const Message &message)
{
    return envelopeOverhead
           + std::visit(Overload{
                            [](const Call &m) {
                                qsizetype size = m.object.size() + m.method.size();
                                for (const Argument &arg : m.args)
                                    size += VariantCodec::sizeHint(arg.value);
                                return size;
                            },
                            [](const DispatchResult &m) {
                                qsizetype size = VariantCodec::sizeHint(m.result);
                                for (const DispatchRefValue &ref : m.refValues)
                                    size += VariantCodec::sizeHint(ref.value);
                                return size;
                            },
                            [](const ResultPart &m) { return m.data.size(); },
                            [](const auto &) { return qsizetype(0); },
                        },
                        message);
}

// Every field a message may carry, as read; which ones a message needs
// depends on its kind, known only once the whole map has been read.
struct Fields
{
    // Optional, so that a field that never came differs from one that came empty. refs and closing
    // need no such mark: their absence means no values and false.
    std::optional<QString> msg, object, method, className, message;
    std::optional<QList<Argument>> args;
    std::optional<Variant> result;
    std::optional<QByteArray> data;
    QList<DispatchRefValue> refs;
    bool closing = false;
};

QList<Argument> readArguments(Reader &reader)
{
    QList<Argument> args;
    reader.enterArray("o campo \"args\"");
    while (reader.hasNext()) {
        VariantCodec::Decoded decoded = VariantCodec::read(reader);
        args.append({std::move(decoded.value), decoded.byRef});
    }
    reader.leaveContainer();
    return args;
}

// For places where a value stands alone: only a call's arguments may carry the by-reference flag,
// so here it is an error rather than dropped.
Variant readPlainVariant(Reader &reader, const char *field)
{
    VariantCodec::Decoded decoded = VariantCodec::read(reader);
    if (decoded.byRef)
        reader.fail(QStringLiteral("%1 não pode ser por referência").arg(QString::fromUtf8(field)));
    return std::move(decoded.value);
}

QList<DispatchRefValue> readRefs(Reader &reader)
{
    QList<DispatchRefValue> refs;
    reader.enterMap("o campo \"refs\"");
    while (reader.hasNext()) {
        const quint64 index = reader.readUnsigned("a posição de um argumento por referência");
        // Checked while still 64 bits wide, because the cast to int below would turn a large
        // position into a different one.
        if (index > quint64(std::numeric_limits<int>::max()))
            reader.fail(QStringLiteral("posição de argumento fora do limite: %1").arg(index));
        refs.append({int(index), readPlainVariant(reader, "o valor de um argumento devolvido")});
    }
    reader.leaveContainer();
    return refs;
}

// Takes exactly one value for the key just read, whatever the field, so that the caller's loop
// stands at the next key afterwards. That is why an unknown field's value is skipped and not just
// ignored.
void readField(Reader &reader, const QString &key, Fields &fields)
{
    if (key == Key::msg)
        fields.msg = reader.readText("o campo \"msg\"");
    else if (key == Key::object)
        fields.object = reader.readText("o campo \"object\"");
    else if (key == Key::method)
        fields.method = reader.readText("o campo \"method\"");
    else if (key == Key::className)
        fields.className = reader.readText("o campo \"class\"");
    else if (key == Key::message)
        fields.message = reader.readText("o campo \"message\"");
    else if (key == Key::args)
        fields.args = readArguments(reader);
    else if (key == Key::result)
        fields.result = readPlainVariant(reader, "o campo \"result\"");
    else if (key == Key::refs)
        fields.refs = readRefs(reader);
    else if (key == Key::closing)
        fields.closing = reader.readBool("o campo \"closing\"");
    else if (key == Key::data)
        fields.data = reader.readBytes("o campo \"data\"");
    else
        reader.skipValue(); // fields a later version may add
}

// Reads the payload's single map to its end. Fields may come in any order; a repeated name is
// refused, even an unknown one, since names are noted before they are interpreted. Bytes left
// after the map are an error too.
Fields readFields(Reader &reader)
{
    Fields fields;
    QSet<QString> seen;
    reader.enterMap("a mensagem");
    while (reader.hasNext()) {
        const QString key = reader.readText("o nome de um campo");
        if (seen.contains(key))
            reader.fail(QStringLiteral("o campo \"%1\" aparece duas vezes").arg(key));
        seen.insert(key);
        readField(reader, key, fields);
    }
    reader.leaveContainer();
    reader.expectEnd();
    return fields;
}

// Moves the value out of the field, so each field can be asked for only once.
template<class T>
T required(Reader &reader, std::optional<T> &field, QLatin1StringView name)
{
    if (!field)
        reader.fail(QStringLiteral("falta o campo \"%1\"").arg(name));
    return std::move(*field);
}

} // namespace

QByteArray encodeFrame(const Message &message)
{
    QByteArray frame;
    frame.reserve(headerSize + sizeHint(message));
    // Keeps the prefix's 4 bytes free; they are filled at the end, as the payload's size is known
    // only once it is written.
    frame.resize(headerSize);
    {
        // The writer on a QByteArray would write over the length prefix.
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly | QIODevice::Append);
        QCborStreamWriter writer(&buffer);
        std::visit([&](const auto &m) { writeEnvelope(writer, m); }, message);
        // Closes the map that writeEnvelope opened. The block then ends the writer and the buffer
        // before the frame is measured and changed directly.
        writer.endMap();
    }
    const qsizetype payloadSize = frame.size() - headerSize;
    // The prefix has 32 bits, and a larger size would be cut to a wrong length. The receiver's own
    // message limit is not applied here.
    if (payloadSize > qsizetype(std::numeric_limits<quint32>::max()))
        throw EWireError(QStringLiteral("A mensagem de %1 bytes é grande demais para ser enviada.").arg(payloadSize));
    // A payload of 300 bytes gets the prefix 00 00 01 2C.
    qToBigEndian(quint32(payloadSize), frame.data());
    return frame;
}

// The kind is looked at only after every field is read, so it need not come first, and known
// fields that the kind does not use are dropped. Braced initialisers are evaluated from left to
// right, so of several missing fields the first one listed is reported.
Message decode(QByteArray payload)
{
    Reader reader(std::move(payload));
    Fields fields = readFields(reader);
    const QString kind = required(reader, fields.msg, Key::msg);
    if (kind == Kind::getObject)
        return GetObject{required(reader, fields.object, Key::object)};
    if (kind == Kind::objectReady)
        return ObjectReady{required(reader, fields.object, Key::object)};
    if (kind == Kind::call)
        return Call{required(reader, fields.object, Key::object), required(reader, fields.method, Key::method),
                        required(reader, fields.args, Key::args)};
    if (kind == Kind::reply)
        return DispatchResult{required(reader, fields.result, Key::result), std::move(fields.refs)};
    if (kind == Kind::error)
        return ErrorReply{required(reader, fields.className, Key::className),
                              required(reader, fields.message, Key::message), fields.closing};
    if (kind == Kind::part)
        return ResultPart{required(reader, fields.data, Key::data)};
    reader.fail(QStringLiteral("tipo de mensagem desconhecido: \"%1\"").arg(kind));
}

// Returns 0 for any doubt, which sends the payload to the ordinary decoding, so a part encoded
// another way is still understood. The envelope takes 15 bytes, the byte string's initial byte 1
// and its length at most 8: together the 24 of partPrefixMaximum. A change to the field names or
// their order in a part has to be made in this literal as well.
qsizetype partDataOffset(QByteArrayView payloadStart, qsizetype payloadSize)
{
    // {"msg": "part", "data": h'...'}, as writeEnvelope(ResultPart) writes it.
    static const QByteArray envelope = QByteArrayLiteral("\xa2\x63msg\x64part\x64" "data");
    if (!payloadStart.startsWith(envelope) || payloadStart.size() <= envelope.size())
        return 0;
    const qsizetype at = envelope.size();
    const quint8 initial = quint8(payloadStart[at]);
    // Major type 2, a definite length: in the initial byte, or in the 1, 2, 4 or 8 bytes after it.
    qsizetype lengthBytes = 0;
    // 0x58 to 0x5b announce 1, 2, 4 or 8 length bytes, so 0x59 gives 1 << 1 = 2. Below that, 0x40
    // to 0x57 hold lengths of 0 to 23 themselves. Everything else, the indefinite form 0x5f
    // included, is left to the decoder.
    if (initial >= 0x58 && initial <= 0x5b)
        lengthBytes = qsizetype(1) << (initial - 0x58);
    else if (initial < 0x40 || initial > 0x57)
        return 0;
    const qsizetype dataAt = at + 1 + lengthBytes;
    // The length's own bytes must be there to be read, and the data after them.
    if (payloadStart.size() < dataAt || payloadSize < dataAt)
        return 0;
    // The length is either in the initial byte, where 0x45 means 5, or built up from the following
    // bytes, highest first.
    quint64 length = lengthBytes ? 0 : quint64(initial - 0x40);
    for (qsizetype i = 0; i < lengthBytes; ++i)
        length = (length << 8) | quint8(payloadStart[at + 1 + i]);
    // The data must fill the payload exactly, with nothing after it. For 300 bytes the string
    // starts with 59 01 2C, so the data begins at 15 + 1 + 2 = 18, and a payload of 318 agrees:
    // 318 - 18 = 300. The check above keeps the subtraction from going below zero.
    return length == quint64(payloadSize - dataAt) ? dataAt : 0;
}

// Keeps the order of the arguments, since returned values name them by position. The flag is asked
// of the argument as given, not of its dereferenced value.
QList<Argument> toArguments(const QList<Variant> &args)
{
    QList<Argument> wireArgs;
    wireArgs.reserve(args.size());
    for (const Variant &arg : args)
        wireArgs.append({arg.Dereferenced(), arg.IsByRef()});
    return wireArgs;
}

} // namespace Wire
