/*
 * Pulls typed values one at a time from a QCborStreamReader running over the payload's own memory,
 * and turns stream errors and unexpected items into EWireError. A typed read goes through expect,
 * takes the value while its item is current, then steps past it. Callers follow the message's
 * order: enter a container, read its items, leave it, and finish with expectEnd.
 */
#include "WireReader.h"

#include "WireError.h"

#include <limits>

namespace Wire {

namespace {
constexpr quint64 int64Max = quint64(std::numeric_limits<qint64>::max());
}

// m_payload must stay declared before m_reader, which is built over its memory. fromRawData takes
// no share in the array, so the reader itself forces no copy when readBytes later cuts m_payload.
// m_size keeps the full length for after m_payload has been handed out.
Reader::Reader(QByteArray payload)
    : m_payload(std::move(payload)), m_reader(QByteArray::fromRawData(m_payload.constData(), m_payload.size())),
      m_size(m_payload.size())
{
    checkStream();
}

void Reader::fail(const QString &problem)
{
    throw EWireError(QStringLiteral("Mensagem inválida: %1.").arg(problem));
}

void Reader::checkStream()
{
    const QCborError error = m_reader.lastError();
    if (error == QCborError::NoError)
        return;
    if (error == QCborError::EndOfFile)
        throw EWireError(QStringLiteral("Mensagem truncada: o conteúdo termina antes do fim da mensagem."));
    throw EWireError(QStringLiteral("Mensagem malformada: o conteúdo não é CBOR válido."));
}

void Reader::expect(bool condition, const char *what, const char *expected)
{
    // The stream's error comes first: past a truncation no type matches, and the user would be
    // told of a wrong type instead of a cut message.
    checkStream();
    if (!condition)
        fail(QStringLiteral("%1 deveria ser %2").arg(QString::fromUtf8(what), QString::fromUtf8(expected)));
}

void Reader::advance()
{
    m_reader.next();
    checkStream();
}

void Reader::enterMap(const char *what)
{
    expect(m_reader.isMap(), what, "um mapa");
    m_reader.enterContainer();
    checkStream();
}

void Reader::enterArray(const char *what)
{
    expect(m_reader.isArray(), what, "uma lista");
    m_reader.enterContainer();
    checkStream();
}

bool Reader::hasNext()
{
    checkStream();
    const bool more = m_reader.hasNext();
    checkStream();
    return more;
}

void Reader::leaveContainer()
{
    // Each item must have been read or skipped by now, as QCborStreamReader leaves a container
    // only from its end.
    if (hasNext())
        fail(QStringLiteral("há itens a mais numa lista ou num mapa"));
    m_reader.leaveContainer();
    checkStream();
}

void Reader::expectEnd()
{
    checkStream();
    // Compared with m_size, not m_payload.size(), because readBytes may already have emptied
    // m_payload.
    if (m_reader.currentOffset() != m_size)
        fail(QStringLiteral("há dados depois do fim da mensagem"));
}

QCborStreamReader::Type Reader::type()
{
    checkStream();
    return m_reader.type();
}

QString Reader::readText(const char *what)
{
    expect(m_reader.isString(), what, "um texto");
    QString text;
    auto chunk = m_reader.readString();
    // A text sent in chunks takes several rounds. The call that returns EndOfString also moves to
    // the next item, so no advance follows.
    for (; chunk.status == QCborStreamReader::Ok; chunk = m_reader.readString())
        text += chunk.data;
    checkStream();
    if (chunk.status == QCborStreamReader::Error)
        fail(QStringLiteral("%1 não é um texto UTF-8 válido").arg(QString::fromUtf8(what)));
    return text;
}

// Where the current string's bytes begin: after its head, whose size the
// head's first byte tells.
qsizetype Reader::stringDataOffset() const
{
    const qsizetype head = m_reader.currentOffset();
    // The low five bits hold the length itself up to 23, or tell how many length bytes follow. A
    // 5-byte string starts with 0x45: code 5, head of 1 byte. A 300-byte one starts with 0x59:
    // code 25, head of 3 bytes.
    const uchar lengthCode = uchar(m_payload.at(head)) & 0x1f;
    const qsizetype headSize = lengthCode < 24 ? 1 : lengthCode == 24 ? 2 : lengthCode == 25 ? 3 : lengthCode == 26 ? 5 : 9;
    return head + headSize;
}

QByteArray Reader::readBytes(const char *what)
{
    expect(m_reader.isByteArray(), what, "uma sequência de bytes");
    // The uncopied path needs a known length and data that ends exactly where the payload ends: a
    // head at offset 10 with 300 bytes of data needs 10 + 3 + 300 = 313 = m_size. The emptiness
    // test comes first because stringDataOffset reads a byte of m_payload.
    if (m_reader.isLengthKnown() && !m_payload.isEmpty()
        && stringDataOffset() + qsizetype(m_reader.length()) == m_size) {
        // The reader goes on over the same memory, which the result now owns;
        // cutting the front off an unshared array moves no bytes.
        const qsizetype dataOffset = stringDataOffset();
        // The offset had to be computed before this move, which empties m_payload. From here
        // `bytes` keeps alive the memory that advance still reads.
        QByteArray bytes = std::move(m_payload);
        bytes.remove(0, dataOffset);
        advance();
        return bytes;
    }
    QByteArray bytes;
    auto chunk = m_reader.readByteArray();
    for (; chunk.status == QCborStreamReader::Ok; chunk = m_reader.readByteArray()) {
        // A definite-length string arrives as one chunk: keep it, do not copy it.
        if (bytes.isEmpty())
            bytes = std::move(chunk.data);
        else
            bytes += chunk.data;
    }
    checkStream();
    if (chunk.status == QCborStreamReader::Error)
        fail(QStringLiteral("%1 está malformado").arg(QString::fromUtf8(what)));
    return bytes;
}

template<class Get>
auto Reader::take(bool matches, const char *what, const char *expected, Get get)
{
    // The value must be taken before advance, which makes the next item current. If get raises,
    // the reader stays on this item.
    expect(matches, what, expected);
    const auto value = get();
    advance();
    return value;
}

quint64 Reader::readUnsigned(const char *what)
{
    return take(m_reader.isUnsignedInteger(), what, "um inteiro sem sinal",
                [this] { return m_reader.toUnsignedInteger(); });
}

qint64 Reader::readInteger(const char *what)
{
    return take(m_reader.isInteger(), what, "um inteiro", [&] {
        // The raw value of a negative integer n is -1 - n.
        const quint64 raw = m_reader.isUnsignedInteger() ? m_reader.toUnsignedInteger()
                                                         : quint64(m_reader.toNegativeInteger()) - 1;
        // For -5 raw is 4, and for the lowest qint64, -2^63, it is 2^63 - 1, which just fits. Qt
        // gives -2^64 as 0, which wraps to the largest quint64 here and is refused.
        if (raw > int64Max)
            fail(QStringLiteral("%1 não cabe em 64 bits").arg(QString::fromUtf8(what)));
        return m_reader.toInteger();
    });
}

double Reader::readNumber(const char *what)
{
    checkStream();
    // An integer keeps readInteger's 64-bit limit; beyond 2^53 the conversion to double may round
    // it.
    if (m_reader.isInteger())
        return double(readInteger(what));
    return take(m_reader.isFloat16() || m_reader.isFloat() || m_reader.isDouble(), what, "um número", [this] {
        return m_reader.isDouble() ? m_reader.toDouble()
               : m_reader.isFloat() ? double(m_reader.toFloat())
                                    : double(m_reader.toFloat16());
    });
}

bool Reader::readBool(const char *what)
{
    return take(m_reader.isBool(), what, "verdadeiro ou falso", [this] { return m_reader.toBool(); });
}

void Reader::readNull(const char *what)
{
    expect(m_reader.isNull(), what, "nulo");
    advance();
}

void Reader::skipValue()
{
    // next passes over a container together with its contents, so one call skips a whole nested
    // value.
    advance();
}

} // namespace Wire
