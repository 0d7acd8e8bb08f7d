// A data packet that comes in parts is checked as they come; what it loads
// and what it is refused with must be what the whole packet gives.
#include "ChtFixture.h"
#include "DataPacketReader.h"
#include "PacketBuilder.h"
#include "ReplyAssembler.h"
#include "WireCodec.h"
#include "WireFrameReader.h"

#include <QCborMap>
#include <QCborValue>
#include <QtEndian>

#include <gtest/gtest.h>

using Wire::DataPacket::BodyCheck;
using Wire::DataPacket::ColumnKind;
using Wire::DataPacket::EDataPacket;
using Wire::DataPacket::HeaderSize;
using Wire::DataPacket::RowsChecked;
using PacketBuilder::Null;

namespace {

// The packet as the server sends it: the bytes after the header in parts of
// `cut` bytes, then the reply carrying the header.
Variant inParts(const QByteArray &packet, qsizetype cut)
{
    Wire::ReplyAssembler assembler(qint64(1) << 32);
    for (qsizetype at = HeaderSize; at < packet.size(); at += cut)
        EXPECT_FALSE(assembler.add(Wire::ResultPart{packet.mid(at, cut)}));
    std::optional<Wire::Message> whole = assembler.add(DispatchResult{Variant(packet.left(HeaderSize)), {}});
    EXPECT_TRUE(whole);
    return std::get<DispatchResult>(*whole).result;
}

const RowsChecked *checkOf(const Variant &packet)
{
    return dynamic_cast<const RowsChecked *>(packet.Notes());
}

// Every cell as text, or the refusal's message.
QString outcome(const QByteArray &bytes, const ByteArrayNotes *notes, const QList<int> &limits = {})
{
    try {
        Wire::DataPacket::Reader reader(bytes);
        const Wire::DataPacket::Table table = reader.readRows(limits, notes);
        QString cells;
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < table.columns().size(); ++c) {
                const Wire::DataPacket::Cell cell = table.cell(r, c);
                cells += cell.isNull ? QStringLiteral("-|")
                                     : QString::fromUtf8(cell.utf8) + QString::number(cell.number, 'g', 17) + u'|';
            }
        return cells;
    } catch (const EDataPacket &error) {
        return QStringLiteral("refused: ") + error.Message();
    }
}

QByteArray threeRows()
{
    return PacketBuilder::build(PacketBuilder::sampleColumns(),
                                {{QByteArray("Conceição"), 45000.5, 1.0}, {Null{}, 1.0, Null{}}, {QByteArray(300, 'x'), Null{}, 2.0}});
}

// The frames of the answer as the server sends it, parts of `partSize`; the
// part at `foreignPart` written by another encoder, its data first.
QByteArray answerStream(const QByteArray &packet, qsizetype partSize, qsizetype foreignPart)
{
    QByteArray stream;
    qsizetype index = 0;
    for (qsizetype at = HeaderSize; at < packet.size(); at += partSize, ++index) {
        const QByteArray data = packet.mid(at, partSize);
        if (index != foreignPart) {
            stream += Wire::encodeFrame(Wire::ResultPart{data});
            continue;
        }
        QCborMap map;
        map[QStringLiteral("data")] = data;
        map[QStringLiteral("msg")] = QStringLiteral("part");
        const QByteArray payload = QCborValue(map).toCbor();
        QByteArray length(4, Qt::Uninitialized);
        qToBigEndian(quint32(payload.size()), length.data());
        stream += length + payload;
    }
    return stream + Wire::encodeFrame(DispatchResult{Variant(packet.left(HeaderSize)), {}});
}

struct Received
{
    std::optional<Variant> result;
    int messages = 0; // the frames that came out as messages
    qint64 bytes = 0; // what the reader says it took
};

