// Wire::FrameReader fed a stream in arbitrary cuts, through append() and
// through a device, against a plain reading of the same stream.
#include "FuzzCheck.h"
#include "FuzzInputs.h"
#include "WireFrameReader.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

// What a reader that has seen the whole stream must report.
struct Expected
{
    QList<QByteArray> messages;
    bool overLimit = false;
    // The last length prefix read, including that of a refused or unfinished message; it stays 0
    // until four bytes of a prefix have arrived.
    quint32 announced = 0;
    // How much of a refused body has not arrived yet; 0 unless overLimit is set.
    qint64 toDiscard = 0;
    bool insideMessage = false;
};

// The reference result: with the whole stream at hand it needs no state between reads, so it stays
// simple enough to judge the incremental reader. Each message is a four-byte big-endian length and
// that many bytes. A length over the limit ends the reading, while a length equal to the limit is
// accepted.
Expected readPlainly(const QByteArray &stream, quint32 limit)
{
    Expected expected;
    qsizetype at = 0;
    while (stream.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(stream.constData() + at);
        at += 4;
        expected.announced = length;
        if (length > limit) {
            expected.overLimit = true;
            // With a limit of 10, an announced length of 100 and 30 bytes after the prefix, 70 are
            // left to discard. A body that arrived whole, or with more bytes behind it, gives 0
            // and not a negative number.
            expected.toDiscard = std::max<qint64>(0, qint64(length) - (stream.size() - at));
            return expected;
        }
        if (stream.size() - at < qsizetype(length)) {
            expected.insideMessage = true;
            return expected;
        }
        expected.messages.append(stream.mid(at, length));
        at += length;
    }
    // One to three bytes left here are the start of a prefix, which already counts as being inside
    // a message.
    expected.insideMessage = at < stream.size();
    return expected;
}

void checkReader(const Wire::FrameReader &reader, const QList<QByteArray> &messages, const Expected &expected)
{
    FUZZ_CHECK(messages == expected.messages);
    FUZZ_CHECK(reader.isOverLimit() == expected.overLimit);
    FUZZ_CHECK(reader.announcedLength() == expected.announced);
    FUZZ_CHECK(reader.bytesToDiscard() == expected.toDiscard);
    // Once the limit is exceeded, readPlainly leaves insideMessage unset, so there is nothing to
    // compare it with.
    if (!expected.overLimit)
        FUZZ_CHECK(reader.isInsideMessage() == expected.insideMessage);
}

// The cut sizes in turn, from the first again when they run out; a size of 0
// is a read that brings nothing. Without a non-empty size, one cut.
class Cuts
{
public:
    // An empty list counts as one cut too, since 0 zeros equal a size of 0; this keeps next() from
    // taking a remainder by zero, and a list of zeros alone from looping forever.
    explicit Cuts(const QByteArray &sizes) : m_sizes(sizes), m_oneCut(sizes.count('\0') == sizes.size()) {}
    qsizetype next(qsizetype left)
    {
        if (m_oneCut)
            return left;
        // Read as unsigned, so that a byte above 127 is not a negative size. Sizes 3, 0, 5 over
        // ten bytes give cuts of 3, 0, 5 and 2, the last one shortened to what is left.
        return std::min<qsizetype>(quint8(m_sizes[m_next++ % m_sizes.size()]), left);
    }

private:
    QByteArray m_sizes;
    bool m_oneCut;
    qsizetype m_next = 0;
};

void drainInto(Wire::FrameReader &reader, QList<QByteArray> &messages)
{
    while (reader.hasMessage())
        messages.append(reader.takeMessage());
}

// A socket-like device: it has only the bytes handed to it so far.
class TrickleDevice : public QIODevice
{
public:
    // Unbuffered, so that bytes the reader does not ask for stay in m_pending and not in a buffer
    // of QIODevice.
    TrickleDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void hand(QByteArrayView bytes) { m_pending += bytes; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With nothing pending this returns 0, which for a sequential device means no data for
        // now; -1 would mean the end or an error.
        const qint64 count = std::min<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(count));
        m_pending.remove(0, count);
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto input = FuzzInputs::FrameStream::from(QByteArrayView(data, qsizetype(size)));
    const Expected expected = readPlainly(input.stream, input.limit);

    Wire::FrameReader appended(input.limit);
    QList<QByteArray> messages;
    Cuts cuts(input.cuts);
    // The step may be 0, so progress rests on Cuts having a non-zero size somewhere in each round.
    for (qsizetype at = 0; at < input.stream.size();) {
        const qsizetype count = cuts.next(input.stream.size() - at);
        appended.append(QByteArrayView(input.stream).sliced(at, count));
        drainInto(appended, messages);
        at += count;
    }
    checkReader(appended, messages, expected);

    Wire::FrameReader fromDevice(input.limit);
    TrickleDevice device;
    QList<QByteArray> deviceMessages;
    // A second Cuts starts again from the first size, so the device delivers exactly the cuts that
    // append() was given.
    Cuts deviceCuts(input.cuts);
    for (qsizetype at = 0; at < input.stream.size();) {
        const qsizetype count = deviceCuts.next(input.stream.size() - at);
        device.hand(QByteArrayView(input.stream).sliced(at, count));
        fromDevice.readFrom(device);
        drainInto(fromDevice, deviceMessages);
        at += count;
    }
    checkReader(fromDevice, deviceMessages, expected);
    return 0;
}
