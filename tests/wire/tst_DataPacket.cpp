/*
 * Checks the writer and the reader of the binary table packet against each other, against fixed
 * bytes and against bad input. The round trips build a packet, read it with readAll and compare
 * cell by cell. Two tests join separately taken bodies and expect the bytes a single writer gives.
 * The misuse and hostile tables pair a wrong call or a damaged packet with a part of the message
 * that EDataPacket must carry. The damaged ones mostly start from validPacket and are patched at
 * fixed offsets or at rowsStart.
 */
#include "ChtFixture.h"
#include "DataPacketReader.h"
#include "PacketBuilder.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

using Wire::DataPacket::Column;
using Wire::DataPacket::ColumnKind;
using Wire::DataPacket::EDataPacket;
using PacketBuilder::Null;

namespace {

// The reader is gone when this returns, and often the packet is a temporary too, so the cells the
// tests visit later depend on the table holding its own bytes.
Wire::DataPacket::Table readAll(const QByteArray &packet)
{
    Wire::DataPacket::Reader reader(packet);
    return reader.readRows();
}

QByteArray repeated(const char *utf8, int times)
{
    return QByteArray(utf8).repeated(times);
}

} // namespace

// ---- round trip ---------------------------------------------------------

struct TextCase
{
    const char *name;
    QByteArray utf8;
};

// Without this GoogleTest would dump the raw bytes of the struct instead of naming the case.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextRoundTrip : public ::testing::TestWithParam<TextCase>
{
};

// The text sits between two other cells, so a wrong length shifts them.
TEST_P(TextRoundTrip, KeepsTheExactBytesAndItsNeighbours)
{
    const QByteArray &text = GetParam().utf8;
    const QList<Column> columns = {{"A", ColumnKind::Float, 0}, {"T", ColumnKind::String, 100000},
                                   {"B", ColumnKind::DateTime, 0}};
    const Wire::DataPacket::Table table = readAll(PacketBuilder::build(columns, {{1.5, text, 45000.25}, {Null{}, text, 2.0}}));
    ASSERT_EQ(table.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const Wire::DataPacket::Cell cell = table.cell(row, 1);
        // QByteArray compares a null and an empty array as equal, so the comparison below could
        // not tell a null cell from an empty text; this check does.
        EXPECT_FALSE(cell.isNull);
        EXPECT_EQ(cell.utf8.toByteArray(), text);
        EXPECT_EQ(table.cell(row, 2).number, row == 0 ? 45000.25 : 2.0);
    }
    EXPECT_EQ(table.cell(0, 0).number, 1.5);
    EXPECT_TRUE(table.cell(1, 0).isNull);
}

// A text length is stored 7 bits to a byte: 127 is the last to fit in one byte and 16383 in two.
// The ç takes two bytes in UTF-8, so 40000 of them make a length of 80000, which needs three. The
// embedded zero needs its explicit size of 3, as the constructor would otherwise stop at the zero.
INSTANTIATE_TEST_SUITE_P(DataPacket, TextRoundTrip, ::testing::Values(
    TextCase{"empty", QByteArray("")},
    TextCase{"emptyWithNoBytesBehind", QByteArray()}, // a view of no data at all
    TextCase{"ascii", QByteArray("Cliente 1")},
    TextCase{"accented", QByteArray("Conceição Gonçalves Ávila")},
    TextCase{"outsideTheBasicPlane", QByteArray("nota \xF0\x9F\x93\x9D")},
    TextCase{"embeddedZero", QByteArray("a\0b", 3)},
    TextCase{"lengthOneByteMaximum", repeated("x", 127)},
    TextCase{"lengthTwoBytesMinimum", repeated("x", 128)},
    TextCase{"lengthTwoBytesMaximum", repeated("x", 16383)},
    TextCase{"lengthThreeBytes", repeated("ç", 40000)}),
    [](const auto &info) { return std::string(info.param.name); });

class NumberRoundTrip : public ::testing::TestWithParam<double>
{
};

