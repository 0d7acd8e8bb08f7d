/*
 * Drives an application server, started inside the test process, through raw protocol frames.
 * callFrame builds a request, a WireTestClient sends the bytes and reads the answer, and resultOf
 * or errorMessageOf unpacks it. Each test starts its own server, so no state passes from one to
 * the next. The cases cover bad frames, split and streamed messages, object and database
 * ownership, clients that stop reading or leave, connection limits and stopping. Several set a
 * single worker, so that the clients are sure to share it.
 */
#include "OutgoingReply.h"
#include "TestServer.h"
#include "WireTestClient.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString testObject = QString::fromUtf8(TestRemoteObject::name);

// Leaving out the object addresses the test object; passing another name reaches the server's
// unknown-object answer.
QByteArray callFrame(const QString &method, const QList<Wire::Argument> &args, const QString &object = testObject)
{
    return Wire::encodeFrame(Wire::Call{object, method, args});
}

// Fails by exception instead of a test assertion, so it also works in threads and lambdas that
// return a value. An error answer raises with the server's text; a message that is neither an
// error nor a result makes std::get raise bad_variant_access.
Variant resultOf(const Wire::Message &answer)
{
    if (auto error = std::get_if<Wire::ErrorReply>(&answer))
        throw std::runtime_error("error answer: " + error->message.toStdString());
    return std::get<DispatchResult>(answer).result;
}

std::string errorMessageOf(const Wire::Message &answer)
{
    auto error = std::get_if<Wire::ErrorReply>(&answer);
    return error ? error->message.toStdString() : std::string("(not an error answer)");
}

// Built at static initialisation through callFrame, whose default object is testObject, so
// testObject has to stay defined above it: within one source file such objects are initialised in
// order of definition.
const QByteArray goodCall = callFrame(QStringLiteral("Echo"), {{Variant(QStringLiteral("ok")), false}});

struct HostileFrameRow
{
    const char *name;
    QByteArray bytes;
    const char *message;
    // True where the server must end the connection after answering; otherwise the same connection
    // has to serve a good call next.
    bool closesLink;
};

class AppServerHostileFrame : public testing::TestWithParam<HostileFrameRow>
{
};

TEST_P(AppServerHostileFrame, IsAnsweredWithAnErrorAndTheServerGoesOnServing)
{
    const HostileFrameRow &row = GetParam();
    TestServer server(1024);
    WireTestClient client(server.port());
    client.send(row.bytes);
    EXPECT_EQ(errorMessageOf(client.receive()), row.message);

    if (row.closesLink) {
        EXPECT_TRUE(client.closedByServer());
        WireTestClient next(server.port());
        next.send(goodCall);
        EXPECT_EQ(resultOf(next.receive()), Variant(QStringLiteral("ok")));
    } else {
        // An answer to this call shows that the server found where the next frame starts, so the
        // bad one was consumed to its exact end.
        client.send(goodCall);
        EXPECT_EQ(resultOf(client.receive()), Variant(QStringLiteral("ok")));
    }
}

