/*
 * Checks TNetConnection and the remote calls made through it against real servers on the local
 * machine. The fixture runs a TestServer and a connection whose BeforeConnect reads `port` anew,
 * so a test sends the next connect elsewhere by changing that member. Servers that misbehave on
 * purpose, dropping links or breaking off TLS, run in threads of their own. After a call or a
 * failure, Connected, the remote Count and beforeConnects tell whether the link was kept or
 * replaced.
 */
#include "NetConnection.h"
#include "SocketErrors.h"
#include "TestCertificates.h"
#include "TestServer.h"
#include "WireError.h"
#include "WireFrameReader.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace {

const QString testObject = QString::fromUtf8(TestRemoteObject::name);

// A connection whose BeforeConnect, like the screens', takes host and port
// from where the host keeps them, here `port`, and counts its runs.
class ConnectionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        server.emplace(maxMessageSize);
        port = server->port();
        connection.SetServerName(testObject);
        connection.BeforeConnect = [this](TObject *sender) {
            ++beforeConnects;
            EXPECT_EQ(sender, &connection);
            connection.SetHost(QStringLiteral("127.0.0.1"));
            connection.SetPort(port);
        };
    }

    // A port nobody listens on: one that a server just gave back.
    static int closedPort()
    {
        // The port number is read before `gone` is destroyed at the end of the function, so the
        // listener is closed when the caller gets the number.
        TestServer gone;
        return gone.port();
    }

    Variant call(const QString &method, std::initializer_list<Variant> args)
    {
        // AppServer connects first if the link is closed, so a call made this way after a lost
        // link also tests the reconnect.
        return OleFunction(connection.AppServer(), method, args);
    }

    static constexpr quint32 maxMessageSize = 16 * 1024 * 1024;
    // Optional so that a test can stop the server or start another in its place. It is declared
    // before the connection, which is therefore destroyed first.
    std::optional<TestServer> server;
    int port = 0;
    int beforeConnects = 0;
    TNetConnection connection{nullptr};
};

// Only errors of type E are turned into text; another type passes through and fails the test. The
// marker for no error lets a comparison fail with a readable value.
template<class E, class F>
std::string messageOf(F &&action)
{
    try {
        action();
    } catch (const E &error) {
        return error.Message().toStdString();
    }
    return "(nothing raised)";
}

TEST_F(ConnectionFixture, ByReferenceStringsAndDatesAreWrittenBack)
{
    AnsiString text("São");
    TDateTime date(45292.25);
    // The result is 8, the length of "São ação" at one byte a letter. The same eight bytes come
    // back in `text`, and the date has moved from 45292.25 to 45293.75, a day and a half.
    const Variant length = call(QStringLiteral("Rewrite"), {Variant::ByRef(text), Variant::ByRef(date)});
    EXPECT_EQ(length, Variant(8));
    EXPECT_EQ(text.bytes(), QByteArray("S\xE3o a\xE7\xE3o"));
    EXPECT_EQ(date.Val, 45293.75);
}

TEST_F(ConnectionFixture, LargeByteArraysCrossWholeUpToTheServersLimit)
{
    QByteArray packet(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < packet.size(); ++i)
        packet[i] = char(i * 7);
    EXPECT_EQ(call(QStringLiteral("Echo"), {Variant(packet)}).toByteArray(), packet);

    // The payload alone is exactly the limit of 16777216 bytes, so the rest of the call takes it
    // over.
    const QByteArray tooLarge(maxMessageSize, 'x');
    const std::string message = messageOf<Exception>([&] { call(QStringLiteral("Echo"), {Variant(tooLarge)}); });
    EXPECT_NE(message.find("excede o limite de 16777216 bytes"), std::string::npos) << message;
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
}

