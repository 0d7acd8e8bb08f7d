// Writes the seed corpus of every fuzz target: well-formed inputs made by the
// real encoders, and the hostile shapes the wire and server tests use.
// fuzz_seeds OUTDIR writes OUTDIR/<target>/<seed>; the committed corpus in
// fuzz/corpus is its output (see docs/fuzzing.md).
#include "ChtColumns.h"
#include "FuzzInputs.h"
#include "KeyList.h"
#include "PacketBuilder.h"
#include "WireCodec.h"
#include "WireTestClient.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

using Wire::DataPacket::Column;
using Wire::DataPacket::ColumnKind;

namespace {

// Set by main() before the generators run; write() resolves its paths against it.
QDir output;

// Creates the target's directory first, because QFile does not. A short write counts as a failure,
// and a failure ends the program with status 1, leaving the seeds already written. An existing
// seed is overwritten but nothing is deleted, so a renamed seed leaves its old file behind.
void write(const char *target, const char *seed, const QByteArray &bytes)
{
    output.mkpath(QString::fromUtf8(target));
    QFile file(output.filePath(QStringLiteral("%1/%2").arg(QString::fromUtf8(target), QString::fromUtf8(seed))));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Encodes through the real frame writer and cuts off the header, leaving the bare payload for the
// decoder seeds. frameReaderSeeds() puts a header back with framed().
QByteArray payloadOf(const Wire::Message &message)
{
    return Wire::encodeFrame(message).mid(Wire::headerSize);
}

QByteArray cbor(const QCborValue &value)
{
    return value.toCbor();
}

// ---- messages -----------------------------------------------------------

const QString chtObject = QStringLiteral("Cot09900.rdmConsultaCHT");

// OLE dates: 2023-01-02, 2024-01-01, 2024-01-31.
constexpr double firstDemoDay = 44928.0;
constexpr double newYear2024 = 45292.0;
constexpr double endOfJanuary2024 = 45322.0;

// Takes clients, employees, situations, first day and last day, in the order of the call's
// arguments. It checks nothing, so seeds can pass bad lists or reversed days.
Wire::Message consultaCht(const QString &clientes, const QString &funcionarios, const QString &situacao,
                          double dtInicial, double dtFinal)
{
    return Wire::Call{chtObject,
                      QStringLiteral("GetConsultaCHT"),
                      {{Variant(clientes), true},
                       {Variant(funcionarios), true},
                       {Variant(situacao), true},
                       {Variant(TDateTime(dtInicial)), true},
                       {Variant(TDateTime(dtFinal)), true}}};
}

QCborValue item(qint64 type, const QCborValue &value)
{
    return QCborArray{type, value};
}

// Spells the envelope by hand instead of through Wire::encodeFrame(), so that args can hold
// malformed items, such as one of three elements.
QCborMap callWithArgs(const QCborArray &args)
{
    return QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                    {QStringLiteral("object"), chtObject},
                    {QStringLiteral("method"), QStringLiteral("GetConsultaCHT")},
                    {QStringLiteral("args"), args}};
}

// A call written with indefinite lengths and chunked strings, which the
// reader takes by another path than definite ones.
QByteArray indefiniteCall()
{
    QByteArray bytes;
    QCborStreamWriter writer(&bytes);
    writer.startMap();
    writer.append(QLatin1StringView("msg"));
    writer.append(QLatin1StringView("call"));
    writer.append(QLatin1StringView("object"));
    writer.append(chtObject);
    writer.append(QLatin1StringView("method"));
    writer.append(QLatin1StringView("GetConsultaCHT"));
    writer.append(QLatin1StringView("args"));
    writer.startArray();
    for (const char *text : {"T", "T", "_P_A_"}) {
        writer.startArray();
        writer.append(quint64(0x4008));
        writer.append(QLatin1StringView(text));
        writer.endArray();
    }
    for (double day : {newYear2024, endOfJanuary2024}) {
        writer.startArray();
        writer.append(quint64(0x4007));
        writer.append(day);
        writer.endArray();
    }
    writer.endArray();
    writer.endMap();
    // The first text, "call", again as an indefinite string of two chunks.
    const QByteArray call = QByteArray::fromHex("6463616c6c");
    // 64 heads a text of four bytes, and indexOf() finds its first occurrence, the value of "msg".
    // The replacement opens an indefinite text with 7f, gives "ca" and "ll" as chunks of two bytes
    // (62 each) and closes with ff. It grows the message from 5 to 8 bytes there, which breaks
    // nothing because the containers around it record no byte length.
    return bytes.replace(bytes.indexOf(call), call.size(), QByteArray::fromHex("7f" "626361" "626c6c" "ff"));
}

// Pairs of seed name and payload, used twice: callDecoderSeeds() writes each as a file, and
// frameReaderSeeds() selects by the name prefixes "get-object" and "call-all". Renaming or
// reordering seeds here can therefore also change the get-object-then-call stream.
std::vector<std::pair<const char *, QByteArray>> messages()
{
    // args is the last field, so this encoding ends in the text "texto". Taking 3 bytes off leaves
    // "te" under a head that still announces five bytes; adding a zero byte leaves data after a
    // complete call.
    const QByteArray goodCall = cbor(callWithArgs({item(8, QStringLiteral("texto"))}));
    // Two seeds are raw hex because the Qt classes cannot hold them. In repeated-field, a2 opens a
    // map of two pairs that share the key "msg", of which a QCborMap would keep one. In
    // int64-overflow, 1b heads the unsigned integer 2^63, one more than a qint64 can hold. For
    // invalid-utf8 the single "x" byte becomes ff, so the length stays right and just the text is
    // bad.
    return {
        {"get-object", payloadOf(Wire::GetObject{chtObject})},
        {"get-object-other-case", payloadOf(Wire::GetObject{QStringLiteral("COT09900.RDMCONSULTACHT")})},
        {"call-all-january", payloadOf(consultaCht(QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("_P_A_R_N_"),
                                                   newYear2024, endOfJanuary2024))},
        {"call-keys-first-year", payloadOf(consultaCht(QStringLiteral("'000001','000003'"), QStringLiteral("'000002'"),
                                                       QStringLiteral("_A_"), firstDemoDay, newYear2024))},
        {"call-quoted-keys", payloadOf(consultaCht(QStringLiteral("'D''Ávila','7,8'"), QStringLiteral("T"),
                                                   QStringLiteral("_P_"), newYear2024, endOfJanuary2024))},
        {"call-never-confirmed", payloadOf(consultaCht({}, {}, {}, 0, 0))},
        {"call-bad-key-list", payloadOf(consultaCht(QStringLiteral("'C1' ,'C2'"), QStringLiteral("T"),
                                                    QStringLiteral("_P_"), newYear2024, endOfJanuary2024))},
        {"call-key-too-long", payloadOf(consultaCht(QStringLiteral("'0123456789012345678901'"), QStringLiteral("T"),
                                                    QStringLiteral("_P_"), newYear2024, endOfJanuary2024))},
        {"call-bad-situation", payloadOf(consultaCht(QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("_P_P_"),
                                                     newYear2024, endOfJanuary2024))},
        {"call-date-out-of-range", payloadOf(consultaCht(QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("_P_"),
                                                         newYear2024, 1e300))},
        {"call-final-before-initial", payloadOf(consultaCht(QStringLiteral("T"), QStringLiteral("T"),
                                                            QStringLiteral("_P_"), endOfJanuary2024, newYear2024))},
        {"call-four-arguments", cbor(callWithArgs({item(0x4008, QStringLiteral("T")), item(0x4008, QStringLiteral("T")),
                                                   item(0x4008, QStringLiteral("_P_")), item(7, newYear2024)}))},
        {"call-unknown-method", payloadOf(Wire::Call{chtObject, QStringLiteral("Apagar"), {}})},
        {"call-unknown-object", payloadOf(Wire::Call{QStringLiteral("Nada.Aqui"), QStringLiteral("M"), {}})},
        {"call-indefinite-lengths", indefiniteCall()},
        {"call-every-variant-type",
         payloadOf(Wire::Call{QStringLiteral("Obj"),
                              QStringLiteral("M"),
                              {{Variant(), false},
                               {Variant::Null(), false},
                               {Variant(true), false},
                               {Variant(-7), true},
                               {Variant(qint64(1) << 40), false},
                               {Variant(-1234.0625), false},
                               {Variant(TDateTime(45292.75)), true},
                               {Variant(QStringLiteral("Não Aprovada, ação, € 日本 🙂")), true},
                               {Variant(QByteArray("\0\xff\0a", 4)), false}}})},
        {"reply-with-packet", payloadOf(DispatchResult{Variant(QByteArray("DPKT", 4)),
                                                       {{0, Variant(QStringLiteral("T"))}, {4, Variant(TDateTime(45000.5))}}})},
        {"error", payloadOf(Wire::ErrorReply{QStringLiteral("EDatabaseError"), QStringLiteral("Falhou."), true})},
        {"object-ready", payloadOf(Wire::ObjectReady{chtObject})},
        {"fields-in-any-order-and-unknown",
         cbor(QCborMap{{QStringLiteral("future"), QCborArray{1, 2}},
                       {QStringLiteral("object"), chtObject},
                       {QStringLiteral("msg"), QStringLiteral("get-object")}})},
        // Hostile shapes, as the codec's and the server's tests send them.
        {"empty", {}},
        {"cut-short", goodCall.first(goodCall.size() - 3)},
        {"not-cbor", QByteArray("\xff\xff\xff", 3)},
        {"invalid-utf8", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("x")}}).replace("x", "\xff")},
        {"garbage-after", goodCall + '\0'},
        {"array-envelope", cbor(QCborArray{QStringLiteral("call")})},
        {"no-kind", cbor(QCborMap{{QStringLiteral("object"), QStringLiteral("A")}})},
        {"unknown-kind", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("hello")}})},
        {"integer-key", cbor(QCborMap{{1, QStringLiteral("call")}})},
        {"method-not-text", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("call")}, {QStringLiteral("method"), 7}})},
        {"repeated-field", QByteArray::fromHex("a2636d736763616c6c636d736763616c6c")},
        {"args-not-array", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("call")}, {QStringLiteral("args"), 1}})},
        {"unknown-variant-type", cbor(callWithArgs({item(0x42, nullptr)}))},
        {"value-of-wrong-type", cbor(callWithArgs({item(3, QStringLiteral("x"))}))},
        {"int32-overflow", cbor(callWithArgs({item(3, qint64(1) << 32)}))},
        {"int64-overflow", QByteArray::fromHex("a164617267738182141b8000000000000000")},
        {"variant-with-three-items", cbor(callWithArgs({QCborValue(QCborArray{3, 1, 2})}))},
        {"result-by-reference", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("reply")},
                                              {QStringLiteral("result"), QCborArray{0x4008, QStringLiteral("x")}}})},
        {"refs-index-too-large", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("reply")},
                                               {QStringLiteral("refs"), QCborMap{{qint64(1) << 40, item(3, 1)}}},
                                               {QStringLiteral("result"), item(0, nullptr)}})},
    };
}

