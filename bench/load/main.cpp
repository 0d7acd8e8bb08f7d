// cot-load: drives a running appserver the way many users would, and
// measures it. See --help.
#include "CompanyConnection.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "ReplyAssembler.h"
#include "WireCodec.h"
#include "WireTls.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslSocket>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Handed to the command line parser as the text above the option list in --help.
const char description[] =
    "Mede o servidor de aplicação com clientes simultâneos, cada um com sua conexão, chamando\n"
    "GetConsultaCHT em laço. Sem opções, a chamada é a de 24 linhas dos dados de demonstração\n"
    "grandes (cot-demodata --large): Clientes T, Funcionarios T, Situacao _P_, de 2023-03-10 a\n"
    "2023-03-10.\n"
    "\n"
    "Modos:\n"
    "  (padrão)          --clients N chamam por --seconds S, depois de --warmup S; imprime uma\n"
    "                    linha: clients, calls, errors, seconds, calls_per_s, p50_ms, p99_ms, rows\n"
    "  --stall N         N clientes enviam a chamada (--pipeline vezes; 0: nenhuma, só conectam)\n"
    "                    e nunca leem a resposta;\n"
    "                    com --pid, imprime a memória residente do servidor (VmRSS) antes e com\n"
    "                    eles parados, e quanto outro cliente espera por uma chamada nesse meio\n"
    "  --pgbench-script  escreve num arquivo o SQL que o servidor PostgreSQL executa para a\n"
    "                    chamada, com os valores no texto, para pgbench -n -f ARQUIVO";

// The defaults match those of the command line options, so a default-constructed value is the same
// call as a run without options.
struct CallArguments
{
    QString clientes = QStringLiteral("T");
    QString funcionarios = QStringLiteral("T");
    QString situacao = QStringLiteral("_P_");
    QDate from{2023, 3, 10};
    QDate to{2023, 3, 10};

    // The order is the argument order of the remote method, and ConsultaCHTFilter::fromArguments
    // gets the same list. Both dates travel as TDateTime values.
    QList<Variant> variants() const
    {
        return {Variant(clientes), Variant(funcionarios), Variant(situacao),
                Variant(TDateTime::fromDate(from)), Variant(TDateTime::fromDate(to))};
    }
};

// Never returning lets a function end in a call to it without a return value, as tlsOption does in
// its catch. The message goes to stderr, so stdout carries only result lines.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "cot-load: %s\n", qPrintable(message));
    // Client threads fail too: leave without running the destructors of
    // what the other threads still use.
    std::fflush(stderr);
    // _Exit does not promise to flush open streams, hence the flush before it. Status 2 marks a
    // run that could not be carried out; status 1 is left for a finished run with errors.
    std::_Exit(2);
}

// One blocking client connection, speaking the wire by hand: a plain
// socket, or over TLS a QSslSocket.
class Client
{
public:
    // Virtual because connections are owned and deleted through pointers to this base.
    virtual ~Client() = default;

    // Returns once all the bytes have been handed to the system, or throws. It does not wait for
    // an answer.
    virtual void send(const QByteArray &bytes) = 0;

    // The next whole answer.
    Wire::Message receive()
    {
        // One answer may take several frames. Each pass reads one frame and gives it to the
        // assembler, which yields a message only when it is whole; until then the loop goes on to
        // the next frame.
        for (;;) {
            char header[Wire::headerSize];
            readExactly(header, sizeof header);
            // The first four header bytes hold the payload length, most significant byte first: 00
            // 00 01 00 is 256 bytes. The buffer can start uninitialized because readExactly fills
            // all of it or throws.
            QByteArray payload(qFromBigEndian<quint32>(header), Qt::Uninitialized);
            readExactly(payload.data(), payload.size());
            if (std::optional<Wire::Message> whole = m_assembler.add(Wire::decode(std::move(payload))))
                return std::move(*whole);
        }
    }

protected:
    // Fills exactly count bytes or throws, so a caller never sees a partial read. A count of zero
    // returns at once without touching the socket.
    virtual void readExactly(char *into, qsizetype count) = 0;

private:
    // Keeps the parts of an unfinished answer between frames, so it belongs to one connection and
    // cannot be shared.
    Wire::ReplyAssembler m_assembler{Wire::defaultMaxMessageSize};
};