// A result the server streams in parts is put together whole; past the
// client's own limit the link is closed and the next call connects again.
TEST_F(ConnectionFixture, ResultInPartsArrivesWholeWithinTheClientsLimit)
{
    constexpr int size = 3 * 1024 * 1024;
    EXPECT_EQ(call(QStringLiteral("Stream"), {Variant(size)}).toByteArray(), TestRemoteObject::streamed(size));

    connection.SetMaxResultSize(1024 * 1024);
    EXPECT_EQ(messageOf<ESocketConnectionError>([&] { call(QStringLiteral("Stream"), {Variant(size)}); }),
              "A resposta do servidor de aplicação 127.0.0.1:" + std::to_string(port)
                  + " excede o limite de 1048576 bytes.");
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    // The first connect served the first stream, the second came after the limit had closed the
    // link. The new link has a new object, whose Count starts at 1.
    EXPECT_EQ(beforeConnects, 2);
}

TEST_F(ConnectionFixture, ServerErrorIsRaisedWithItsMessageAndTheLinkStaysUp)
{
    try {
        call(QStringLiteral("Fail"), {Variant(QStringLiteral("Período inválido."))});
        FAIL() << "no exception";
    } catch (const ERemoteException &error) {
        EXPECT_EQ(error.Message().toStdString(), "Período inválido.");
        EXPECT_EQ(error.RemoteClassName().toStdString(), "Exception");
    }
    // An error raised by the remote method is an ordinary answer on the wire, so the same link
    // serves the next call and BeforeConnect has run once.
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    EXPECT_EQ(beforeConnects, 1);
}

// The server went away between two calls: the next call finds the link
// closed and tries a new one, with host and port read anew.
TEST_F(ConnectionFixture, ServerGoneBetweenCallsIsUnreachableThenTheNextCallReconnects)
{
    connection.Open();
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(2));

    const int oldPort = port;
    server.reset();
    EXPECT_EQ(messageOf<ESocketConnectionError>([&] { call(QStringLiteral("Count"), {}); }),
              "Não foi possível conectar ao servidor de aplicação 127.0.0.1:" + std::to_string(oldPort)
                  + " (conexão recusada).");
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(beforeConnects, 2);

    server.emplace(maxMessageSize);
    port = server->port();
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1)); // a new link, so a new object
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(beforeConnects, 3);
    EXPECT_EQ(connection.Port(), port);
}

// A link the server closed for idleness is replaced without a word.
TEST_F(ConnectionFixture, LinkClosedByTheServerForIdlenessIsReplacedAtTheNextCall)
{
    AppServerSettings settings = TestServer::settings(maxMessageSize);
    settings.idleTimeoutMs = 100;
    server.emplace(settings);
    port = server->port();
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    QThread::msleep(500); // five idle time-outs
    // Another 1 instead of 2 shows that a new object answered, and no error reached the caller.
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    EXPECT_EQ(beforeConnects, 2);
}

// A server that answers the connect, reads the call and drops the link.
class DroppingServer
{
public:
    // The constructor waits for the future, so the listener is open and the port known before a
    // client can ask for it.
    DroppingServer() : m_thread([this] { serveOnce(); }) { m_port = m_listening.get_future().get(); }
    ~DroppingServer() { m_thread.join(); }
    int port() const { return m_port; }

private:
    void serveOnce()
    {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        m_listening.set_value(listener.serverPort());
        if (!listener.waitForNewConnection(5000))
            return;
        std::unique_ptr<QTcpSocket> socket(listener.nextPendingConnection());
        // A pending connection is a child of the listener; without that parent it is owned by the
        // unique_ptr alone.
        socket->setParent(nullptr);
        Wire::FrameReader reader(1024 * 1024);
        // The count goes up only for a whole message, so a frame that arrives in pieces takes
        // several turns. The first message is the request for the object, which is answered; the
        // second is the call, which is read and left without an answer.
        for (int messages = 0; messages < 2 && socket->waitForReadyRead(5000);) {
            reader.readFrom(*socket);
            if (!reader.hasMessage())
                continue;
            const Wire::Message request = Wire::decode(reader.takeMessage());
            if (auto getObject = std::get_if<Wire::GetObject>(&request)) {
                socket->write(Wire::encodeFrame(Wire::ObjectReady{getObject->object}));
                socket->waitForBytesWritten(5000);
            }
            ++messages;
        }
        socket->abort();
    }