TEST_P(NumberRoundTrip, KeepsEveryBitForBothKinds)
{
    const double value = GetParam();
    const QList<Column> columns = {{"D", ColumnKind::DateTime, 0}, {"F", ColumnKind::Float, 0}};
    const Wire::DataPacket::Table table = readAll(PacketBuilder::build(columns, {{value, value}}));
    for (int column = 0; column < 2; ++column) {
        const double read = table.cell(0, column).number;
        // Compared as bytes, because NaN is not equal to itself and -0.0 equals 0.0: with == the
        // first would fail and a lost sign would pass.
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0) << read;
    }
}

INSTANTIATE_TEST_SUITE_P(DataPacket, NumberRoundTrip, ::testing::Values(
    0.0, -0.0, 1200.5, -1.25, 45366.604166666664, std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN()));

TEST(DataPacket, NullsAcrossSeveralBitmapBytes)
{
    QList<Column> columns;
    for (int i = 0; i < 17; ++i)
        columns.append({"C" + QByteArray::number(i), ColumnKind::Float, 0});
    PacketBuilder::Rows rows(2);
    for (int i = 0; i < 17; ++i) {
        // Nulls fall on columns 0, 3, 6, 9, 12 and 15. With one bit for each column, 17 columns
        // need three bitmap bytes, the last holding column 16 alone, so both byte borders are
        // crossed. The second row sets all 17 bits.
        rows[0].push_back(i % 3 == 0 ? PacketBuilder::Value(Null{}) : PacketBuilder::Value(double(i)));
        rows[1].push_back(Null{});
    }
    const Wire::DataPacket::Table table = readAll(PacketBuilder::build(columns, rows));
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(table.cell(0, i).isNull, i % 3 == 0) << i;
        if (i % 3) {
            EXPECT_EQ(table.cell(0, i).number, double(i));
        }
        EXPECT_TRUE(table.cell(1, i).isNull);
    }
}

// The example of docs/packet.md, byte for byte.
TEST(DataPacket, WritesTheDocumentedLayout)
{
    // Numbers are little-endian, so the two rows are counted as 02000000. The text Zé is three
    // bytes long in UTF-8 and follows its length 03; the null row is nothing but its bitmap 01.
    const QByteArray expected = QByteArray::fromHex("44504B54" "0100" "0100" "02000000"
                                                    "01" "0A000000" "04" "4E4F4D45"
                                                    "00" "03" "5AC3A9"
                                                    "01");
    EXPECT_EQ(PacketBuilder::build({{"NOME", ColumnKind::String, 10}}, {{QByteArray("Zé")}, {Null{}}}).toHex(),
              expected.toHex());
}

TEST(DataPacket, HeaderCarriesNamesKindsAndSizesAndNoRowsIsValid)
{
    const QList<Column> columns = ChtFixture::columns();
    // With no rows the packet ends after the column headers, and columns() and rowCount() answer
    // before readRows is called.
    Wire::DataPacket::Reader reader(PacketBuilder::build(columns, {}));
    EXPECT_EQ(reader.columns(), columns);
    EXPECT_EQ(reader.rowCount(), 0);
    EXPECT_EQ(reader.readRows().rowCount(), 0);
}

TEST(DataPacket, GeneratedChtRowsReadBackAsWritten)
{
    ChtFixture::RowGenerator generator(7);
    const std::vector<ChtFixture::Row> rows = generator.rows(300);
    Wire::DataPacket::Writer writer(ChtFixture::columns());
    for (const auto &row : rows)
        ChtFixture::write(row, writer);
    const Wire::DataPacket::Table table = readAll(writer.finish());
    ASSERT_EQ(table.rowCount(), 300);
    for (int r = 0; r < 300; ++r) {
        for (int c = 0; c < ChtFixture::ColumnCount; ++c) {
            const Wire::DataPacket::Cell cell = table.cell(r, c);
            // The null flag is compared first, since a null cell has no value to compare. ASSERT
            // stops at the first difference, which keeps one shifted cell from reporting the
            // thousands after it.
            ASSERT_EQ(cell.isNull, rows[size_t(r)].null[size_t(c)]) << r << "," << c;
            if (cell.isNull)
                continue;
            if (table.columns()[c].kind == ColumnKind::String)
                ASSERT_EQ(cell.utf8, QByteArrayView(rows[size_t(r)].text[size_t(c)])) << r << "," << c;
            else
                ASSERT_EQ(cell.number, rows[size_t(r)].number[size_t(c)]) << r << "," << c;
        }
    }
}

