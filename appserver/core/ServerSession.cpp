#include "ServerSession.h"

#include "AppServerError.h"
#include "WireError.h"

#include <cstdio>

namespace {

Wire::ErrorReply errorReply(const Exception &error)
{
    return {error.ClassName(), error.Message()};
}

Wire::ErrorReply internalError(const char *what)
{
    // The detail is for the server's operator, not for the client's user.
    std::fprintf(stderr, "appserver: internal error: %s\n", what);
    return {QStringLiteral("Exception"), QStringLiteral("Erro interno do servidor de aplicação.")};
}

} // namespace

ServerSession::ServerSession(const SessionConfig &config, QString connectionName)
    : m_config(config), m_connectionName(std::move(connectionName))
{
}

ServerSession::~ServerSession()
{
    m_objects.clear();
    if (!m_databaseOpened && !QSqlDatabase::contains(m_connectionName))
        return;
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QByteArray ServerSession::answer(QByteArray payload)
{
    Wire::Message reply;
    try {
        reply = serve(Wire::decode(std::move(payload)));
    } catch (const Exception &error) {
        reply = errorReply(error);
    } catch (const std::exception &error) {
        reply = internalError(error.what());
    } catch (...) {
        reply = internalError("unknown exception");
    }
    return encodeWithinLimit(reply);
}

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

QByteArray ServerSession::encodeWithinLimit(const Wire::Message &reply) const
{
    QByteArray frame = Wire::encodeFrame(reply);
    const qsizetype payloadSize = frame.size() - Wire::headerSize;
    if (payloadSize <= qsizetype(m_config.maxMessageSize))
        return frame;
    return Wire::encodeFrame(Wire::ErrorReply{
        QStringLiteral("EAppServerError"),
        QStringLiteral("A resposta de %1 bytes excede o limite de %2 bytes do servidor de aplicação.")
            .arg(payloadSize)
            .arg(m_config.maxMessageSize)});
}

Wire::Message ServerSession::serve(const Wire::Message &request)
{
    if (auto getObject = std::get_if<Wire::GetObject>(&request)) {
        object(getObject->object);
        return Wire::ObjectReady{getObject->object};
    }
    if (auto wireCall = std::get_if<Wire::Call>(&request))
        return call(*wireCall);
    throw Wire::EWireError(QStringLiteral("Mensagem inválida: o servidor de aplicação só atende \"get-object\" e \"call\"."));
}

Wire::Message ServerSession::call(const Wire::Call &call)
{
    RemoteObject &target = object(call.object);
    QList<Variant> args;
    args.reserve(call.args.size());
    for (const Wire::Argument &arg : call.args)
        args.append(arg.value);

    DispatchResult result{target.Invoke(call.method, args), {}};
    for (qsizetype i = 0; i < call.args.size() && i < args.size(); ++i) {
        if (call.args.at(i).byRef)
            result.refValues.append({int(i), args.at(i)});
    }
    return result;
}

RemoteObject &ServerSession::object(const QString &name)
{
    const QString key = RemoteObjectRegistry::key(name);
    auto it = m_objects.find(key);
    if (it != m_objects.end())
        return *it->second;
    const RemoteObjectFactory &factory = m_config.registry->factory(name);
    std::unique_ptr<RemoteObject> created = factory(database());
    if (!created)
        throw EAppServerError(QStringLiteral("O objeto remoto %1 não pôde ser criado.").arg(name));
    return *m_objects.emplace(key, std::move(created)).first->second;
}

QSqlDatabase ServerSession::database()
{
    if (!m_databaseOpened && m_config.openDatabase) {
        m_database = m_config.openDatabase(m_connectionName);
        m_databaseOpened = true;
    }
    return m_database;
}
