#pragma once

#include "ComObj.h"
#include "Variant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <variant>

// The protocol's messages (docs/protocol.md). A client sends GetObject or
// Call and gets one answer to each, in order: ObjectReady or a
// DispatchResult, or an ErrorReply. A large byte-array result may come in
// ResultParts before its DispatchResult (see ReplyAssembler).
namespace Wire {

struct GetObject
{
    QString object;
};

struct ObjectReady
{
    QString object;
};

struct Argument
{
    Variant value;
    bool byRef = false;
};

struct Call
{
    QString object;
    QString method;
    QList<Argument> args;
};

struct ErrorReply
{
    QString className;
    QString message;
    // The server ends the link after this answer.
    bool closing = false;
};

// Bytes of a result sent in parts: they follow the bytes that the reply
// ending the answer carries as its result.
struct ResultPart
{
    QByteArray data;
};

using Message = std::variant<GetObject, ObjectReady, Call, DispatchResult, ErrorReply, ResultPart>;

// The length before each message: 4 bytes, big-endian.
constexpr qsizetype headerSize = 4;
constexpr quint32 defaultMaxMessageSize = 256u * 1024 * 1024;
// The whole of a result sent in parts, each part a message of its own.
constexpr qint64 defaultMaxResultSize = 2LL * 1024 * 1024 * 1024;

// The whole frame: length prefix, then the message's CBOR item.
QByteArray encodeFrame(const Message &message);
// One message from a frame's payload; raises EWireError when it is not one.
// A byte string at the end of the payload (a reply's packet) is not copied:
// pass the payload in by move to have it taken over.
Message decode(QByteArray payload);

// A part as this side writes one begins with the same few bytes before its
// data, so a receiver can take the data straight to its place before the
// message is whole. Given at least the first partPrefixMaximum bytes of a
// payload of `payloadSize` (or all of a shorter one): where its data
// begins, or 0 when it is not a part written that way, which then is to be
// decoded whole.
constexpr qsizetype partPrefixMaximum = 24;
qsizetype partDataOffset(QByteArrayView payloadStart, qsizetype payloadSize);

// The arguments of a caller's call as they travel: values, with their
// by-reference flags.
QList<Argument> toArguments(const QList<Variant> &args);

} // namespace Wire