    std::promise<int> m_listening;
    int m_port = 0;
    // Declared last because the thread starts as soon as it is constructed and uses the promise,
    // which must exist by then.
    std::thread m_thread;
};

TEST_F(ConnectionFixture, LinkLostDuringACallRaisesThenTheNextCallReconnects)
{
    const int serverPort = port;
    {
        DroppingServer dropping;
        port = dropping.port();
        EXPECT_EQ(messageOf<ESocketConnectionError>([&] { call(QStringLiteral("Count"), {}); }),
                  "A conexão com o servidor de aplicação 127.0.0.1:" + std::to_string(dropping.port())
                      + " foi perdida.");
    }
    EXPECT_FALSE(connection.Connected());
    port = serverPort;
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    // The first connect went to the dropping server and the second to the real one. The lost call
    // is raised to the caller, who has to make it again.
    EXPECT_EQ(beforeConnects, 2);
}

// A listener that hands over the bare descriptor, so that the socket made
// of it can be a QSslSocket.
class DescriptorListener : public QTcpServer
{
public:
    qintptr descriptor = -1;

protected:
    // The base class would make a QTcpSocket here; keeping just the number lets the caller choose
    // the socket class.
    void incomingConnection(qintptr socketDescriptor) override { descriptor = socketDescriptor; }
};

// Stands for a balancer in front of an instance that is dying: the first
// `dropped` links are dropped, a plain one on its object request, a TLS one
// as soon as it is accepted, in the middle of its handshake; the next one is
// served: its object bound and one call answered with 7.
class HandshakeDroppingServer
{
public:
    HandshakeDroppingServer(int dropped, bool tls) : m_dropped(dropped), m_tls(tls), m_thread([this] { serve(); })
    {
        m_port = m_listening.get_future().get();
    }
    ~HandshakeDroppingServer() { m_thread.join(); }
    int port() const { return m_port; }
    int links() const { return m_links; }

private:
    void serve()
    {
        DescriptorListener listener;
        listener.listen(QHostAddress::LocalHost);
        m_listening.set_value(listener.serverPort());
        // One connect makes two links at the most.
        while (m_links < 2 && listener.waitForNewConnection(2000)) {
            std::unique_ptr<QTcpSocket> socket = m_tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
            socket->setSocketDescriptor(listener.descriptor);
            // The old count is compared: with m_dropped at 1 the first link (0 < 1) is dropped and
            // the second (1 < 1) is served; with 2 both are dropped.
            const bool drop = m_links++ < m_dropped;
            if (drop && m_tls) {
                socket->abort();
                continue;
            }
            if (m_tls && !encrypt(static_cast<QSslSocket &>(*socket)))
                continue;
            Wire::FrameReader reader(1024 * 1024);
            // With TLS the object request may have come in with the handshake.
            for (int messages = 0;
                 messages < (drop ? 1 : 2) && (socket->bytesAvailable() > 0 || socket->waitForReadyRead(2000));) {
                reader.readFrom(*socket);
                if (!reader.hasMessage())
                    continue;
                ++messages;
                const Wire::Message request = Wire::decode(reader.takeMessage());
                if (drop)
                    break;
                if (auto getObject = std::get_if<Wire::GetObject>(&request))
                    socket->write(Wire::encodeFrame(Wire::ObjectReady{getObject->object}));
                else
                    socket->write(Wire::encodeFrame(DispatchResult{Variant(7), {}}));
                socket->waitForBytesWritten(2000);
            }
            // Waiting for the client to hang up keeps abort from cutting off the last answer.
            if (!drop)
                socket->waitForDisconnected(2000);
            socket->abort();
        }
    }

