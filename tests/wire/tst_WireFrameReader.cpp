#include "WireFrameReader.h"
#include "WireTestClient.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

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
    Wire::FrameReader reader(300);
    reader.append(framed(QByteArray(300, 'a')) + framed(QByteArray(301, 'b')) + framed("after"));
    EXPECT_EQ(drain(reader), QList<QByteArray>{QByteArray(300, 'a')});
    EXPECT_TRUE(reader.isOverLimit());
    EXPECT_EQ(reader.announcedLength(), 301u);
}

} // namespace