// The server hands a packet out in pieces as it grows, its header last: the
// header and the pieces, put together, are the packet written whole.
TEST(DataPacket, BodyTakenInPiecesAndTheHeaderLastMakeThePacket)
{
    const std::vector<ChtFixture::Row> rows = ChtFixture::RowGenerator(11).rows(50);
    Wire::DataPacket::Writer whole(ChtFixture::columns()), pieces(ChtFixture::columns());
    QByteArray body;
    for (size_t r = 0; r < rows.size(); ++r) {
        ChtFixture::write(rows[r], whole);
        ChtFixture::write(rows[r], pieces);
        // Taken after rows 0, 7, 14 and so on up to 49, so pieces of one and of seven rows occur.
        // Each take must empty the writer, or rows would appear twice in the joined body.
        if (r % 7 == 0)
            body += pieces.takeBody();
    }
    // Row 49 is the last and was just taken, so this take has no row left to add.
    body += pieces.takeBody();
    // The head is asked for after the bodies have left the writer, so the writer must go on
    // counting the rows it gave away.
    EXPECT_EQ(pieces.head() + body, whole.finish());
    EXPECT_EQ(readAll(pieces.head() + body).rowCount(), 50);

    Wire::DataPacket::Writer halfRow(ChtFixture::columns());
    // One cell leaves the row open, and a piece may end only between rows.
    halfRow.addNull();
    EXPECT_THROW(halfRow.takeBody(), EDataPacket);
}


// Rows written by several writers, one of them heading the packet and the
// others writing rows only, make the packet one writer would have made.
TEST(DataPacket, RowsOfSeveralWritersFollowTheFirstOnesColumns)
{
    const std::vector<ChtFixture::Row> rows = ChtFixture::RowGenerator(12).rows(30);
    Wire::DataPacket::Writer whole(ChtFixture::columns()), first(ChtFixture::columns());
    // This writer leaves out the column headers, which may stand in the packet once only, ahead of
    // the first row.
    Wire::DataPacket::Writer second(ChtFixture::columns(), Wire::DataPacket::Writer::Layout::RowsOnly);
    for (size_t r = 0; r < rows.size(); ++r) {
        ChtFixture::write(rows[r], whole);
        // The first 12 rows go to one writer and the other 18 to the next. Joining the bodies in
        // that same order keeps the rows in sequence.
        ChtFixture::write(rows[r], r < 12 ? first : second);
    }
    const QByteArray firstBody = first.takeBody();
    const QByteArray secondBody = second.takeBody();
    // The header takes only the counts, here 12 + 18 = 30 rows, so the names, kinds and sizes of
    // the columns come from the first body. Both row counts are still right after takeBody.
    const QByteArray packet = Wire::DataPacket::header(ChtFixture::ColumnCount, first.rowCount() + second.rowCount())
                              + firstBody + secondBody;
    EXPECT_EQ(packet, whole.finish());
    // A rows-only writer cannot make a whole packet by itself.
    EXPECT_THROW(second.finish(), EDataPacket);
}
// ---- writer misuse ------------------------------------------------------

struct WriterMisuse
{
    const char *name;
    QList<Column> columns;
    std::function<void(Wire::DataPacket::Writer &)> cells;
    const char *message;
};

void PrintTo(const WriterMisuse &c, std::ostream *os)
{
    *os << c.name;
}

class WriterRefuses : public ::testing::TestWithParam<WriterMisuse>
{
};