    static bool encrypt(QSslSocket &socket)
    {
        socket.setSslConfiguration(Wire::tlsConfiguration(TestCertificates::shared().server()));
        socket.startServerEncryption();
        return socket.waitForEncrypted(2000);
    }

    int m_dropped;
    bool m_tls;
    std::promise<int> m_listening;
    int m_port = 0;
    // Atomic because the server thread raises it while the test thread may read it through
    // links().
    std::atomic<int> m_links = 0;
    std::thread m_thread;
};

TEST_F(ConnectionFixture, LinkLostBeforeTheObjectIsBoundIsMadeOnceMore)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "TLS" : "plain TCP");
        connection.SetTls(tls ? std::optional(Wire::tlsConfiguration(TestCertificates::shared().client()))
                              : std::nullopt);
        {
            // Hides the fixture's server inside this block. The first link is dropped and the
            // second answers 7, so the caller sees no error.
            HandshakeDroppingServer server(1, tls);
            port = server.port();
            EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(7));
            // Closing ends the server's wait for the disconnect; otherwise its destructor would be
            // held up in join until the time-out.
            connection.Close();
        }
        HandshakeDroppingServer server(2, tls);
        port = server.port();
        const std::string message = messageOf<ESocketConnectionLost>([&] { connection.Open(); });
        if (!tls) {
            EXPECT_EQ(message, "A conexão com o servidor de aplicação 127.0.0.1:" + std::to_string(server.port())
                                   + " foi perdida.");
        }
        EXPECT_NE(message, "(nothing raised)");
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(server.links(), 2);
    }
    // Two transports with two connects each make 4, although eight links were made: the second try
    // within a connect does not run BeforeConnect again.
    EXPECT_EQ(beforeConnects, 4);
}

// A TLS server of another make, strict where ours is lenient: one that
// breaks off the handshake of a client without a certificate instead of
// telling it why in a frame.
class StrictTlsServer
{
public:
    StrictTlsServer() : m_thread([this] { serveOnce(); }) { m_port = m_listening.get_future().get(); }
    ~StrictTlsServer() { m_thread.join(); }
    int port() const { return m_port; }

private:
    // The certificates are made before listening: making them can take
    // seconds on a loaded machine, which the accept must not wait out.
    void serveOnce()
    {
        const QSslConfiguration configuration = Wire::tlsConfiguration(TestCertificates::shared().server());
        DescriptorListener listener;
        listener.listen(QHostAddress::LocalHost);
        m_listening.set_value(listener.serverPort());
        if (!listener.waitForNewConnection(30000))
            return;
        QSslSocket socket;
        socket.setSocketDescriptor(listener.descriptor);
        socket.setSslConfiguration(configuration);
        socket.startServerEncryption();
        socket.waitForEncrypted(5000);
        socket.waitForDisconnected(1000);
    }

