// The server's side of one received message: Wire::decode of the payload,
// then the answer of a server session holding the real CHT object over a
// small demo database in memory, frame by frame as a connection sends it.
#include "ChtColumns.h"
#include "CompanyConnection.h"
#include "CompanyDatabase.h"
#include "DatabasePool.h"
#include "DataPacketReader.h"
#include "DemoData.h"
#include "FuzzCheck.h"
#include "ServerSession.h"
#include "WireError.h"
#include "ReplyAssembler.h"
#include "WireFrameReader.h"
#include "rdmConsultaCHT.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <cstdint>
#include <optional>

namespace {

// Small enough to reach the answer-too-large path with a wide query.
constexpr quint32 maxMessageSize = 256 * 1024;
const QString objectName = QStringLiteral("Cot09900.rdmConsultaCHT");
// One database in memory for every session, kept open between inputs.
const QString databaseUri = QStringLiteral("file:cot-fuzz-company?mode=memory&cache=shared");

QSqlDatabase openShared(const QString &connectionName)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(databaseUri);
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    FUZZ_CHECK(database.open());
    return database;
}

struct Server
{
    Server()
        : keeper(openShared(QStringLiteral("fuzz-keeper"))),
          pool([this]() -> std::unique_ptr<DatabaseConnection> { return CompanyConnection::adopt(keeper); }, active)
    {
        CompanyDatabase::createSchema(keeper);
        DemoData::generate(keeper, {20, 8, 3, 150});
        registry.add(objectName, makeRdmConsultaCHT);
        config.registry = &registry;
        config.maxMessageSize = maxMessageSize;
        config.maxResultSize = maxMessageSize;
        config.log = &log;
    }

    QSqlDatabase keeper;
    ActiveDatabases active;
    DatabasePool pool;
    RemoteObjectRegistry registry;
    ServerLog log{LogLevel::Error};
    SessionConfig config;
};

Server *server = nullptr;

QByteArray canonical(const Wire::Message &message)
{
    return Wire::encodeFrame(message).mid(Wire::headerSize);
}

// A message that decodes is read back the same once written again.
void checkRewritesStably(const Wire::Message &message)
{
    const QByteArray written = canonical(message);
    FUZZ_CHECK(canonical(Wire::decode(written)) == written);
}

// The frames of an answer, each within the limit, put together as a client
// does; nothing may follow the answer.
Wire::Message answerOf(OutgoingReply &reply)
{
    Wire::FrameReader reader(maxMessageSize);
    for (QByteArray frame = reply.nextFrame(); !frame.isEmpty(); frame = reply.nextFrame())
        reader.append(frame);
    FUZZ_CHECK(reply.isComplete() && !reader.isInsideMessage() && !reader.isOverLimit());
    Wire::ReplyAssembler assembler(maxMessageSize);
    std::optional<Wire::Message> answer;
    while (reader.hasMessage()) {
        FUZZ_CHECK(!answer);
        answer = assembler.add(Wire::decode(reader.takeMessage()));
    }
    FUZZ_CHECK(answer.has_value());
    return std::move(*answer);
}

void checkPacket(const Variant &result)
{
    FUZZ_CHECK(result.VarType() == varArrayOfByte);
    Wire::DataPacket::Reader reader(result.toByteArray());
    FUZZ_CHECK(reader.columns() == Cht::resultColumns());
    QList<int> limits;
    for (const Wire::DataPacket::Column &column : reader.columns())
        limits.append(column.kind == Wire::DataPacket::ColumnKind::String ? column.size : -1);
    reader.readRows(limits);
}

void checkAnswer(const std::optional<Wire::Message> &request, const QString &decodeError, const Wire::Message &answer)
{
    if (auto error = std::get_if<Wire::ErrorReply>(&answer)) {
        // A fault of the server itself, not of the request.
        FUZZ_CHECK(error->message != QStringLiteral("Erro interno do servidor de aplicação."));
        FUZZ_CHECK(!error->closing);
        if (!request)
            FUZZ_CHECK(error->className == QStringLiteral("EWireError") && error->message == decodeError);
        return;
    }
    FUZZ_CHECK(request.has_value());
    if (auto ready = std::get_if<Wire::ObjectReady>(&answer)) {
        auto asked = std::get_if<Wire::GetObject>(&*request);
        FUZZ_CHECK(asked && ready->object == asked->object);
        return;
    }
    auto call = std::get_if<Wire::Call>(&*request);
    auto result = std::get_if<DispatchResult>(&answer);
    FUZZ_CHECK(call && result);
    checkPacket(result->result);
    for (const DispatchRefValue &ref : result->refValues)
        FUZZ_CHECK(ref.index >= 0 && ref.index < call->args.size() && call->args[ref.index].byRef);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_call_decoder";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Server instance;
    server = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<Wire::Message> request;
    QString decodeError;
    try {
        request = Wire::decode(payload);
    } catch (const Wire::EWireError &error) {
        decodeError = error.Message();
    }
    if (request)
        checkRewritesStably(*request);

    ServerSession session(server->config, server->pool, QStringLiteral("fuzz-session"));
    const std::unique_ptr<OutgoingReply> reply = session.answer(payload);
    checkAnswer(request, decodeError, answerOf(*reply));
    return 0;
}
