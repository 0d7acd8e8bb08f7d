#pragma once

#include "ComObj.h"
#include "Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

// The protocol's messages. A client sends WireGetObject or WireCall and gets
// one answer to each, in order: WireObjectReady or a DispatchResult, or a
// WireErrorReply.
struct WireGetObject
{
    QString object;
};

struct WireObjectReady
{
    QString object;
};

struct WireArgument
{
    Variant value;
    bool byRef = false;
};

struct WireCall
{
    QString object;
    QString method;
    QList<WireArgument> args;
};

struct WireErrorReply
{
    QString className;
    QString message;
    // The server ends the link after this answer.
    bool closing = false;
};

using WireMessage = std::variant<WireGetObject, WireObjectReady, WireCall, DispatchResult, WireErrorReply>;

namespace Wire {
// The length before each message: 4 bytes, big-endian.
constexpr qsizetype headerSize = 4;
constexpr quint32 defaultMaxMessageSize = 256u * 1024 * 1024;
} // namespace Wire

namespace WireCodec {

// The whole frame: length prefix, then the message's CBOR item.
QByteArray encodeFrame(const WireMessage &message);
// One message from a frame's payload; raises EWireError when it is not one.
// A byte string at the end of the payload (a reply's packet) is not copied:
// pass the payload in by move to have it taken over.
WireMessage decode(QByteArray payload);

// The arguments of a caller's call as they travel: values, with their
// by-reference flags.
QList<WireArgument> toWireArguments(const QList<Variant> &args);

} // namespace WireCodec