class PlainClient : public Client
{
public:
    PlainClient(const QByteArray &host, int port)
    {
        addrinfo hints = {};
        // Accepts IPv4 and IPv6 alike, so host may be a name or an address of either family. The
        // socket takes its family from the first result, which is the one connected to.
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
            fail(QStringLiteral("endereço desconhecido: %1").arg(QString::fromUtf8(host)));
        m_socket = ::socket(found->ai_family, SOCK_STREAM, 0);
        // Worked out before the address list is freed, since connect still reads from it. Freeing
        // comes before the check so that both outcomes pass through it.
        const bool connected = m_socket >= 0 && ::connect(m_socket, found->ai_addr, found->ai_addrlen) == 0;
        freeaddrinfo(found);
        if (!connected)
            fail(QStringLiteral("não foi possível conectar a %1:%2").arg(QString::fromUtf8(host)).arg(port));
        // Without this the system may hold back a small frame while earlier data is
        // unacknowledged, and that delay would show up in the measured latencies.
        const int on = 1;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~PlainClient() override { ::close(m_socket); }
    // The object owns its descriptor; a copy would close the same one a second time.
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    void send(const QByteArray &bytes) override
    {
        // The system may take only part of the buffer. Of 100 bytes with 60 accepted, the next
        // pass offers the remaining 40 from offset 60.
        for (qsizetype done = 0; done < bytes.size();) {
            // Writing to a connection the server has closed would otherwise raise SIGPIPE and end
            // the whole process. With the flag it is an error return, which becomes the exception
            // below.
            const ssize_t sent = ::send(m_socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (sent <= 0)
                throw std::runtime_error("send failed");
            done += sent;
        }
    }

protected:
    void readExactly(char *into, qsizetype count) override
    {
        for (qsizetype done = 0; done < count;) {
            const ssize_t got = ::recv(m_socket, into + done, size_t(count - done), 0);
            // Zero means the server closed its side, a negative value an error. Neither can
            // complete the count, so both end the read.
            if (got <= 0)
                throw std::runtime_error("connection closed");
            done += got;
        }
    }

private:
    int m_socket = -1;
};

// Blocking on the calling thread, which needs no event loop of its own.
class TlsClient : public Client
{
public:
    // Two minutes for each single wait, not for a whole message: the time starts again whenever
    // some bytes have moved.
    static constexpr int waitMs = 120'000;

    // The socket belongs to the thread that constructs it. Under load each client thread makes its
    // own connection, so the blocking waits run on the owning thread.
    TlsClient(const QByteArray &host, int port, const QSslConfiguration &tls)
    {
        m_socket.setSslConfiguration(tls);
        m_socket.connectToHostEncrypted(QString::fromUtf8(host), quint16(port));
        // Waits for the TLS handshake, not just the TCP connection, so a rejected certificate is
        // reported here and not at the first call.
        if (!m_socket.waitForEncrypted(waitMs))
            fail(QStringLiteral("TLS com %1:%2 falhou: %3").arg(QString::fromUtf8(host)).arg(port).arg(m_socket.errorString()));
        // The counterpart of TCP_NODELAY in PlainClient, so that the two kinds of connection are
        // measured alike.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    void send(const QByteArray &bytes) override
    {
        m_socket.write(bytes);
        // Data passes through two buffers, plain bytes awaiting encryption and encrypted bytes
        // awaiting the network. Both must be empty before the request counts as sent.
        while (m_socket.bytesToWrite() > 0 || m_socket.encryptedBytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(waitMs))
                throw std::runtime_error("send failed");
        }
    }

protected:
    void readExactly(char *into, qsizetype count) override
    {
        for (qsizetype done = 0; done < count;) {
            // Looks at the buffer first because waitForReadyRead waits for new data. If the rest
            // of the answer had already arrived, waiting would stall until the timeout.
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(waitMs))
                throw std::runtime_error("connection closed");
            const qint64 got = m_socket.read(into + done, count - done);
            // A read of zero bytes is no error here; the loop simply waits again.
            if (got < 0)
                throw std::runtime_error("connection closed");
            done += got;
        }
    }

private:
    QSslSocket m_socket;
};

// Where the clients connect, and how.
struct Target
{
    QByteArray host;
    int port = 0;
    // Without a value the connections are plain TCP.
    std::optional<QSslConfiguration> tls;