void frameReaderSeeds()
{
    const char *target = "frame_reader";
    // Payloads of 5, 0, 300 and 3 bytes: an empty frame between two others, a length too large for
    // one byte, and a body that contains a zero.
    const QList<QByteArray> sample{QByteArray("first"), QByteArray(), QByteArray(300, 'x'), QByteArray("\0\1\2", 3)};
    QByteArray stream;
    for (const QByteArray &payload : sample)
        stream += framed(payload);
    using FuzzInputs::FrameStream;
    write(target, "sample-whole", FrameStream{1024, {}, stream}.toBytes());
    write(target, "sample-byte-by-byte", FrameStream{1024, QByteArray(1, '\1'), stream}.toBytes());
    // The cuts are 3, 7, 0, 250 and 2 bytes, used in turn; the 0 is the empty read.
    write(target, "sample-odd-cuts-and-empty-reads", FrameStream{1024, QByteArray("\3\7\0\xfa\2", 5), stream}.toBytes());
    write(target, "sample-split-before-tail", FrameStream{1024, QByteArray("\xff\x40", 2), stream + framed("tail")}.toBytes());
    // The first payload sits exactly at the limit of 300, the second is one byte over, and a small
    // frame follows the oversized one.
    write(target, "over-limit-after-one",
          FrameStream{300, QByteArray("\x80", 1),
                      framed(QByteArray(300, 'a')) + framed(QByteArray(301, 'b')) + framed("after")}.toBytes());
    write(target, "over-limit-huge-length", FrameStream{1024, {}, lengthPrefix(0xFFFFFFF0) + "abc"}.toBytes());
    write(target, "empty-frame", FrameStream{1024, {}, lengthPrefix(0)}.toBytes());
    // The announced length equals the limit, so it is not too large; the frame is merely
    // incomplete, with three body bytes present.
    write(target, "server-limit", FrameStream{Wire::defaultMaxMessageSize, QByteArray("\x05\x40", 2),
                                              stream + lengthPrefix(Wire::defaultMaxMessageSize) + "abc"}.toBytes());
    // With a limit of 0 the two empty frames still fit, and the one-byte frame is the first over
    // it.
    write(target, "zero-limit", FrameStream{0, QByteArray(1, '\2'), lengthPrefix(0) + lengthPrefix(0) + lengthPrefix(1) + "x"}.toBytes());
    write(target, "cut-in-header", FrameStream{1024, QByteArray(1, '\2'), framed("abc") + QByteArray("\0\0", 2)}.toBytes());
    write(target, "cut-in-body", FrameStream{1024, {}, framed("abc") + lengthPrefix(10) + "12345"}.toBytes());
    QByteArray exchange;
    // Picks get-object, get-object-other-case and call-all-january in the order of messages(), so
    // the object is requested before it is called.
    for (const auto &[name, payload] : messages())
        if (QByteArrayView(name).startsWith("get-object") || QByteArrayView(name).startsWith("call-all"))
            exchange += framed(payload);
    write(target, "get-object-then-call", FrameStream{65535, QByteArray("\x10\x01\x40", 3), exchange}.toBytes());
}

