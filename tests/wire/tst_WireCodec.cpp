/*
 * Pins down the wire format and the joining of answers sent in parts. Messages are encoded to a
 * frame, stripped of the frame header and decoded again, so the two halves of the codec are
 * checked against each other; fixed hex dumps then check the encoder against bytes written out by
 * hand. ReplyAssembler is fed messages in sequence, since its outcome depends on the parts it
 * already holds. The closing table feeds decode faulty payloads and compares the whole error text.
 */
#include "ReplyAssembler.h"
#include "WireCodec.h"
#include "WireError.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <gtest/gtest.h>

#include <limits>

namespace {

// decode takes the payload alone, so the frame header that encodeFrame puts in front has to come
// off first.
QByteArray payloadOf(const Wire::Message &message)
{
    return Wire::encodeFrame(message).mid(Wire::headerSize);
}

struct VariantRow
{
    const char *name;
    Variant value;
    bool byRef;
};

class WireVariantRoundTrip : public testing::TestWithParam<VariantRow>
{
};

TEST_P(WireVariantRoundTrip, ArgumentComesBackWithItsTypeValueAndFlag)
{
    const VariantRow &row = GetParam();
    // The variant travels as the single argument of a call, which also carries the byRef flag that
    // the test checks.
    const Wire::Call call{QStringLiteral("Obj"), QStringLiteral("M"), {{row.value, row.byRef}}};
    const Wire::Message decoded = Wire::decode(payloadOf(call));
    const auto &args = std::get<Wire::Call>(decoded).args;
    // Fatal on purpose: the lines below index args[0], which must not be reached with an empty
    // list.
    ASSERT_EQ(args.size(), 1);
    // The type is compared on its own, so that the test does not depend on which types Variant's
    // equality treats as equal.
    EXPECT_EQ(args[0].value.VarType(), row.value.VarType());
    EXPECT_EQ(args[0].value, row.value);
    EXPECT_EQ(args[0].byRef, row.byRef);
}

// The integer rows sit on the limits of both widths. Dates are day counts with the time as a
// fraction, so 45292.75 is 18:00 of its day, and -1.25 checks that a negative count survives. The
// byte row passes its size, 4, because a QByteArray built from a plain C string would end at the
// first zero. Null and empty are separate rows, as are empty text and empty bytes, because each
// must come back as its own type.
INSTANTIATE_TEST_SUITE_P(
    Types, WireVariantRoundTrip,
    testing::Values(VariantRow{"empty", Variant(), false}, VariantRow{"null", Variant::Null(), false},
                    VariantRow{"true", Variant(true), false}, VariantRow{"false", Variant(false), false},
                    VariantRow{"int32_min", Variant(std::numeric_limits<qint32>::min()), false},
                    VariantRow{"int32_max", Variant(std::numeric_limits<qint32>::max()), false},
                    VariantRow{"int64_min", Variant(std::numeric_limits<qint64>::min()), false},
                    VariantRow{"int64_max", Variant(std::numeric_limits<qint64>::max()), false},
                    VariantRow{"double", Variant(-1234.0625), false},
                    VariantRow{"date_with_time", Variant(TDateTime(45292.75)), true},
                    VariantRow{"date_before_epoch", Variant(TDateTime(-1.25)), true},
                    VariantRow{"zero_date", Variant(TDateTime(0.0)), true},
                    VariantRow{"empty_text", Variant(QString()), true},
                    VariantRow{"accented_text", Variant(QStringLiteral("Não Aprovada, ação, €")), true},
                    VariantRow{"text_beyond_1252", Variant(QStringLiteral("日本 🙂")), false},
                    VariantRow{"bytes_with_zeros", Variant(QByteArray("\0\xff\0a", 4)), false},
                    VariantRow{"empty_bytes", Variant(QByteArray()), false}),
    [](const testing::TestParamInfo<VariantRow> &info) { return std::string(info.param.name); });

TEST(WireCodec, EveryMessageKindRoundTrips)
{
    // The reference values have indexes 0 and 4, with a gap between them. The second must come
    // back with index 4 although it stands at position 1 of the list, which shows that the index
    // itself is sent and not worked out from the order.
    const DispatchResult reply{Variant(QByteArray(100'000, 'p')),
                               {{0, Variant(QStringLiteral("T"))}, {4, Variant(TDateTime(45000.5))}}};
    const auto decodedReply = std::get<DispatchResult>(Wire::decode(payloadOf(reply)));
    EXPECT_EQ(decodedReply.result, reply.result);
    ASSERT_EQ(decodedReply.refValues.size(), 2);
    EXPECT_EQ(decodedReply.refValues[1].index, 4);
    EXPECT_EQ(decodedReply.refValues[1].value, Variant(TDateTime(45000.5)));

    const auto error = std::get<Wire::ErrorReply>(
        Wire::decode(payloadOf(Wire::ErrorReply{QStringLiteral("EDatabaseError"), QStringLiteral("Falhou.")})));
    EXPECT_EQ(error.className, QStringLiteral("EDatabaseError"));
    EXPECT_EQ(error.message, QStringLiteral("Falhou."));

    // GetObject and ObjectReady carry the same single field, so only the message kind tells them
    // apart; std::get throws if decode picks the other one.
    EXPECT_EQ(std::get<Wire::GetObject>(Wire::decode(payloadOf(Wire::GetObject{QStringLiteral("A.B")}))).object,
              QStringLiteral("A.B"));
    EXPECT_EQ(std::get<Wire::ObjectReady>(Wire::decode(payloadOf(Wire::ObjectReady{QStringLiteral("A.B")}))).object,
              QStringLiteral("A.B"));
}

TEST(WireCodec, ResultPartRoundTripsWithItsBytesLast)
{
    const QByteArray data("\0part\xff", 6);
    const QByteArray payload = payloadOf(Wire::ResultPart{data});
    // With nothing encoded after the data, whatever follows the data's length in the payload is
    // the data itself. A field added behind it would break this.
    EXPECT_TRUE(payload.endsWith(data));
    EXPECT_EQ(std::get<Wire::ResultPart>(Wire::decode(payload)).data, data);
}

// --- answers in several messages --------------------------------------------

Wire::Message bytesReply(const QByteArray &head)
{
    // The reference value is there so that a test can see it survive when the result's bytes are
    // joined with the parts.
    return DispatchResult{Variant(head), {{2, Variant(QStringLiteral("_P_"))}}};
}

TEST(ReplyAssembler, PartsFollowTheBytesOfTheReplyThatEndsThem)
{
    Wire::ReplyAssembler assembler(1000);
    // An empty optional means that the answer is still open; the reply that ends it returns the
    // joined message. The reply's own bytes go first although they arrive last: "cd", "ef", then a
    // reply of "ab" give "abcdef".
    EXPECT_FALSE(assembler.add(Wire::ResultPart{"cd"}));
    EXPECT_FALSE(assembler.add(Wire::ResultPart{"ef"}));
    EXPECT_EQ(assembler.partBytes(), 4);
    const std::optional<Wire::Message> whole = assembler.add(bytesReply("ab"));
    ASSERT_TRUE(whole);
    const auto &reply = std::get<DispatchResult>(*whole);
    EXPECT_EQ(reply.result.toByteArray(), QByteArray("abcdef"));
    ASSERT_EQ(reply.refValues.size(), 1);
    EXPECT_EQ(reply.refValues[0].value, Variant(QStringLiteral("_P_")));

    // Ready for the next answer, one message this time.
    EXPECT_EQ(std::get<Wire::ObjectReady>(*assembler.add(Wire::ObjectReady{"X"})).object, QStringLiteral("X"));
    // The 4 bytes counted before must be gone, or they would weigh on the limit of the next
    // answer.
    EXPECT_EQ(assembler.partBytes(), 0);
}

// The parts grow in place behind room for a packet's header; a reply's
// bytes of any other length are put in front all the same.
TEST(ReplyAssembler, ReplyBytesOfAnyLengthGoInFrontOfTheParts)
{
    for (const QByteArray &head : {QByteArray(), QByteArray("h"), QByteArray(12, 'h'), QByteArray(13, 'h')}) {
        SCOPED_TRACE(head.size());
        Wire::ReplyAssembler assembler(1 << 20);
        QByteArray parts;
        // The parts differ in length, 1000 to 1039 bytes, and neighbours differ in letter, so a
        // lost, swapped or overlapping part changes the result. Together they make 40,780 bytes,
        // well under the limit of 1,048,576, and enough to make the buffer grow several times.
        for (int i = 0; i < 40; ++i) {
            const QByteArray part(1000 + i, char('a' + i % 26));
            parts += part;
            assembler.add(Wire::ResultPart{part});
        }
        const std::optional<Wire::Message> whole = assembler.add(bytesReply(head));
        ASSERT_TRUE(whole);
        EXPECT_EQ(std::get<DispatchResult>(*whole).result.toByteArray(), head + parts);
    }
}

TEST(ReplyAssembler, AnErrorAfterPartsEndsTheAnswerAndDropsThem)
{
    Wire::ReplyAssembler assembler(1000);
    assembler.add(Wire::ResultPart{"cd"});
    const std::optional<Wire::Message> whole = assembler.add(Wire::ErrorReply{"EAppServerError", "Falhou."});
    ASSERT_TRUE(whole);
    EXPECT_EQ(std::get<Wire::ErrorReply>(*whole).message, QStringLiteral("Falhou."));
    // The same assembler takes the next answer. If "cd" had outlived the error, this result would
    // read "abcd".
    EXPECT_EQ(std::get<DispatchResult>(*assembler.add(bytesReply("ab"))).result.toByteArray(), QByteArray("ab"));
}

TEST(ReplyAssembler, RefusesPartsOverTheLimitOrNotEndedByABytesReply)
{
    Wire::ReplyAssembler limited(5);
    limited.add(Wire::ResultPart{"abc"});
    // Three bytes held and three more make 6, over the limit of 5. The same part is accepted right
    // afterwards, which shows that the refusal also emptied the assembler.
    EXPECT_THROW(limited.add(Wire::ResultPart{"def"}), Wire::EReplyTooLarge);
    limited.add(Wire::ResultPart{"abc"});
    // The bytes of the closing reply count towards the limit too: 3 in the part and 3 here make 6.
    EXPECT_THROW(limited.add(bytesReply("xyz")), Wire::EReplyTooLarge);

    Wire::ReplyAssembler assembler(1000);
    assembler.add(Wire::ResultPart{"abc"});
    // An integer result has no bytes to put in front of the parts, so the answer cannot be
    // completed and is refused.
    EXPECT_THROW(assembler.add(DispatchResult{Variant(7), {}}), Wire::EWireError);
    assembler.add(Wire::ResultPart{"abc"});
    // ObjectReady passes through when no parts are held, as an earlier test shows; it is the
    // pending part that makes it an error here.
    EXPECT_THROW(assembler.add(Wire::ObjectReady{"X"}), Wire::EWireError);
}

TEST(WireCodec, ByteArraysWithinAndAtTheEndOfAMessageBothDecode)
{
    // 70,000 is more than 65,535, so CBOR needs its four-byte length here, while the second
    // array's length fits in the initial byte. The first array has more message after it and the
    // second ends the payload.
    const QByteArray first(70'000, 'a');
    const QByteArray last("\0zz", 3);
    const Wire::Call call{QStringLiteral("Obj"), QStringLiteral("M"), {{Variant(first), false}, {Variant(last), false}}};
    QByteArray payload = payloadOf(call);
    // The arguments are kept by value, because the decoded message is a temporary that is gone at
    // the end of this statement.
    const auto args = std::get<Wire::Call>(Wire::decode(std::move(payload))).args;
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0].value.toByteArray(), first);
    EXPECT_EQ(args[1].value.toByteArray(), last);
}

TEST(WireCodec, FieldsInAnyOrderAndUnknownFieldsAreAccepted)
{
    QCborMap map;
    // QCborMap writes its entries in the order they were inserted, so "msg" comes last and the
    // decoder meets "object" before it knows the message kind. The unknown field holds a list, so
    // skipping it means passing over a nested value and not just one item.
    map[QStringLiteral("future")] = QCborArray{1, 2};
    map[QStringLiteral("object")] = QStringLiteral("A.B");
    map[QStringLiteral("msg")] = QStringLiteral("get-object");
    EXPECT_EQ(std::get<Wire::GetObject>(Wire::decode(QCborValue(map).toCbor())).object, QStringLiteral("A.B"));
}

std::string hexOf(const Wire::Message &message)
{
    // Unlike payloadOf, this keeps the frame header, so the dumps below also fix the length
    // prefix.
    return Wire::encodeFrame(message).toHex(' ').toStdString();
}

// The documented example: a peer in another language must meet exactly these bytes.
TEST(WireCodec, GetConsultaChtExchangeHasTheDocumentedBytes)
{
    const QString object = QStringLiteral("Cot09900.rdmConsultaCHT");
    // The first four bytes are the payload's length, big-endian: 0x2f is 47. Then a2 opens a map
    // of two fields, and each text is preceded by its length: 63 for the three bytes of "msg", 77
    // for the 23 of the object's name.
    EXPECT_EQ(hexOf(Wire::GetObject{object}),
              "00 00 00 2f a2 63 6d 73 67 6a 67 65 74 2d 6f 62 6a 65 63 74 66 6f 62 6a 65 63 74 77 43 6f 74 30 39 39 "
              "30 30 2e 72 64 6d 43 6f 6e 73 75 6c 74 61 43 48 54");

    const Wire::Call call{object,
                        QStringLiteral("GetConsultaCHT"),
                        {{Variant(QStringLiteral("T")), true},
                         {Variant(QStringLiteral("T")), true},
                         {Variant(QStringLiteral("_P_")), true},
                         {Variant(TDateTime(45292.0)), true},
                         {Variant(TDateTime(45322.0)), true}}};
    // Each argument is a pair of type and value. By reference adds 0x4000 to the type, so a text,
    // type 8, is sent as 19 40 08 and a date, type 7, as 19 40 07. Dates are always written as
    // eight-byte doubles, marked fb, even when the day count is whole.
    EXPECT_EQ(hexOf(call),
              "00 00 00 73 a4 63 6d 73 67 64 63 61 6c 6c 66 6f 62 6a 65 63 74 77 43 6f 74 30 39 39 30 30 2e 72 64 6d "
              "43 6f 6e 73 75 6c 74 61 43 48 54 66 6d 65 74 68 6f 64 6e 47 65 74 43 6f 6e 73 75 6c 74 61 43 48 54 64 "
              "61 72 67 73 85 82 19 40 08 61 54 82 19 40 08 61 54 82 19 40 08 63 5f 50 5f 82 19 40 07 fb 40 e6 1d 80 "
              "00 00 00 00 82 19 40 07 fb 40 e6 21 40 00 00 00 00");

    const DispatchResult reply{Variant(QByteArray("\x01\x02\x03", 3)),
                               {{0, Variant(QStringLiteral("T"))},
                                {1, Variant(QStringLiteral("T"))},
                                {2, Variant(QStringLiteral("_P_"))},
                                {3, Variant(TDateTime(45292.0))},
                                {4, Variant(TDateTime(45322.0))}}};
    // The reference values form a map from argument index to pair, and their types lack the 0x4000
    // that the call's arguments had. "result" is written after "refs", which leaves its three
    // bytes at the very end of the frame.
    EXPECT_EQ(hexOf(reply),
              "00 00 00 49 a3 63 6d 73 67 65 72 65 70 6c 79 64 72 65 66 73 a5 00 82 08 61 54 01 82 08 61 54 02 82 08 "
              "63 5f 50 5f 03 82 07 fb 40 e6 1d 80 00 00 00 00 04 82 07 fb 40 e6 21 40 00 00 00 00 66 72 65 73 75 6c "
              "74 82 19 20 11 43 01 02 03");
}

struct HostileRow
{
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char *name;
    QByteArray payload;
    const char *message;
};

class WireCodecHostile : public testing::TestWithParam<HostileRow>
{
};

TEST_P(WireCodecHostile, RaisesAWireErrorThatSaysWhatIsWrong)
{
    try {
        // The payload goes in without a frame header. An exception of another type is not caught
        // here and fails the test as well.
        Wire::decode(GetParam().payload);
        FAIL() << "decoded without error";
    } catch (const Wire::EWireError &error) {
        EXPECT_EQ(error.Message().toStdString(), GetParam().message);
    }
}

QByteArray cbor(const QCborValue &value)
{
    return value.toCbor();
}

// One encoded variant, [type, value], as an element of a list.
QCborValue item(qint64 type, const QCborValue &value)
{
    return QCborArray{type, value};
}

// Everything around the arguments is valid, so a row built with this can fail only for what it
// puts in the list.
QCborMap callWithArgs(const QCborArray &args)
{
    return QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                    {QStringLiteral("object"), QStringLiteral("A")},
                    {QStringLiteral("method"), QStringLiteral("M")},
                    {QStringLiteral("args"), args}};
}

// This call is valid as it stands, so cutting it or adding a byte brings in exactly one fault. Its
// last bytes are the text "texto", and a cut of three ends inside that text.
const QByteArray goodCall = cbor(callWithArgs({item(8, QStringLiteral("texto"))}));

// Two rows are written in hex because the Qt classes cannot build them: a QCborMap holds one value
// per key, so it cannot repeat "msg", and 2^63 is one more than a qint64 can hold. The row for 32
// bits uses 2^32, printed as 4294967296. Some rows also lack other fields, such as "msg" in
// "int64_overflow"; the expected text shows that a bad value is reported in preference to a
// missing field. In "invalid_utf8" the byte 0xff replaces the letter after encoding, as it can
// never occur in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Payloads, WireCodecHostile,
    testing::Values(
        HostileRow{"empty", {}, "Mensagem truncada: o conteúdo termina antes do fim da mensagem."},
        HostileRow{"cut_short", goodCall.first(goodCall.size() - 3),
                   "Mensagem truncada: o conteúdo termina antes do fim da mensagem."},
        HostileRow{"not_cbor", QByteArray("\xff\xff\xff", 3), "Mensagem malformada: o conteúdo não é CBOR válido."},
        HostileRow{"invalid_utf8", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("x")}}).replace("x", "\xff"),
                   "Mensagem malformada: o conteúdo não é CBOR válido."},
        HostileRow{"garbage_after", goodCall + '\0', "Mensagem inválida: há dados depois do fim da mensagem."},
        HostileRow{"array_envelope", cbor(QCborArray{QStringLiteral("call")}),
                   "Mensagem inválida: a mensagem deveria ser um mapa."},
        HostileRow{"no_kind", cbor(QCborMap{{QStringLiteral("object"), QStringLiteral("A")}}),
                   "Mensagem inválida: falta o campo \"msg\"."},
        HostileRow{"unknown_kind", cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("hello")}}),
                   "Mensagem inválida: tipo de mensagem desconhecido: \"hello\"."},
        HostileRow{"integer_key", cbor(QCborMap{{1, QStringLiteral("call")}}),
                   "Mensagem inválida: o nome de um campo deveria ser um texto."},
        HostileRow{"call_without_method",
                   cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                                 {QStringLiteral("object"), QStringLiteral("A")},
                                 {QStringLiteral("args"), QCborArray{}}}),
                   "Mensagem inválida: falta o campo \"method\"."},
        HostileRow{"method_not_text",
                   cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("call")}, {QStringLiteral("method"), 7}}),
                   "Mensagem inválida: o campo \"method\" deveria ser um texto."},
        HostileRow{"repeated_field", QByteArray::fromHex("a2636d736763616c6c636d736763616c6c"),
                   "Mensagem inválida: o campo \"msg\" aparece duas vezes."},
        HostileRow{"args_not_array",
                   cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("call")}, {QStringLiteral("args"), 1}}),
                   "Mensagem inválida: o campo \"args\" deveria ser uma lista."},
        HostileRow{"unknown_variant_type", cbor(callWithArgs({item(0x42, nullptr)})),
                   "Mensagem inválida: tipo de variant desconhecido: 0x0042."},
        HostileRow{"value_of_wrong_type", cbor(callWithArgs({item(3, QStringLiteral("x"))})),
                   "Mensagem inválida: o valor de um variant inteiro deveria ser um inteiro."},
        HostileRow{"int32_overflow", cbor(callWithArgs({item(3, qint64(1) << 32)})),
                   "Mensagem inválida: o inteiro 4294967296 não cabe em 32 bits."},
        HostileRow{"int64_overflow", QByteArray::fromHex("a164617267738182141b8000000000000000"),
                   "Mensagem inválida: o valor de um variant inteiro de 64 bits não cabe em 64 bits."},
        HostileRow{"variant_with_three_items", cbor(callWithArgs({QCborValue(QCborArray{3, 1, 2})})),
                   "Mensagem inválida: há itens a mais numa lista ou num mapa."},
        HostileRow{"result_by_reference",
                   cbor(QCborMap{{QStringLiteral("msg"), QStringLiteral("reply")},
                                 {QStringLiteral("result"), QCborArray{0x4008, QStringLiteral("x")}}}),
                   "Mensagem inválida: o campo \"result\" não pode ser por referência."}),
    [](const testing::TestParamInfo<HostileRow> &info) { return std::string(info.param.name); });

} // namespace