    std::promise<int> m_listening;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(ConnectionFixture, TlsHandshakeBrokenOffByTheServerNamesTheCause)
{
    connection.SetTls(TestCertificates::shared().clientWithoutCertificate());
    StrictTlsServer strict;
    port = strict.port();
    const std::string message = messageOf<ESocketConnectionError>([&] { call(QStringLiteral("Count"), {}); });
    // Searching backwards from position 0 can only match at the start of the text. What stands
    // between the parentheses is not compared; the ending is looked for separately.
    EXPECT_EQ(message.rfind("O servidor de aplicação 127.0.0.1:" + std::to_string(strict.port())
                                + " encerrou a conexão segura logo após a negociação TLS, sem responder (",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("): provavelmente recusou o certificado deste cliente."), std::string::npos) << message;
    EXPECT_FALSE(connection.Connected());
}

TEST_F(ConnectionFixture, ClosedConnectionConnectsAgainWhenItsServerObjectIsAskedFor)
{
    EXPECT_FALSE(connection.Connected());
    IDispatch &appServer = connection.AppServer();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(OleFunction(appServer, QStringLiteral("Count"), {}), Variant(1));

    connection.Close();
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(call(QStringLiteral("Count"), {}), Variant(1));
    EXPECT_EQ(beforeConnects, 2);
    connection.Open(); // already open: no new connect
    EXPECT_EQ(beforeConnects, 2);
}

TEST_F(ConnectionFixture, UnknownServerNameFailsAtConnect)
{
    connection.SetServerName(QStringLiteral("Cot09900.rdmInexistente"));
    // The link itself is made, but the server answers the name with an error of its own, hence
    // ERemoteException. A connection without its object must not count as connected.
    EXPECT_EQ(messageOf<ERemoteException>([&] { connection.Open(); }),
              "Objeto remoto desconhecido: Cot09900.rdmInexistente.");
    EXPECT_FALSE(connection.Connected());
}

TEST_F(ConnectionFixture, CallTimeOutClosesTheLink)
{
    connection.SetCallTimeout(100);
    // The method sleeps four times as long as the client waits. With the link closed, the late
    // answer cannot be taken for that of a later call.
    const std::string message = messageOf<ESocketConnectionError>([&] { call(QStringLiteral("Sleep"), {Variant(400)}); });
    EXPECT_EQ(message, "O servidor de aplicação 127.0.0.1:" + std::to_string(port) + " não respondeu em 0,1 s.");
    EXPECT_FALSE(connection.Connected());
}

TEST_F(ConnectionFixture, TimeOutsFollowTheDefaultUnlessSetOnTheConnection)
{
    const int previous = TSocketConnection::DefaultCallTimeout();
    // The default is shared by the whole process, so it is put back below. `other` is made while
    // it is 1234 and reports that; its own 50 then stays when the default changes.
    TSocketConnection::SetDefaultCallTimeout(1234);
    TSocketConnection other(nullptr);
    EXPECT_EQ(other.CallTimeout(), 1234);
    other.SetCallTimeout(50);
    TSocketConnection::SetDefaultCallTimeout(previous);
    EXPECT_EQ(other.CallTimeout(), 50);
    EXPECT_EQ(connection.CallTimeout(), previous);
}

struct OpenRow
{
    // Becomes the end of the test's name, where GoogleTest allows only letters, digits and
    // underscores.
    const char *name;
    bool throwException;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NetConnectionOpen : public ConnectionFixture, public testing::WithParamInterface<OpenRow>
{
};

TEST_P(NetConnectionOpen, FailedOpenRaisesOnlyWithThrowExceptionButAppServerAlwaysRaises)
{
    connection.SetThrowException(GetParam().throwException);
    port = closedPort();
    const std::string expected =
        "Não foi possível conectar ao servidor de aplicação 127.0.0.1:" + std::to_string(port) + " (conexão recusada).";
    const std::string opening = messageOf<ESocketConnectionError>([&] { connection.Open(); });
    // With ThrowException off, Open fails quietly and Connected has to be asked. AppServer raises
    // in both cases, as it has no object to return.
    EXPECT_EQ(opening, GetParam().throwException ? expected : "(nothing raised)");
    EXPECT_FALSE(connection.Connected());

    EXPECT_EQ(messageOf<ESocketConnectionError>([&] { connection.AppServer(); }), expected);
    EXPECT_EQ(beforeConnects, 2);

    port = server->port();
    EXPECT_EQ(call(QStringLiteral("Echo"), {Variant(3)}), Variant(3));
}

INSTANTIATE_TEST_SUITE_P(ThrowException, NetConnectionOpen,
                         testing::Values(OpenRow{"raises", true}, OpenRow{"stays_closed", false}),
                         [](const testing::TestParamInfo<OpenRow> &info) { return std::string(info.param.name); });

} // namespace