// The payload is the whole input here: no steering bytes go in front, unlike in the seeds of the
// other three targets.
void callDecoderSeeds()
{
    for (const auto &[name, payload] : messages())
        write("call_decoder", name, payload);
}

// ---- data packets -------------------------------------------------------

using PacketBuilder::Null;
using PacketBuilder::Value;

// Packets written through the real writer.
const auto packet = PacketBuilder::build;

// NOME, DATA, VALOR; the rows start after the three column headers.
QByteArray validPacket()
{
    // One full row, then one whose first two values are null. Damaged seeds below patch this
    // packet at fixed offsets, so a change to the sample columns moves what they hit.
    return packet(PacketBuilder::sampleColumns(), {{QByteArray("Ana"), 45000.5, 10.0}, {Null{}, Null{}, -3.5}});
}

// Each column header takes 6 bytes, for kind (1), size (4) and name length (1), plus the name: 10
// + 10 + 11 = 31 bytes. After the 12-byte packet header that the offsets below count on, the rows
// start at byte 43. The null bitmap of the first row is there, and the length of "Ana" is one byte
// further.
constexpr qsizetype sampleRowsStart = Wire::DataPacket::HeaderSize + (6 + 4) + (6 + 4) + (6 + 5);

// Overwrites as many bytes as `with` has, so the packet keeps its length and the later fields stay
// in place. Seeds that must change the length call replace() directly.
QByteArray patched(QByteArray bytes, qsizetype at, const QByteArray &with)
{
    return bytes.replace(at, with.size(), with);
}

