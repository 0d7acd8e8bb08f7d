/*
 * Builds streams of length-prefixed messages, feeds them to Wire::FrameReader in cuts of different
 * sizes or from a device, and compares what comes out with what went in. The tests share one
 * sample list and its encoded form, and empty the reader through drain after feeding it. Further
 * checks cover a message still in progress, a length over the limit and the memory held for an
 * announced length.
 */
#include "WireFrameReader.h"
#include "WireTestClient.h"

#include <QBuffer>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; g++ ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// What the process holds from the allocator now.
qint64 allocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks, so without the
    // sum a gigabyte buffer would go unseen.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

QList<QByteArray> drain(Wire::FrameReader &reader)
{
    QList<QByteArray> messages;
    while (reader.hasMessage())
        messages.append(reader.takeMessage());
    return messages;
}

// One message larger than the reader's first buffer, which grows as it comes.
const QList<QByteArray> sample{QByteArray("first"), QByteArray(), QByteArray(300, 'x'), QByteArray(200'000, 'y'),
                               QByteArray("\0\1\2", 3)};

QByteArray sampleStream()
{
    QByteArray stream;
    for (const QByteArray &payload : sample)
        stream += framed(payload);
    return stream;
}

TEST(WireFrameReader, MessagesCutAtEveryByteComeOutWhole)
{
    Wire::FrameReader reader(256 * 1024);
    QList<QByteArray> messages;
    // The view points at the loop's own copy of the byte, so the reader must have taken it in
    // before append returns.
    for (char byte : sampleStream()) {
        reader.append(QByteArrayView(&byte, 1));
        messages += drain(reader);
    }
    EXPECT_EQ(messages, sample);
    EXPECT_FALSE(reader.isInsideMessage());
}

TEST(WireFrameReader, SeveralMessagesInOneReadAndOneSplitAcrossReads)
{
    const QByteArray stream = sampleStream() + framed("tail");
    Wire::FrameReader reader(256 * 1024);
    // Holding back two bytes leaves the last message at "ta", so the sample comes out while the
    // reader stays inside a message.
    reader.append(QByteArrayView(stream).first(stream.size() - 2));
    EXPECT_EQ(drain(reader), sample);
    EXPECT_TRUE(reader.isInsideMessage());
    reader.append(QByteArrayView(stream).last(2));
    EXPECT_EQ(drain(reader), QList<QByteArray>{"tail"});
}

TEST(WireFrameReader, ReadsFromADeviceNoFurtherThanItHas)
{
    QByteArray stream = sampleStream();
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    Wire::FrameReader reader(256 * 1024);
    reader.readFrom(device);
    EXPECT_EQ(drain(reader), sample);
    EXPECT_TRUE(device.atEnd());
}

TEST(WireFrameReader, LengthOverTheLimitStopsTheReader)
{
    // The limit is inclusive: 300 bytes pass and 301 stop the reader. The message after that stays
    // unread although it came in the same append.
    Wire::FrameReader reader(300);
    reader.append(framed(QByteArray(300, 'a')) + framed(QByteArray(301, 'b')) + framed("after"));
    EXPECT_EQ(drain(reader), QList<QByteArray>{QByteArray(300, 'a')});
    EXPECT_TRUE(reader.isOverLimit());
    EXPECT_EQ(reader.announcedLength(), 301u);
}

// A length is only a claim: the reader holds memory for the bytes that came,
// not for those announced, so four bytes cannot make it take a gigabyte.
TEST(WireFrameReader, AnnouncedLengthIsNotAllocatedBeforeItsBytesArrive)
{
    constexpr quint32 gigabyte = 1u << 30;
    // The limit equals the announced length, so the length is accepted and only the allocation is
    // under test.
    Wire::FrameReader reader(gigabyte);
    const QByteArray start = lengthPrefix(gigabyte) + QByteArray(1000, 'x');
    // Measured after the input is built, so that its own bytes don't count towards the difference.
    const qint64 before = allocatedBytes();
    reader.append(start);
    EXPECT_LT(allocatedBytes() - before, 1 << 20);
    EXPECT_TRUE(reader.isInsideMessage());
}

TEST(WireFrameReader, LargeMessageInUnevenCutsComesOutWhole)
{
    QByteArray payload(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    // 131 is odd, so the low byte runs through all 256 values before repeating, and a lost or
    // misplaced piece shows.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 131);
    const QByteArray stream = framed(payload) + framed("next");
    Wire::FrameReader reader(payload.size());
    QList<QByteArray> messages;
    // The step adds the old cut before computing the next: 1, 4, 13, 40, 121 and so on, never
    // above 100'003. The last cut is trimmed to what remains.
    for (qsizetype at = 0, cut = 1; at < stream.size(); at += cut, cut = cut * 3 % 100'003 + 1) {
        reader.append(QByteArrayView(stream).sliced(at, std::min(cut, stream.size() - at)));
        messages += drain(reader);
    }
    EXPECT_EQ(messages, (QList<QByteArray>{payload, "next"}));
}

} // namespace