TEST_P(WriterRefuses, WithAClearMessage)
{
    const WriterMisuse &misuse = GetParam();
    // Caught by hand rather than with EXPECT_THROW, so that the message can be checked. The
    // constructor and finish are inside the try because bad columns need no cell to be refused and
    // an incomplete row shows only at the end.
    try {
        Wire::DataPacket::Writer writer(misuse.columns);
        misuse.cells(writer);
        writer.finish();
        FAIL() << "accepted";
    } catch (const EDataPacket &error) {
        EXPECT_TRUE(error.Message().contains(QString::fromUtf8(misuse.message))) << error.what();
    }
}

// The texts are fragments of the messages. The sample columns are three and begin with a text,
// hence the refused number in column 1 and the row left at 2 of 3 cells.
INSTANTIATE_TEST_SUITE_P(DataPacket, WriterRefuses, ::testing::Values(
    WriterMisuse{"wrongKind", PacketBuilder::sampleColumns(), [](auto &w) { w.addFloat(1); },
                 "A coluna 1 do pacote de dados é de texto, não de número"},
    WriterMisuse{"rowLeftIncomplete", PacketBuilder::sampleColumns(),
                 [](auto &w) { w.addString("a", 1); w.addNull(); }, "incompleta (2 de 3 células)"},
    WriterMisuse{"cellWithoutColumns", {}, [](auto &w) { w.addNull(); }, "sem colunas"},
    WriterMisuse{"emptyName", {{"", ColumnKind::Float, 0}}, [](auto &) {}, "de 1 a 255 bytes"},
    WriterMisuse{"nameTooLong", {{QByteArray(256, 'N'), ColumnKind::Float, 0}}, [](auto &) {}, "de 1 a 255 bytes"},
    WriterMisuse{"negativeSize", {{"T", ColumnKind::String, -1}}, [](auto &) {}, "tamanho negativo"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- hostile packets ----------------------------------------------------

namespace {

// Two rows of NOME, DATA, VALOR; the first column header starts at byte 12.
QByteArray validPacket()
{
    return PacketBuilder::build(PacketBuilder::sampleColumns(),
                                {{QByteArray("Ana"), 45000.5, 10.0}, {Null{}, Null{}, -3.5}});
}

// The packet is little-endian on every host, so the value is converted rather than copied.
void putU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void putU16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Finds the first row's bitmap. Each column header has 6 bytes besides its name: one for the kind,
// four for the size and one for the name's length. With NOME, DATA and VALOR that is 12 + 10 + 10
// + 11 = 43.
qsizetype rowsStart()
{
    qsizetype at = Wire::DataPacket::HeaderSize;
    for (const Column &column : PacketBuilder::sampleColumns())
        at += 6 + column.name.size();
    return at;
}

QByteArray garbage(int size, unsigned seed)
{
    // The standard fixes the sequence of mt19937 for a given seed, so a failing packet can be made
    // again.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random());
    return bytes;
}

} // namespace

struct HostilePacket
{
    const char *name;
    // A function, so the packet is built when its test runs and not when the table is registered.
    std::function<QByteArray()> bytes;
    const char *message;
};

void PrintTo(const HostilePacket &c, std::ostream *os)
{
    *os << c.name;
}

class HostilePacketRefused : public ::testing::TestWithParam<HostilePacket>
{
};

TEST_P(HostilePacketRefused, WithEDataPacket)
{
    const HostilePacket &hostile = GetParam();
    try {
        readAll(hostile.bytes());
        FAIL() << "accepted";
    } catch (const EDataPacket &error) {
        EXPECT_TRUE(error.Message().contains(QString::fromUtf8(hostile.message))) << error.what();
    }
}

// In the fixed header the magic starts at 0, the version at 4, the column count at 6 and the row
// count at 8. The first column's kind is at 12 and its size at 13. Where a count is absurd the
// message must name it, which shows that the count itself was refused: 1000 rows, for instance,
// cannot fit in the 30 bytes that follow the column headers.
INSTANTIATE_TEST_SUITE_P(DataPacket, HostilePacketRefused, ::testing::Values(
    HostilePacket{"empty", [] { return QByteArray(); }, "truncado no cabeçalho"},
    HostilePacket{"truncatedInHeader", [] { return validPacket().left(11); }, "truncado no cabeçalho"},
    HostilePacket{"truncatedInColumnHeader", [] { return validPacket().left(15); }, "colunas, mais do que contém"},
    HostilePacket{"truncatedInColumnName", [] {
        // The cut leaves 8 bytes after the header: the 6 fixed ones of the column and two of the
        // name's 12.
        return PacketBuilder::build({{"NOMECOMPRIDO", ColumnKind::Float, 0}}, {}).left(20);
    }, "truncado na coluna 1"},
    HostilePacket{"truncatedInFirstRow", [] { return validPacket().left(rowsStart() + 3); }, "truncado na linha 1"},
    HostilePacket{"truncatedInLastRow", [] { return validPacket().chopped(1); }, "truncado na linha 2"},
    HostilePacket{"wrongMagic", [] { QByteArray b = validPacket(); b[0] = 'X'; return b; }, "não são um pacote de dados"},
    HostilePacket{"wrongVersion", [] { QByteArray b = validPacket(); putU16(b, 4, 2); return b; }, "Versão 2"},
    HostilePacket{"unknownKindZero", [] { QByteArray b = validPacket(); b[12] = 0; return b; }, "tipo desconhecido (0)"},
    HostilePacket{"unknownKindFour", [] { QByteArray b = validPacket(); b[12] = 4; return b; }, "tipo desconhecido (4)"},
    HostilePacket{"negativeSize", [] { QByteArray b = validPacket(); putU32(b, 13, 0x80000000u); return b; }, "tamanho inválido"},
    HostilePacket{"emptyName", [] {
        // Byte 17 is the name's length and 18 the name A. One zero replaces both, so the packet
        // stays well formed apart from the missing name.
        return PacketBuilder::build({{"A", ColumnKind::Float, 0}}, {{1.0}}).replace(17, 2, QByteArray(1, '\0'));
    }, "não tem nome"},
    HostilePacket{"duplicateNameAnyCase", [] {
        return PacketBuilder::build({{"NOME", ColumnKind::Float, 0}, {"nome", ColumnKind::Float, 0}}, {});
    }, "mais de uma vez"},
    HostilePacket{"absurdColumnCount", [] { QByteArray b = validPacket(); putU16(b, 6, 65535); return b; }, "65535 colunas"},
    HostilePacket{"absurdRowCount", [] { QByteArray b = validPacket(); putU32(b, 8, 0xFFFFFFFFu); return b; }, "4294967295 linhas"},
    HostilePacket{"rowCountBeyondContent", [] { QByteArray b = validPacket(); putU32(b, 8, 1000); return b; }, "1000 linhas"},
    HostilePacket{"rowsWithoutColumns", [] {
        QByteArray b = PacketBuilder::build({}, {});
        // Rows without columns have no cells, so a count of them has no content to be measured
        // against.
        putU32(b, 8, 1000000);
        return b;
    }, "1000000 linhas"},
    HostilePacket{"rowWithTooFewCells", [] {
        // The second row ends after its bitmap says VALOR is present.
        QByteArray b = PacketBuilder::build(PacketBuilder::sampleColumns(), {{QByteArray("A"), 1.0, 2.0}, {Null{}, Null{}, 3.0}});
        // Takes away exactly the 8 bytes of VALOR and leaves the row's bitmap.
        return b.chopped(8);
    }, "truncado na linha 2"},
    HostilePacket{"absurdTextLength", [] {
        QByteArray b = validPacket();
        // The byte after the bitmap is the length of Ana. Its replacement encodes 4294967295, the
        // largest value of 32 bits, which the reader must not add to its position unchecked.
        b.replace(rowsStart() + 1, 1, QByteArray("\xFF\xFF\xFF\xFF\x0F", 5));
        return b;
    }, "truncado na linha 1"},
    HostilePacket{"overlongTextLength", [] {
        QByteArray b = validPacket();
        // Six bytes where five suffice for 32 bits: the last one would add a bit at position 35.
        b.replace(rowsStart() + 1, 1, QByteArray("\x80\x80\x80\x80\x80\x01", 6));
        return b;
    }, "truncado na linha 1"},
    HostilePacket{"bitmapMarksMissingColumns", [] {
        QByteArray b = validPacket();
        // Bit 3 stands for a fourth column, and the packet has three.
        b[rowsStart()] = char(0x08);
        return b;
    }, "marca colunas que não existem"},
    HostilePacket{"bytesAfterLastRow", [] { return validPacket() + "x"; }, "1 bytes após a última linha"},
    HostilePacket{"garbage", [] { return garbage(4096, 1); }, "não são um pacote de dados"},
    HostilePacket{"garbageAfterHeader", [] { return validPacket().left(12) + garbage(4096, 2); }, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Whatever a damaged packet holds, reading it ends in a result or EDataPacket,
// and every cell of a packet that reads can be visited.
TEST(DataPacket, EveryTruncationAndByteDamageIsRefusedOrReadable)
{
    // The rows cover a text with accents, nulls in different places and a length of 300, which
    // takes two bytes, so the damage reaches each of these forms.
    const QByteArray packet = PacketBuilder::build(PacketBuilder::sampleColumns(),
        {{QByteArray("Conceição"), 45000.5, 1.0}, {Null{}, 1.0, Null{}}, {QByteArray(300, 'x'), Null{}, 2.0}});
    // The packet's own size is left out, as only the whole packet reads.
    for (qsizetype size = 0; size < packet.size(); ++size)
        EXPECT_THROW(readAll(packet.left(size)), EDataPacket) << size;
    for (qsizetype at = 0; at < packet.size(); ++at) {
        // The four values are the ends of the ranges with the top bit clear and set. That bit
        // makes a length go on into the next byte, so damage there shifts what follows.
        for (const char damage : {'\x00', '\x7F', '\x80', '\xFF'}) {
            QByteArray damaged = packet;
            damaged[at] = damage;
            try {
                const Wire::DataPacket::Table table = readAll(damaged);
                // Visiting the cells matters even though nothing is compared: a view that reached
                // outside the packet would be used here. An exception of another type is not
                // caught and fails the test.
                for (int r = 0; r < table.rowCount(); ++r)
                    for (int c = 0; c < table.columns().size(); ++c)
                        table.cell(r, c);
            } catch (const EDataPacket &) {
            }
        }
    }
}

// Code points, as the server cuts texts: a character outside the Basic
// Multilingual Plane is one, not two UTF-16 units nor four bytes.
TEST(DataPacket, TextLimitsCountCodePointsNotBytes)
{
    // The first row has three code points in both columns, though ção takes 5 bytes and the other
    // text 6 bytes or 4 UTF-16 units. A limit of 3 must therefore accept both.
    const QByteArray packet = PacketBuilder::build({{"T", ColumnKind::String, 3}, {"U", ColumnKind::String, 3}},
                                                   {{QByteArray("ção"), QByteArray("ab\xF0\x9F\x98\x80")},
                                                    {QByteArray("ab"), Null{}}});
    EXPECT_EQ(Wire::DataPacket::Reader(packet).readRows({3, 3}).rowCount(), 2);
    // A limit of -1 leaves its column unchecked.
    EXPECT_EQ(Wire::DataPacket::Reader(packet).readRows({3, -1}).rowCount(), 2);
    try {
        Wire::DataPacket::Reader(packet).readRows({2, -1});
        FAIL() << "accepted";
    } catch (const EDataPacket &error) {
        EXPECT_EQ(error.Message(), QString::fromUtf8("O texto da coluna \"T\" na linha 1 tem 3 caracteres, mais que os 2 do campo."));
    }
}