QByteArray u16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chtRows()
{
    PacketBuilder::Rows rows;
    for (int r = 0; r < 3; ++r) {
        std::vector<Value> row;
        for (const Column &column : Cht::resultColumns()) {
            if (r == 2 && column.name != "NRSEQUCHT")
                row.push_back(Null{});
            else if (column.kind == ColumnKind::String)
                row.push_back(column.name == "DSALTERACAOCHT" ? QByteArray("Conceição ").repeated(40)
                                                              : QByteArray("Zé").leftJustified(column.size, 'x', true));
            else
                row.push_back(45292.375 + r);
        }
        rows.push_back(row);
    }
    return packet(Cht::resultColumns(), rows);
}

void dataPacketSeeds()
{
    using FuzzInputs::Packet;
    using FuzzInputs::TextLimits;
    const auto seed = [](const char *name, const QByteArray &bytes, TextLimits limits = TextLimits::None, int tight = 0) {
        write("data_packet", name, Packet{limits, tight, bytes}.toBytes());
    };
    QList<Column> wide;
    PacketBuilder::Rows wideRows(2);
    // 17 columns need 17 null bits, one more than two bitmap bytes hold. The first row has nulls
    // at columns 0, 3, 6, 9, 12 and 15, the second in all 17.
    for (int i = 0; i < 17; ++i) {
        wide.append({"C" + QByteArray::number(i), ColumnKind::Float, 0});
        if (i % 3 == 0)
            wideRows[0].push_back(Null{});
        else
            wideRows[0].push_back(double(i));
        wideRows[1].push_back(Null{});
    }
    seed("documented-example", packet({{"NOME", ColumnKind::String, 10}}, {{QByteArray("Zé")}, {Null{}}}),
         TextLimits::Declared);
    seed("sample", validPacket());
    seed("sample-declared-limits", validPacket(), TextLimits::Declared);
    seed("nulls-across-bitmap-bytes", packet(wide, wideRows));
    seed("no-rows", packet(Cht::resultColumns(), {}));
    seed("cht-rows", chtRows(), TextLimits::Declared);
    // A length is stored in groups of 7 bits, so 127 is the largest that takes one byte and 128
    // the first that takes two.
    seed("text-lengths-127-128", packet({{"T", ColumnKind::String, 200}, {"U", ColumnKind::String, 200}},
                                        {{QByteArray(127, 'x'), QByteArray(128, 'y')}}), TextLimits::Declared);
    // Tells a limit in characters from one in bytes: "ção" is 3 characters in 5 bytes, "abc" 3 in
    // 3. With the tight limit at 2 both are over by one, and "ab" just fits.
    seed("characters-not-bytes", packet({{"T", ColumnKind::String, 3}, {"U", ColumnKind::String, 3}},
                                        {{QByteArray("ção"), QByteArray("abc")}, {QByteArray("ab"), Null{}}}),
         TextLimits::Tight, 2);
    // The explicit size 3 keeps the "b" behind the zero byte. The second text is 9 bytes but 6
    // characters, or 7 UTF-16 units, so it stays within 7 by either of the latter counts.
    seed("embedded-zero-and-astral", packet({{"T", ColumnKind::String, 20}},
                                            {{QByteArray("a\0b", 3)}, {QByteArray("nota \xF0\x9F\x93\x9D")}}),
         TextLimits::Tight, 7);
    // Not UTF-8 at all: the limit counts sequence starts, as the reader does,
    // which a decoder's replacement characters outnumber.
    seed("invalid-utf8-at-the-limit", packet({{"T", ColumnKind::String, 9}}, {{QByteArray("not\xFE\xFF\xFF\xFF\x93\x9D")}}),
         TextLimits::Tight, 7);
    // A first row whose bytes read as one more column header: read in parts,
    // the rows are first checked against a column too many.
    seed("first-row-reads-as-a-column-header",
         packet({{"VALOR", ColumnKind::Float, 0}, {"NOME", ColumnKind::String, 10}},
                {{Null{}, QByteArray("aaa\x01Z")}, {2.5, QByteArray("b")}}),
         TextLimits::Declared);
    // Hostile shapes, as the packet tests damage them.
    seed("empty", {});
    seed("truncated-in-header", validPacket().left(11));
    // The column name starts at byte 18, so 2 of its 12 letters are left.
    seed("truncated-in-column-name", packet({{"NOMECOMPRIDO", ColumnKind::Float, 0}}, {}).left(20));
    // Leaves the bitmap, the length 3 and the "A" of "Ana".
    seed("truncated-in-first-row", validPacket().left(sampleRowsStart + 3));
    seed("truncated-in-last-row", validPacket().chopped(1));
    seed("wrong-magic", patched(validPacket(), 0, "X"));
    seed("wrong-version", patched(validPacket(), 4, u16(2)));
    seed("unknown-kind", patched(validPacket(), 12, QByteArray(1, '\4')));
    seed("negative-size", patched(validPacket(), 13, u32(0x80000000u)));
    // Bytes 17 and 18 are the name length 1 and the "A"; a single zero byte in their place gives a
    // name of length 0 and keeps the row readable behind it.
    seed("empty-name", packet({{"A", ColumnKind::Float, 0}}, {{1.0}}).replace(17, 2, QByteArray(1, '\0')));
    seed("duplicate-name-any-case", packet({{"NOME", ColumnKind::Float, 0}, {"nome", ColumnKind::Float, 0}}, {}));
    // Claims 65535 columns where three follow; the next seed claims 4294967295 rows where two
    // follow. Memory reserved by such counts would far exceed the packet.
    seed("absurd-column-count", patched(validPacket(), 6, u16(65535)));
    seed("absurd-row-count", patched(validPacket(), 8, u32(0xFFFFFFFFu)));
    // Rows without columns hold no values, so running out of bytes cannot disprove the million
    // rows.
    seed("rows-without-columns", patched(packet({}, {}), 8, u32(1000000)));
    // Four groups of seven one-bits and a last 0F make the length 4294967295, the largest 32-bit
    // value, in place of 3.
    seed("absurd-text-length", validPacket().replace(sampleRowsStart + 1, 1, QByteArray("\xFF\xFF\xFF\xFF\x0F", 5)));
    // Five empty groups and then a 1 put the only set bit at position 35, beyond 32 bits.
    seed("overlong-text-length", validPacket().replace(sampleRowsStart + 1, 1, QByteArray("\x80\x80\x80\x80\x80\x01", 6)));
    // 83 00 is 3 again, the right length of "Ana", but spelled in two bytes where one would do.
    seed("non-minimal-text-length", validPacket().replace(sampleRowsStart + 1, 1, QByteArray("\x83\x00", 2)));
    // Bits 0 to 2 belong to the three columns; 08 sets bit 3, which has no column.
    seed("bitmap-marks-missing-columns", patched(validPacket(), sampleRowsStart, QByteArray(1, '\x08')));
    seed("bytes-after-last-row", validPacket() + "x");
}