Received receive(const QByteArray &stream, qsizetype cut, qint64 maxResult)
{
    Wire::ReplyAssembler assembler(maxResult);
    Wire::FrameReader reader(Wire::defaultMaxMessageSize, assembler);
    Received received;
    for (qsizetype at = 0; at < stream.size(); at += cut) {
        reader.append(QByteArrayView(stream).sliced(at, std::min(cut, stream.size() - at)));
        while (reader.hasMessage()) {
            ++received.messages;
            if (std::optional<Wire::Message> whole = assembler.add(Wire::decode(reader.takeMessage())))
                received.result = std::get<DispatchResult>(*whole).result;
        }
    }
    received.bytes = reader.bytesReceived();
    return received;
}

} // namespace

// The data of the parts goes from the stream into the result; the part
// another encoder wrote and the reply come out as messages, and in reads
// of several frames so do the parts read while a message waited.
TEST(PacketInParts, PartsReadFromTheStreamMakeThePacketWithoutMessagesOfTheirOwn)
{
    const QByteArray packet = ChtFixture::packet(400);
    const QString whole = outcome(packet, nullptr);
    for (const qsizetype cut : {1, 13, 4096, 70'001}) {
        SCOPED_TRACE(cut);
        const Received received = receive(answerStream(packet, 20'000, 3), cut, Wire::defaultMaxResultSize);
        ASSERT_TRUE(received.result);
        // The link's "answered yet" rests on this: parts taken by the sink count.
        EXPECT_EQ(received.bytes, answerStream(packet, 20'000, 3).size());
        const int frames = 8; // 7 parts and the reply
        if (cut < 20)
            EXPECT_EQ(received.messages, 2);
        else
            EXPECT_LT(received.messages, frames);
        EXPECT_EQ(received.result->toByteArray(), packet);
        ASSERT_TRUE(checkOf(*received.result));
        EXPECT_EQ(checkOf(*received.result)->rowStarts.size(), 400u);
        EXPECT_EQ(outcome(packet, received.result->Notes()), whole);
    }
}

TEST(PacketInParts, PartsReadFromTheStreamStopAtTheResultLimit)
{
    const QByteArray packet = ChtFixture::packet(400);
    const QByteArray stream = answerStream(packet, 20'000, -1);
    EXPECT_THROW(receive(stream, 4096, packet.size() - HeaderSize - 1), Wire::EReplyTooLarge);
    EXPECT_TRUE(receive(stream, 4096, packet.size()).result);
}

TEST(PacketInParts, LoadsAsTheWholePacketWhereverThePartsAreCut)
{
    const QByteArray packet = ChtFixture::packet(300);
    const QString whole = outcome(packet, nullptr);
    for (const qsizetype cut : {1, 7, 250, 4099, 65536}) {
        SCOPED_TRACE(cut);
        const Variant received = inParts(packet, cut);
        ASSERT_EQ(received.toByteArray(), packet);
        const RowsChecked *check = checkOf(received);
        ASSERT_TRUE(check);
        // Every row was checked before the header came.
        EXPECT_EQ(check->rowStarts.size(), 300u);
        EXPECT_EQ(check->checkedTo, packet.size());
        EXPECT_EQ(outcome(packet, check), whole);
    }
}

// Each byte damaged and each length cut short, with and without the fields'
// text limits (a text within its limit in code points, not in bytes, too).
TEST(PacketInParts, AnyDamageIsRefusedWithTheMessageOfTheWholePacket)
{
    const QByteArray packet = threeRows();
    const QList<QList<int>> limits{{}, {9, -1, -1}, {8, -1, -1}};
    auto expectSame = [&](const QByteArray &bytes) {
        const Variant received = inParts(bytes, 3);
        for (const QList<int> &limit : limits)
            EXPECT_EQ(outcome(bytes, received.Notes(), limit), outcome(bytes, nullptr, limit)) << bytes.toHex().constData();
    };
    for (qsizetype size = HeaderSize + 1; size <= packet.size(); ++size)
        expectSame(packet.left(size));
    for (qsizetype at = 0; at < packet.size(); ++at)
        for (const char damage : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
            QByteArray damaged = packet;
            damaged[at] = damage;
            expectSame(damaged);
        }
    expectSame(packet + "x");
}

TEST(PacketInParts, AFaultInAMiddlePartIsFoundBeforeTheLastPart)
{
    QByteArray packet = ChtFixture::packet(2000);
    BodyCheck clean;
    clean.advance(QByteArray(packet).left(packet.size() / 2));
    const std::vector<qsizetype> starts = clean.result()->rowStarts;
    ASSERT_GT(starts.size(), 1000u);
    // 21 columns: the last of the bitmap's three bytes has three bits past them.
    packet[starts[1000] + 2] = char(0x80);

    // The check stops at the faulty row, and the bytes after it cost nothing.
    BodyCheck check;
    check.advance(packet.left(packet.size() / 2));
    check.advance(packet);
    ASSERT_TRUE(check.result());
    EXPECT_EQ(check.result()->rowStarts.size(), 1000u);

    EXPECT_EQ(outcome(packet, inParts(packet, 65536).Notes()),
              QStringLiteral("refused: A linha 1001 do pacote de dados marca colunas que não existem."));
}

// The column count comes with the header, last: until then the columns are
// taken to be the entries that read as column headers. A first row that
// reads as one more is found out when the header comes, and the rows are
// then checked with the header's columns.
TEST(PacketInParts, AFirstRowThatReadsAsAColumnHeaderLoadsAllTheSame)
{
    // Row 1: VALOR null (bitmap 0x01, a text column's kind), then NOME "aaa\x01Z":
    // its length and first bytes read as a size, then a name "Z".
    const QByteArray packet = PacketBuilder::build({{"VALOR", ColumnKind::Float, 0}, {"NOME", ColumnKind::String, 10}},
                                                   {{Null{}, QByteArray("aaa\x01Z")}, {2.5, QByteArray("b")}});
    const Variant received = inParts(packet, 4);
    ASSERT_TRUE(checkOf(received));
    EXPECT_EQ(checkOf(received)->columnCount, 3);
    const QString whole = outcome(packet, nullptr, {-1, 10});
    EXPECT_TRUE(whole.contains(QStringLiteral("aaa\x01Z"))) << qPrintable(whole);
    EXPECT_EQ(outcome(packet, received.Notes(), {-1, 10}), whole);
}

// A text that passes its field only in code points is counted, not waved
// through on its byte length, nor refused on it.
TEST(PacketInParts, TextLimitsHoldForRowsCheckedBeforeTheHeader)
{
    // 9 code points, 11 bytes.
    const QByteArray packet = PacketBuilder::build(PacketBuilder::sampleColumns(), {{QByteArray("Conceição"), 1.0, 2.0}});
    const Variant received = inParts(packet, 65536);
    ASSERT_TRUE(checkOf(received));
    EXPECT_EQ(checkOf(received)->longestText[0], 9);
    EXPECT_FALSE(outcome(packet, received.Notes(), {9, -1, -1}).startsWith(QStringLiteral("refused")));
    EXPECT_EQ(outcome(packet, received.Notes(), {8, -1, -1}),
              QString::fromUtf8("refused: O texto da coluna \"NOME\" na linha 1 tem 9 caracteres, mais que os 8 do campo."));
}

// A frame that begins as a part's does but ends inside the data's length is
// a message like any other.
TEST(PacketInParts, AFrameEndingInsideAPartsLengthIsAMessage)
{
    const QByteArray start = QByteArrayLiteral("\xa2\x63msg\x64part\x64" "data");
    for (const char initial : {'\x5b', '\x5a', '\x59'}) {
        SCOPED_TRACE(int(quint8(initial)));
        const QByteArray payload = start + initial + QByteArray(1, '\x01');
        Wire::ReplyAssembler assembler(Wire::defaultMaxResultSize);
        Wire::FrameReader reader(Wire::defaultMaxMessageSize, assembler);
        QByteArray frame(4, '\0');
        qToBigEndian(quint32(payload.size()), frame.data());
        reader.append(frame + payload);
        ASSERT_TRUE(reader.hasMessage());
        EXPECT_EQ(reader.takeMessage(), payload);
        EXPECT_EQ(assembler.partBytes(), 0);
    }
}
