/*
 * Answers one client's messages: answer() decodes the payload, serve() picks the kind of request
 * and call() runs the method on this session's instance of the object. A CallRecord travels by
 * reference through these steps, is filled in on the way and moves into the reply at the end. An
 * exception from any of them comes back to answer(), which makes it an error reply. Instances stay
 * in m_objects until the session ends, so later calls reach the same one.
 */
#include "ServerSession.h"

#include "AppServerError.h"
#include "WireError.h"

namespace {

// A value as the debug line shows it; every type has its own form, since
// only a string converts to text.
QString describeValue(const Variant &value)
{
    switch (value.VarType()) {
    case varArrayOfByte:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    case varEmpty:
    case varNull:
        return QStringLiteral("null");
    case varDate:
        return value.toDateTime().toDateTime().toString(Qt::ISODate);
    case varBoolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case varInteger:
    case varInt64:
        return QString::number(value.toInt64());
    case varDouble:
        // Seventeen significant digits are enough to tell any two doubles apart.
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return value.toString();
    }
}

QString describe(const QList<Wire::Argument> &args)
{
    QStringList values;
    for (const Wire::Argument &arg : args)
        values << describeValue(arg.value);
    return u'[' + values.join(QStringLiteral(", ")) + u']';
}

} // namespace

// The config and the pool are kept by reference, so both must outlive the session.
ServerSession::ServerSession(const SessionConfig &config, DatabasePool &pool, QString peer)
    : m_config(config), m_pool(pool), m_peer(std::move(peer))
{
}

ServerSession::~ServerSession() = default;

std::unique_ptr<OutgoingReply> ServerSession::answer(QByteArray payload)
{
    CallRecord record;
    // Started before decoding, so that the logged time includes it.
    record.timer.start();
    record.peer = m_peer;
    try {
        return serve(Wire::decode(std::move(payload)), record);
    } catch (...) {
        // Notes the failure in the record, so it must run before the record moves into the reply.
        const Wire::ErrorReply error = OutgoingReply::errorFor(std::current_exception(), record, *m_config.log);
        return std::make_unique<OutgoingReply>(Wire::encodeFrame(error), std::move(record));
    }
}

// Needs only the announced length, so the payload need not have been read.
QByteArray ServerSession::overLimitAnswer(quint32 announcedLength) const
{
    return Wire::encodeFrame(Wire::ErrorReply{
        QStringLiteral("EWireError"),
        QStringLiteral("A mensagem de %1 bytes excede o limite de %2 bytes do servidor de aplicação; "
                       "a conexão será encerrada.")
            .arg(announcedLength)
            .arg(m_config.maxMessageSize),
        true});
}

std::unique_ptr<OutgoingReply> ServerSession::serve(const Wire::Message &request, CallRecord &record)
{
    if (auto getObject = std::get_if<Wire::GetObject>(&request)) {
        record.event = "get-object";
        record.object = getObject->object;
        // Called for its effect: it finds or creates the instance, or throws, so ObjectReady goes
        // out only for an object that exists. The name is already in the record in case it throws.
        object(getObject->object);
        return std::make_unique<OutgoingReply>(Wire::encodeFrame(Wire::ObjectReady{getObject->object}),
                                               std::move(record));
    }
    if (auto wireCall = std::get_if<Wire::Call>(&request))
        return call(*wireCall, record);
    throw Wire::EWireError(QStringLiteral("Mensagem inválida: o servidor de aplicação só atende \"get-object\" e \"call\"."));
}

std::unique_ptr<OutgoingReply> ServerSession::call(const Wire::Call &call, CallRecord &record)
{
    record.object = call.object;
    record.method = call.method;
    // Spares the text when it would not be logged. It comes before the object lookup, so a call
    // that fails there still has its arguments in the record.
    if (m_config.log->enabled(LogLevel::Debug))
        record.arguments = describe(call.args);
    RemoteObject &target = object(call.object);
    // A copy, because Invoke may assign to its elements while the request stays const.
    QList<Variant> args;
    args.reserve(call.args.size());
    for (const Wire::Argument &arg : call.args)
        args.append(arg.value);

    // Holds no connection until the method asks for one. The lease ends with this scope unless a
    // stream, which goes on reading after the return, takes it along.
    CallContext context(m_pool);
    MethodResult result = target.Invoke(context, call.method, args);
    QList<DispatchRefValue> refs;
    // Each by-reference argument goes back with its zero-based position, changed or not: if only
    // the second is byRef, refs holds index 1 alone. Both bounds are checked because the method
    // may have shortened args.
    for (qsizetype i = 0; i < call.args.size() && i < args.size(); ++i) {
        if (call.args.at(i).byRef)
            refs.append({int(i), args.at(i)});
    }
    if (result.stream)
        return std::make_unique<OutgoingReply>(context.takeLease(), std::move(result.stream), std::move(refs),
                                               m_config.maxMessageSize, std::move(record), *m_config.log);
    // The record is emptied only when the reply's constructor takes it, after the encoding, so
    // answer() still has it whole if the encoding throws.
    return std::make_unique<OutgoingReply>(
        OutgoingReply::encodeWithinLimit(DispatchResult{std::move(result.value), std::move(refs)},
                                         m_config.maxMessageSize),
        std::move(record));
}

RemoteObject &ServerSession::object(const QString &name)
{
    const QString key = RemoteObjectRegistry::key(name);
    auto it = m_objects.find(key);
    if (it != m_objects.end())
        return *it->second;
    std::unique_ptr<RemoteObject> created = m_config.registry->factory(name)();
    // Nothing is stored on failure, so the next request for the name tries the factory again.
    if (!created)
        throw EAppServerError(QStringLiteral("O objeto remoto %1 não pôde ser criado.").arg(name));
    // std::map does not move its elements on insertion, so references returned earlier stay valid.
    return *m_objects.emplace(key, std::move(created)).first->second;
}