    std::unique_ptr<Client> connect() const
    {
        if (tls)
            return std::make_unique<TlsClient>(host, port, *tls);
        return std::make_unique<PlainClient>(host, port);
    }
};

// Names the server object both when it is requested and in each call. The client threads share it
// and only read it.
const QString objectName = QStringLiteral("Cot09900.rdmConsultaCHT");

// The result does not depend on the connection, so one encoded frame can be sent repeatedly and by
// several threads, which keeps encoding out of the timings.
QByteArray callFrame(const CallArguments &arguments)
{
    QList<Wire::Argument> args;
    for (const Variant &value : arguments.variants())
        args.append({value, true});
    return Wire::encodeFrame(Wire::Call{objectName, QStringLiteral("GetConsultaCHT"), args});
}

// The rows of a reply's packet, or -1 for an error answer.
qint64 rowsOf(const Wire::Message &answer)
{
    const auto reply = std::get_if<DispatchResult>(&answer);
    // An answer of another kind, or a result that is not a byte array, carries no packet and
    // counts as an error.
    if (!reply || reply->result.VarType() != varArrayOfByte)
        return -1;
    const QByteArray packet = reply->result.toByteArray();
    // The row count is a little-endian 32-bit number at bytes 8 to 11: 18 00 00 00 stands for 24
    // rows.
    return packet.size() >= 12 ? qFromLittleEndian<quint32>(packet.constData() + 8) : -1;
}

// Comes before the first call on each connection and waits for its answer, so that answer cannot
// be mistaken for a call's reply. A refusal ends the program, not just this client.
void connectObject(Client &client)
{
    client.send(Wire::encodeFrame(Wire::GetObject{objectName}));
    if (!std::holds_alternative<Wire::ObjectReady>(client.receive()))
        fail(QStringLiteral("o servidor não oferece %1").arg(objectName));
}

// What one client thread saw. Only that thread writes it, and the totals are made after the join,
// so it needs no lock. rows stays -1 until a counted call has succeeded.
struct Measured
{
    std::vector<qint64> latenciesNs;
    qint64 errors = 0;
    qint64 rows = -1;
};

// Expects ascending nanoseconds and takes the element at fraction × size, rounded down. With five
// values and 0.50 that is index 2, the middle one. The min keeps a fraction of 1 within the
// vector.
double percentileMs(std::vector<qint64> &sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const size_t index = std::min(sorted.size() - 1, size_t(fraction * double(sorted.size())));
    return double(sorted[index]) / 1e6;
}

// Each client sends its next call only after the previous answer, so at most one call per client
// is under way. The two flags steer the threads: measuring decides what is counted, stop ends the
// loops.
int runLoad(const Target &target, int clients, double warmup, double seconds, const CallArguments &call)
{
    const QByteArray frame = callFrame(call);
    std::atomic<bool> measuring = false, stop = false;
    // Sized before the threads start and not resized afterwards, because each thread keeps a
    // reference to its own element.
    std::vector<Measured> results(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        // i is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, i] {
            Measured &mine = results[size_t(i)];
            // Room for 65,536 latencies up front, so that growing the vector rarely disturbs a
            // measurement.
            mine.latenciesNs.reserve(1 << 16);
            try {
                const std::unique_ptr<Client> client = target.connect();
                connectObject(*client);
                while (!stop) {
                    const Clock::time_point start = Clock::now();
                    client->send(frame);
                    const qint64 rows = rowsOf(client->receive());
                    const qint64 elapsed = std::chrono::nanoseconds(Clock::now() - start).count();
                    // The flag is read when the answer is in, so a call counts if it ends within
                    // the window. One begun during warm-up can count with its full latency; one
                    // still open at the end is dropped.
                    if (!measuring)
                        continue;
                    if (rows < 0)
                        ++mine.errors;
                    else
                        mine.rows = rows;
                    // Error answers are timed too, so they are part of calls and of the
                    // percentiles as well as of errors.
                    mine.latenciesNs.push_back(elapsed);
                }
            } catch (const std::exception &) {
                // A broken connection ends this client's loop and counts as one error, even
                // outside the measured window. The other clients go on.
                ++mine.errors;
            }
        });
    }
    // The clients connect during this time as well, so a sufficient warm-up keeps connection setup
    // out of the window.
    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    measuring = true;
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Counting stops before the time is taken, and stop follows last. The threads notice it only
    // after their current answer, and that wait must not lengthen the window.
    measuring = false;
    // The real length of the window, since a sleep can overrun. 5,000 calls in 10.00 s give 500
    // calls per second.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (std::thread &thread : threads)
        thread.join();

    std::vector<qint64> all;
    qint64 errors = 0, rows = -1;
    for (Measured &m : results) {
        all.insert(all.end(), m.latenciesNs.begin(), m.latenciesNs.end());
        errors += m.errors;
        // The largest count any client saw; -1 means that no counted call succeeded.
        rows = std::max(rows, m.rows);
    }
    std::sort(all.begin(), all.end());
    std::printf("clients=%d calls=%zu errors=%lld seconds=%.2f calls_per_s=%.0f p50_ms=%.3f p99_ms=%.3f rows=%lld\n",
                clients, all.size(), qint64(errors), elapsed, double(all.size()) / elapsed, percentileMs(all, 0.50),
                percentileMs(all, 0.99), qint64(rows));
    return errors == 0 ? 0 : 1;
}