// The rows go from the frame inward: length, content, envelope, object, method, arguments, then
// the size of the answer. In over_limit_length only 3 bytes follow a prefix of 0xFFFFFFF0 =
// 4294967280, so the server has to refuse on the prefix without waiting for the body.
// truncated_item strips the header, drops the last 4 bytes and frames the rest anew, which keeps
// the frame complete and its content short. Fill with 2000 makes a message of 2031 bytes, and the
// limit of 1024 applies to the whole message.
INSTANTIATE_TEST_SUITE_P(
    Frames, AppServerHostileFrame,
    testing::Values(
        HostileFrameRow{"over_limit_length", lengthPrefix(0xFFFFFFF0) + "abc",
                        "A mensagem de 4294967280 bytes excede o limite de 1024 bytes do servidor de aplicação; "
                        "a conexão será encerrada.",
                        true},
        HostileFrameRow{"truncated_item", framed(goodCall.mid(Wire::headerSize).chopped(4)),
                        "Mensagem truncada: o conteúdo termina antes do fim da mensagem.", false},
        HostileFrameRow{"empty_frame", lengthPrefix(0), "Mensagem truncada: o conteúdo termina antes do fim da mensagem.",
                        false},
        HostileFrameRow{"malformed_cbor", framed(QByteArray("\xff\xfe\xfd", 3)),
                        "Mensagem malformada: o conteúdo não é CBOR válido.", false},
        HostileFrameRow{"wrong_envelope", framed(QCborValue(QCborArray{1, 2}).toCbor()),
                        "Mensagem inválida: a mensagem deveria ser um mapa.", false},
        HostileFrameRow{"answer_sent_by_client", Wire::encodeFrame(DispatchResult{Variant(1), {}}),
                        "Mensagem inválida: o servidor de aplicação só atende \"get-object\" e \"call\".", false},
        HostileFrameRow{"unknown_object", callFrame(QStringLiteral("Echo"), {}, QStringLiteral("Nada.Aqui")),
                        "Objeto remoto desconhecido: Nada.Aqui.", false},
        HostileFrameRow{"unknown_object_asked_for", Wire::encodeFrame(Wire::GetObject{QStringLiteral("Nada.Aqui")}),
                        "Objeto remoto desconhecido: Nada.Aqui.", false},
        HostileFrameRow{"unknown_method", callFrame(QStringLiteral("Apagar"), {}),
                        "Método remoto desconhecido: Apagar.", false},
        HostileFrameRow{"wrong_argument_count", callFrame(QStringLiteral("Rewrite"), {{Variant(QStringLiteral("a")), true}}),
                        "O método remoto Rewrite espera 2 argumentos, mas recebeu 1.", false},
        HostileFrameRow{"wrong_argument_type",
                        callFrame(QStringLiteral("Rewrite"),
                                  {{Variant(QStringLiteral("a")), true}, {Variant(QStringLiteral("b")), true}}),
                        "O argumento 2 do método remoto Rewrite deveria ser uma data.", false},
        HostileFrameRow{"answer_over_the_limit", callFrame(QStringLiteral("Fill"), {{Variant(2000), false}}),
                        "A resposta de 2031 bytes excede o limite de 1024 bytes do servidor de aplicação.", false},
        HostileFrameRow{"streamed_answer_over_the_limit", callFrame(QStringLiteral("Stream"), {{Variant(200'000), false}}),
                        "A resposta excede o limite de 1024 bytes do servidor de aplicação.", false}),
    [](const testing::TestParamInfo<HostileFrameRow> &info) { return std::string(info.param.name); });

// The whole of a result in parts has its own limit, apart from each
// message's: the answer is refused at the first part that would pass it, so
// a result far over the limit costs no more than the limit.
TEST(AppServer, ResultInPartsIsRefusedAtThePartThatPassesItsLimit)
{
    // The message limit of 1 MiB stays above the 300 KiB result limit, so it is the total of the
    // parts that trips the refusal.
    AppServerSettings settings = TestServer::settings(1024 * 1024);
    settings.maxResultSize = 300 * 1024;
    TestServer server(settings);
    WireTestClient client(server.port());
    client.send(callFrame(QStringLiteral("Stream"), {{Variant(1'000'000'000), false}}));
    qsizetype received = 0;
    Wire::Message message = client.receiveMessage();
    for (; std::holds_alternative<Wire::ResultPart>(message); message = client.receiveMessage())
        received += std::get<Wire::ResultPart>(message).data.size();
    EXPECT_EQ(errorMessageOf(message), "A resposta excede o limite de 307200 bytes do servidor de aplicação.");
    // The refusal must come late, not at the start: the parts already sent total over 204800
    // bytes, yet stay within 307200 although a thousand million were asked for.
    EXPECT_GT(received, 200 * 1024);
    EXPECT_LE(received, 300 * 1024);

    // Within it, a result in parts larger than one message arrives whole.
    client.send(callFrame(QStringLiteral("Stream"), {{Variant(290 * 1024), false}}));
    // 296960 bytes fit under 307200, and the same connection serves them, so the refusal before
    // left the link usable. receive() joins the parts with the head, unlike receiveMessage().
    EXPECT_EQ(std::get<DispatchResult>(client.receive()).result.toByteArray(), TestRemoteObject::streamed(290 * 1024));
}

TEST(AppServer, MessagesCutIntoSingleBytesAndSeveralInOneWriteAreEachAnswered)
{
    TestServer server;
    WireTestClient client(server.port());
    client.sendByteByByte(goodCall);
    EXPECT_EQ(resultOf(client.receive()), Variant(QStringLiteral("ok")));

    const QByteArray echo7 = callFrame(QStringLiteral("echo"), {{Variant(7), false}});
    // One write carries two whole frames and the first 10 bytes of a third, the next write the
    // rest, so the server has to keep a partial frame between reads and answer in order.
    client.send(goodCall + echo7 + goodCall.first(10));
    client.send(goodCall.mid(10));
    EXPECT_EQ(resultOf(client.receive()), Variant(QStringLiteral("ok")));
    EXPECT_EQ(resultOf(client.receive()), Variant(7));
    EXPECT_EQ(resultOf(client.receive()), Variant(QStringLiteral("ok")));
}

TEST(AppServer, ByReferenceArgumentsComeBackAndOthersDoNot)
{
    TestServer server;
    WireTestClient client(server.port());
    client.send(callFrame(QStringLiteral("Rewrite"), {{Variant(QStringLiteral("Não")), true}, {Variant(TDateTime(10.25)), false}}));
    const auto answer = std::get<DispatchResult>(client.receive());
    EXPECT_EQ(answer.result, Variant(8));
    ASSERT_EQ(answer.refValues.size(), 1);
    EXPECT_EQ(answer.refValues[0].index, 0);
    EXPECT_EQ(answer.refValues[0].value, Variant(QStringLiteral("Não ação")));
}

// Objects belong to a connection; database connections to the worker, whose
// calls borrow them in turn, and a broken one is replaced at the next call.
TEST(AppServer, ConnectionsOwnTheirObjectsAndBorrowTheWorkersDatabases)
{
    AppServerSettings settings = TestServer::settings();
    // With one worker all calls share its databases, which makes the counts below exact.
    settings.workers = 1;
    TestServer server(settings);
    auto result = [&](WireTestClient &client, const char *method) {
        client.send(callFrame(QString::fromLatin1(method), {}));
        return resultOf(client.receive()).toInt64();
    };
    WireTestClient first(server.port());
    WireTestClient second(server.port());
    WireTestClient idle(server.port());
    EXPECT_EQ(result(first, "Count"), 1);
    EXPECT_EQ(result(first, "Count"), 2);
    EXPECT_EQ(result(second, "Count"), 1);
    EXPECT_EQ(server.databasesOpened(), 0) << "a call that needs no database borrows none";

    const qint64 pooled = result(first, "DatabaseNumber");
    EXPECT_EQ(result(second, "DatabaseNumber"), pooled);
    EXPECT_EQ(server.databasesOpened(), 1);
    // The break happens on one connection and shows on the other, since the database belongs to
    // neither. databasesOpened counts openings and so reaches 2, while databasesOpen counts those
    // still open and ends at 0.
    result(second, "BreakDatabase");
    EXPECT_NE(result(first, "DatabaseNumber"), pooled);
    EXPECT_EQ(server.databasesOpened(), 2);

    EXPECT_TRUE(server.stop());
    EXPECT_EQ(server.databasesOpen(), 0);
}

TEST(AppServer, ServesSeveralClientsAtTheSameTime)
{
    constexpr int clients = 4;
    TestServer server;
    // Sized before the threads start: each one writes its own element, so no lock is needed, and
    // the joins come before the comparison reads them.
    std::vector<std::string> outcomes(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            // An exception leaving a std::thread function ends the whole process, so it is turned
            // into this client's outcome.
            try {
                WireTestClient client(server.port());
                client.send(callFrame(QStringLiteral("Meet"), {{Variant(clients), false}}));
                const bool met = resultOf(client.receive(10'000)).toBool();
                client.send(callFrame(QStringLiteral("Echo"), {{Variant(i), false}}));
                const qint64 echoed = resultOf(client.receive()).toInt64();
                outcomes[i] = met && echoed == i ? "ok" : "met " + std::to_string(met) + " echo " + std::to_string(echoed);
            } catch (const std::exception &error) {
                outcomes[i] = error.what();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(outcomes, std::vector<std::string>(clients, "ok"));
}

// --- answers in parts, clients that stop reading ------------------------------

// A streamed result larger than a part comes as parts, then the reply that
// carries its first bytes; a small one as one reply, as any other answer.
TEST(AppServer, StreamedResultComesInPartsThenTheReplyWithItsHead)
{
    TestServer server(64 * 1024 * 1024);
    WireTestClient client(server.port());
    client.send(callFrame(QStringLiteral("Stream"), {{Variant(100), false}}));
    EXPECT_EQ(resultOf(client.receiveMessage()).toByteArray(), TestRemoteObject::streamed(100));

    constexpr int size = 200'000;
    client.send(callFrame(QStringLiteral("Stream"), {{Variant(size), false}}));
    QByteArray parts;
    int partCount = 0;
    Wire::Message message = client.receiveMessage();
    for (; std::holds_alternative<Wire::ResultPart>(message); message = client.receiveMessage()) {
        const QByteArray &data = std::get<Wire::ResultPart>(message).data;
        EXPECT_LE(data.size(), OutgoingReply::partSize);
        parts += data;
        ++partCount;
    }
    EXPECT_EQ(partCount, 4);
    // The head arrives last but holds the first bytes, so it goes before the parts; joining in
    // order of arrival would give the wrong data.
    EXPECT_EQ(resultOf(message).toByteArray() + parts, TestRemoteObject::streamed(size));
}

// A client that stops reading holds back only itself: its next calls wait in
// its own socket, others on the same worker are answered, and once it reads
// it gets every answer, whole and in order.
TEST(AppServer, ClientThatStopsReadingHoldsBackOnlyItself)
{
    constexpr int size = 20'000'000; // far more than socket buffers hold
    AppServerSettings settings = TestServer::settings(64 * 1024 * 1024);
    // One worker serves both clients, so a blocking write to the slow one would hold up the other.
    settings.workers = 1;
    settings.writeTimeoutMs = 0; // none, as 0 means for every time-out
    settings.idleTimeoutMs = 0;
    TestServer server(settings);
    WireTestClient slow(server.port());
    const QByteArray stream = callFrame(QStringLiteral("Stream"), {{Variant(size), false}});
    // All three calls go out before any answer is read. The two results make 40 million bytes,
    // which cannot drain while this client reads nothing, so its work is still pending when the
    // other one is served.
    slow.send(stream + stream + callFrame(QStringLiteral("Count"), {}));

    WireTestClient other(server.port());
    for (int i = 0; i < 3; ++i) {
        other.send(goodCall);
        EXPECT_EQ(resultOf(other.receive()), Variant(QStringLiteral("ok")));
    }
    const QByteArray expected = TestRemoteObject::streamed(size);
    EXPECT_EQ(resultOf(slow.receive(20'000)).toByteArray(), expected);
    EXPECT_EQ(resultOf(slow.receive(20'000)).toByteArray(), expected);
    EXPECT_EQ(resultOf(slow.receive()), Variant(1));
}

// The link may go while an answer is being written: whatever the moment, the
// connection's work ends there and the worker goes on serving.
TEST(AppServer, ClientsThatLeaveInTheMiddleOfTheirAnswersLeaveTheServerServing)
{
    AppServerSettings settings = TestServer::settings(64 * 1024 * 1024);
    settings.workers = 1;
    TestServer server(settings);
    for (int i = 0; i < 20; ++i) {
        {
            WireTestClient leaving(server.port());
            leaving.send(callFrame(QStringLiteral("Stream"), {{Variant(20'000'000), false}}));
            // i % 4 makes the client leave after 0, 1, 2 or 3 messages, five times each over the
            // 20 rounds.
            for (int parts = 0; parts < i % 4; ++parts)
                leaving.receiveMessage();
        }
        WireTestClient next(server.port());
        next.send(goodCall);
        ASSERT_EQ(resultOf(next.receive()), Variant(QStringLiteral("ok"))) << i;
    }
}

// The client stays connected but reads nothing. With 20 million bytes to send, the write soon
// stops making progress, and after 200 ms of that the server has to close the link by itself.
TEST(AppServer, ClientThatTakesNothingOfItsAnswerIsDroppedAfterTheWriteTimeOut)
{
    AppServerSettings settings = TestServer::settings(64 * 1024 * 1024);
    settings.writeTimeoutMs = 200;
    TestServer server(settings);
    WireTestClient stalled(server.port());
    stalled.send(callFrame(QStringLiteral("Stream"), {{Variant(20'000'000), false}}));
    QThread::msleep(1'000); // five write time-outs, taking nothing
    EXPECT_TRUE(stalled.closedByServer(2'000));
    WireTestClient other(server.port());
    other.send(goodCall);
    EXPECT_EQ(resultOf(other.receive()), Variant(QStringLiteral("ok")));
}

// --- limits on connections ------------------------------------------------

int threadCount()
{
    // Linux gives the process's thread count here on a line that starts with "Threads:"; the label
    // takes 8 characters, hence mid(8). Without such a line the result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// Past the cap a client is told so and let go, and a place freed is taken
// again; connections hold no thread of their own; one left silent past the
// idle time-out is closed.
TEST(AppServer, ConnectionsPastTheCapAreRefusedAndIdleOnesCostNoThread)
{
    constexpr int cap = 40;
    AppServerSettings settings = TestServer::settings();
    settings.maxConnections = cap;
    settings.workers = 2;
    settings.idleTimeoutMs = 1'000;
    TestServer server(settings);
    // Taken after the server has started, so its workers are in the baseline and the later
    // difference holds just what was added since.
    const int threads = threadCount();
    std::vector<std::unique_ptr<WireTestClient>> clients;
    for (int i = 0; i < cap; ++i) {
        clients.push_back(std::make_unique<WireTestClient>(server.port()));
        clients.back()->send(goodCall);
        ASSERT_EQ(resultOf(clients.back()->receive()), Variant(QStringLiteral("ok")));
    }
    // None per connection; Qt may start a helper thread of its own meanwhile.
    EXPECT_LT(threadCount() - threads, 4);

    WireTestClient refused(server.port());
    const Wire::Message refusal = refused.receive();
    EXPECT_EQ(errorMessageOf(refusal), "O servidor de aplicação atingiu o limite de 40 conexões abertas; tente "
                                       "novamente em instantes.");
    EXPECT_TRUE(std::get<Wire::ErrorReply>(refusal).closing);
    EXPECT_TRUE(refused.closedByServer());

    clients.pop_back();
    bool served = false;
    // The server notices the closed client in its own time, so a new connection may still be
    // refused at first; the loop tries again about every 20 ms for up to 2 seconds.
    for (QDeadlineTimer deadline(2'000); !served && !deadline.hasExpired(); QThread::msleep(20)) {
        WireTestClient next(server.port());
        next.send(goodCall);
        served = std::holds_alternative<DispatchResult>(next.receive());
    }
    EXPECT_TRUE(served) << "the place freed was not taken again";
    // The oldest client has been silent since its one call, so with a time-out of 1000 ms it has
    // to be closed well within 3 seconds.
    EXPECT_TRUE(clients.front()->closedByServer(3'000)) << "an idle connection outlived the idle time-out";
}

// Told to stop, the server closes idle links at once, lets a call finish
// within the grace time, then cancels the database work of what outlasts it.
TEST(AppServer, StopClosesIdleLinksAndCancelsWhatOutlastsTheGraceTime)
{
    AppServerSettings settings = TestServer::settings();
    settings.shutdownGraceMs = 300;
    TestServer server(settings);
    WireTestClient idle(server.port());
    WireTestClient blocked(server.port());
    WireTestClient quick(server.port());
    idle.send(goodCall);
    ASSERT_EQ(resultOf(idle.receive()), Variant(QStringLiteral("ok")));
    blocked.send(callFrame(QStringLiteral("Block"), {{Variant(10'000), false}}));
    quick.send(callFrame(QStringLiteral("Sleep"), {{Variant(100), false}}));
    // Gives both calls time to start. quick then has about 50 ms left, inside the 300 ms grace,
    // while blocked would need nearly 10 seconds, so it has to be cancelled for stop() to return
    // within 2.
    QThread::msleep(50);

    QElapsedTimer stopping;
    stopping.start();
    EXPECT_TRUE(server.stop());
    EXPECT_LT(stopping.elapsed(), 2'000);
    EXPECT_TRUE(idle.closedByServer(1'000));
    EXPECT_EQ(resultOf(quick.receive(1'000)), Variant(true));
    try {
        EXPECT_EQ(errorMessageOf(blocked.receive(1'000)), "cancelada");
    } catch (const std::runtime_error &) {
        // Or the link closed before the answer went out.
    }
    EXPECT_EQ(server.databasesOpen(), 0);
}

TEST(AppServer, StartFailsClearlyOnAPortInUse)
{
    TestServer first;
    // Built outside the try: construction does not listen yet, so the failure is expected from
    // start().
    AppServer second({QHostAddress(QHostAddress::LocalHost), first.port(), 1024}, {});
    try {
        second.start();
        FAIL() << "started twice on one port";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Não foi possível escutar em 127.0.0.1:%1").arg(first.port())))
            << error.Message().toStdString();
    }
}

} // namespace