// ---- key lists ----------------------------------------------------------

void keyListSeeds()
{
    using FuzzInputs::Encoding;
    using FuzzInputs::KeyText;
    // toBytes() writes a length above 255 as 0, which from() reads back as no limit.
    const int unlimited = std::numeric_limits<int>::max();
    const auto seed = [](const char *name, const QString &text, int maxKeyLength, Encoding encoding = Encoding::Utf8) {
        write("key_list", name, KeyText{encoding, maxKeyLength, text}.toBytes());
    };
    seed("none", {}, unlimited);
    seed("one", QStringLiteral("'C1'"), unlimited);
    seed("two", QStringLiteral("'C1','C2'"), unlimited);
    seed("quote", Wire::KeyList::format({QStringLiteral("D'Ávila")}), unlimited);
    seed("comma-in-key", QStringLiteral("'7,8','9'"), unlimited);
    seed("injection", Wire::KeyList::format({QStringLiteral("x' OR '1'='1")}), unlimited);
    seed("repeated-keys", QStringLiteral("'B','A','B'"), unlimited);
    seed("client-keys-at-their-size", QStringLiteral("'000000000000000000001','000002'"), Cht::clientKeySize);
    // "D" fits the limit of 3 and "ABCD" is one over, so the bad key comes after a good one.
    seed("key-over-its-size", QStringLiteral("'D','ABCD'"), 3);
    seed("keys-one-a-line", QStringLiteral("C1\nD'Ávila\n\nC1"), 10);
    seed("no-quotes", QStringLiteral("C1"), unlimited);
    seed("unclosed", QStringLiteral("'C1"), unlimited);
    seed("blank-before-comma", QStringLiteral("'C1' ,'C2'"), unlimited);
    seed("ends-in-comma", QStringLiteral("'C1',"), unlimited);
    seed("double-comma", QStringLiteral("'C1',,'C2'"), unlimited);
    seed("empty-key", QStringLiteral("''"), unlimited);
    seed("all", QStringLiteral("T"), unlimited);
    // Index 1 is the "a" inside the first quotes; it becomes a high surrogate with no partner. The
    // seed is stored as UTF-16 because toUtf8() could not carry it through.
    QString surrogates = QStringLiteral("'a','b'");
    surrogates[1] = QChar(0xD800);
    seed("utf16-unpaired-surrogate", surrogates, unlimited, Encoding::Utf16);
    // Both keys are two UTF-16 units long, right at the limit of 2, though the first is one
    // character and the second two.
    seed("utf16-astral", QStringLiteral("'🙂','日本'"), 2, Encoding::Utf16);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    output = QDir(QString::fromLocal8Bit(argv[1]));
    frameReaderSeeds();
    callDecoderSeeds();
    dataPacketSeeds();
    keyListSeeds();
    return 0;
}