// Resident memory of a process from the Linux /proc file system, or -1 if its status has no VmRSS
// line.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        fail(QStringLiteral("não foi possível ler %1").arg(status.fileName()));
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label is six characters long. From "VmRSS:   123456 kB" that leaves "123456 kB"
        // after trimming, and the part before the blank is the number.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The largest RSS seen until it has not grown for `settle` seconds.
qint64 settledResidentKb(qint64 pid, double settle, double limit)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastGrowth = start;
    qint64 highest = residentKb(pid);
    // Ends after settle seconds without growth, or after limit seconds in all, so a server that
    // keeps growing cannot hold the run up forever.
    while (std::chrono::duration<double>(Clock::now() - lastGrowth).count() < settle
           && std::chrono::duration<double>(Clock::now() - start).count() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const qint64 now = residentKb(pid);
        // Growth of up to 256 kB counts as noise and does not restart the quiet period. From
        // 100000, a reading of 100200 is passed over, while 100300 becomes the new highest.
        if (now > highest + 256) {
            highest = now;
            lastGrowth = Clock::now();
        }
    }
    // One more reading picks up growth that stayed within the margin.
    return std::max(highest, residentKb(pid));
}

// Sets up clients that never read their call's reply, then times one ordinary call beside them.
// Without a pid no memory is read, and only the figures of that call have a meaning.
int runStall(const Target &target, int clients, int pipeline, qint64 pid, const CallArguments &stalled,
             const CallArguments &probe)
{
    qint64 idle = 0;
    if (pid > 0) {
        // One complete call before the baseline, so that memory the server takes for its first
        // call is not charged to the stalled clients.
        const std::unique_ptr<Client> warm = target.connect();
        connectObject(*warm);
        warm->send(callFrame(probe));
        warm->receive();
        idle = residentKb(pid);
    }
    const QByteArray frame = callFrame(stalled);
    // Holds the connections open until the function returns. Destroying one earlier would close it
    // and let the server drop its pending reply.
    std::vector<std::unique_ptr<Client>> stalledClients;
    for (int i = 0; i < clients; ++i) {
        stalledClients.push_back(target.connect());
        connectObject(*stalledClients.back());
        // The calls are joined and sent back to back, without reading in between. With a pipeline
        // of 0 the buffer is empty and the client just stays connected.
        QByteArray requests;
        for (int r = 0; r < pipeline; ++r)
            requests += frame;
        stalledClients.back()->send(requests);
    }
    const qint64 settled = pid > 0 ? settledResidentKb(pid, 2.0, 30.0) : -1;
    // Connected only after the memory has settled, so this connection is not part of the stalled
    // figure. The clock starts after connectObject and covers the call alone.
    const std::unique_ptr<Client> other = target.connect();
    connectObject(*other);
    const Clock::time_point start = Clock::now();
    other->send(callFrame(probe));
    const qint64 rows = rowsOf(other->receive());
    const double otherMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("stalled_clients=%d pipeline=%d rss_idle_mb=%.1f rss_stalled_mb=%.1f growth_mb=%.1f "
                "other_call_ms=%.2f other_rows=%lld\n",
                clients, pipeline, idle / 1024.0, settled / 1024.0, (settled - idle) / 1024.0, otherMs, qint64(rows));
    return rows >= 0 ? 0 : 1;
}

// The SQL text with the call's values where its placeholders stand.
int writePgbenchScript(const QString &path, const CallArguments &call)
{
    const ConsultaCHTFilter filter = ConsultaCHTFilter::fromArguments(call.variants());
    const PreparedQuery query = ConsultaCHTStatement::forFilter(filter, CompanyConnection::Dialect::PostgreSQL);
    QByteArray sql;
    qsizetype next = 0;
    // Each ? in the statement takes the next parameter in order: "a = ? and b = ?" with 7 and x
    // becomes "a = '7' and b = 'x'".
    for (char c : query.sql) {
        if (c != '?') {
            sql += c;
            continue;
        }
        // Numbers are quoted as well; PostgreSQL settles the type of such a literal from its
        // context. Doubling a quote keeps it inside the literal, so a'b is written as 'a''b'.
        sql += '\'' + QByteArray(query.parameters.at(next++)).replace('\'', "''") + '\'';
    }
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("não foi possível gravar %1").arg(path));
    script.write(sql + ";\n");
    return 0;
}

// Also refuses dates that are well formed but do not exist, such as 2023-02-30.
QDate date(const QCommandLineParser &parser, const char *option)
{
    const QDate value = QDate::fromString(parser.value(QLatin1String(option)), Qt::ISODate);
    if (!value.isValid())
        fail(QStringLiteral("data inválida para --%1 (AAAA-MM-DD)").arg(QLatin1String(option)));
    return value;
}

std::optional<QSslConfiguration> tlsOption(const QCommandLineParser &parser)
{
    const Wire::TlsFiles files{parser.value("tls-certificate"), parser.value("tls-key"), parser.value("tls-ca"),
                               parser.value("tls-key-passphrase-file")};
    if (files.isEmpty())
        return std::nullopt;
    // Certificate, key and CA are needed together. The passphrase file is left out of this check
    // because a key need not be encrypted.
    if (files.certificate.isEmpty() || files.privateKey.isEmpty() || files.caCertificates.isEmpty())
        fail(QStringLiteral("o TLS precisa de --tls-certificate, --tls-key e --tls-ca juntos"));
    try {
        return Wire::tlsConfiguration(files);
    } catch (const Exception &error) {
        fail(error.Message());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    parser.addOptions({
        {"host", "Endereço do servidor de aplicação. Padrão: 127.0.0.1.", "HOST", "127.0.0.1"},
        {"port", "Porta do servidor de aplicação. Padrão: 7199.", "N", "7199"},
        {"clients", "Clientes simultâneos. Padrão: 1.", "N", "1"},
        {"seconds", "Duração da medida. Padrão: 10.", "S", "10"},
        {"warmup", "Chamadas antes da medida, não contadas, por este tempo. Padrão: 1.", "S", "1"},
        {"clientes", "Argumento Clientes. Padrão: T.", "LIST", "T"},
        {"funcionarios", "Argumento Funcionarios. Padrão: T.", "LIST", "T"},
        {"situacao", "Argumento Situacao. Padrão: _P_.", "CODE", "_P_"},
        {"from", "DtCHTInicial. Padrão: 2023-03-10.", "DATE", "2023-03-10"},
        {"to", "DtCHTFinal. Padrão: 2023-03-10.", "DATE", "2023-03-10"},
        {"stall", "Modo de clientes parados: quantos.", "N"},
        {"pipeline", "No modo parado, chamadas enviadas por cliente (0: só conectam). Padrão: 1.", "N", "1"},
        {"pid", "No modo parado, o processo do servidor, cuja memória é lida de /proc.", "PID"},
        {"stall-everything",
         "No modo parado, pede todos os CHTs (todas as situações, 2000-01-01 a 2100-01-01) em vez da chamada "
         "escolhida: a resposta de 100.000 linhas dos dados grandes."},
        {"pgbench-script", "Escreve o SQL da chamada para pgbench e sai.", "FILE"},
        {"tls-certificate",
         "Certificado dos clientes (PEM); com --tls-key e --tls-ca, eles falam TLS com o servidor.", "FILE"},
        {"tls-key", "Chave privada do certificado dos clientes (PEM).", "FILE"},
        {"tls-key-passphrase-file", "Arquivo cuja primeira linha é a senha da chave, quando ela é cifrada.", "FILE"},
        {"tls-ca", "Certificado da CA contra o qual o do servidor é verificado (PEM).", "FILE"},
    });
    // Handles --help and unknown options itself by ending the program, so the code below sees only
    // options it knows.
    parser.process(app);

    CallArguments call;
    call.clientes = parser.value("clientes");
    call.funcionarios = parser.value("funcionarios");
    call.situacao = parser.value("situacao");
    call.from = date(parser, "from");
    call.to = date(parser, "to");
    try {
        // The filter is thrown away; it is built for the exception that bad arguments raise, so
        // they are reported before a connection is opened or a file written.
        ConsultaCHTFilter::fromArguments(call.variants());
    } catch (const Exception &error) {
        fail(error.Message());
    }

    // Needs no server, so it returns before the target and the TLS files are looked at.
    if (parser.isSet("pgbench-script"))
        return writePgbenchScript(parser.value("pgbench-script"), call);

    const Target target{parser.value("host").toUtf8(), parser.value("port").toInt(), tlsOption(parser)};
    if (parser.isSet("stall")) {
        // Only the stalled clients get the large request. The probe keeps the chosen call, so its
        // time stays comparable with and without --stall-everything.
        CallArguments stalled = call;
        if (parser.isSet("stall-everything"))
            stalled = {QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("_P_A_R_N_"), QDate(2000, 1, 1),
                       QDate(2100, 1, 1)};
        // A negative pipeline becomes 0, which means connect only. An absent --pid converts to 0
        // and turns the memory readings off.
        return runStall(target, parser.value("stall").toInt(), std::max(0, parser.value("pipeline").toInt()),
                        parser.value("pid").toLongLong(), stalled, call);
    }
    const int clients = parser.value("clients").toInt();
    // Text that is not a number converts to 0 and is refused here too.
    if (clients < 1)
        fail(QStringLiteral("--clients deve ser ao menos 1"));
    return runLoad(target, clients, parser.value("warmup").toDouble(), parser.value("seconds").toDouble(), call);
}
