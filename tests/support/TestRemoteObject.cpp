/*
 * Offers remote methods whose behaviour a test can steer: they echo, rewrite arguments, fail,
 * wait, use the database or stream. Each is a lambda registered with its argument types in one
 * table, to which Invoke hands the calls. Rendezvous and TestDatabase make calls on different
 * threads wait for each other or for a cancel. Streamed bytes are computed from their position, so
 * `streamed` can build the expected answer without the stream.
 */
#include "TestRemoteObject.h"

#include <QThread>
#include <QtEndian>

namespace {

// Position alone decides the byte, so the size of the chunks does not matter. Without the second
// term the pattern would repeat every 256 bytes, and a lost block of that size could go unnoticed.
// Byte 1 is 31; byte 251 is 7781 + 1, which is 102 modulo 256.
char patternByte(qsizetype i)
{
    return char(i * 31 + i / 251);
}

TestDatabase &testDatabase(CallContext &context)
{
    // The cast to a reference throws std::bad_cast for another kind of database, where a pointer
    // cast would give null.
    return dynamic_cast<TestDatabase &>(context.database());
}

// A pattern of `size` bytes after a 4-byte head holding the size, which
// comes last, as a data packet's row count does.
class PatternStream : public ResultStream
{
public:
    explicit PatternStream(int size) : m_size(size) {}

    // Gives at most `wanted` bytes and answers whether more remain. With size 10 and 4 wanted, the
    // calls give 4, 4 and 2 bytes and answer true, true, false.
    bool next(QByteArray &bytes, qsizetype wanted) override
    {
        const qsizetype count = std::min<qsizetype>(wanted, m_size - m_made);
        bytes.resize(count);
        for (qsizetype i = 0; i < count; ++i)
            bytes[i] = patternByte(m_made + i);
        m_made += count;
        return m_made < m_size;
    }
    QByteArray head() const override
    {
        QByteArray size(4, Qt::Uninitialized);
        // Big-endian, as in `streamed`: size 10 becomes 00 00 00 0A.
        qToBigEndian(quint32(m_size), size.data());
        return size;
    }

private:
    const int m_size;
    qsizetype m_made = 0;
};

} // namespace

// An arrival is not taken back here, even after a time-out, so a later call for the same number of
// parties passes at once.
bool Rendezvous::meet(int parties, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    ++m_arrived;
    m_arrival.notify_all();
    // The wait frees the mutex so that others can arrive, and the condition guards against
    // wake-ups without cause.
    return m_arrival.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_arrived >= parties; });
}

bool TestDatabase::waitForCancel(int ms)
{
    std::unique_lock lock(m_mutex);
    // The flag is tested before sleeping, so a cancel that came earlier answers true at once.
    return m_cancelled.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_cancel; });
}

void TestDatabase::cancel()
{
    {
        // Setting the flag under the mutex keeps a waiter from missing it between its test and its
        // sleep.
        std::lock_guard lock(m_mutex);
        m_cancel = true;
    }
    m_cancelled.notify_all();
}

QByteArray TestRemoteObject::streamed(int size)
{
    QByteArray bytes(4 + size, Qt::Uninitialized);
    qToBigEndian(quint32(size), bytes.data());
    for (int i = 0; i < size; ++i)
        bytes[4 + i] = patternByte(i);
    return bytes;
}

TestRemoteObject::TestRemoteObject(Rendezvous &rendezvous)
{
    using Args = QList<Variant>;
    m_methods.add(QStringLiteral("Echo"), {RemoteMethodTable::anyType}, [](CallContext &, Args &args) { return args[0]; });
    m_methods.add(QStringLiteral("Fill"), {varInteger},
                  [](CallContext &, Args &args) { return Variant(QByteArray(args[0].toInt64(), 'f')); });
    // Changes both arguments in place, so a test can see them travel back. "x" with date 10.0
    // becomes "x ação" with 11.5, and the result is the new length, 6.
    m_methods.add(QStringLiteral("Rewrite"), {varOleStr, varDate}, [](CallContext &, Args &args) {
        args[0] = args[0].toString() + QStringLiteral(" ação");
        args[1] = TDateTime(args[1].toDateTime().Val + 1.5);
        return Variant(int(args[0].toString().size()));
    });
    m_methods.add(QStringLiteral("Fail"), {varOleStr},
                  [](CallContext &, Args &args) -> MethodResult { throw Exception(args[0].toString()); });
    m_methods.add(QStringLiteral("Count"), {}, [this](CallContext &, Args &) { return Variant(++m_calls); });
    m_methods.add(QStringLiteral("DatabaseNumber"), {},
                  [](CallContext &context, Args &) { return Variant(testDatabase(context).number()); });
    m_methods.add(QStringLiteral("BreakDatabase"), {}, [](CallContext &context, Args &) {
        testDatabase(context).breakDown();
        return Variant(true);
    });
    // Held by reference, so the rendezvous must outlive this object. Each party needs a thread of
    // its own, as the call blocks for up to five seconds.
    m_methods.add(QStringLiteral("Meet"), {varInteger}, [&rendezvous](CallContext &, Args &args) {
        return Variant(rendezvous.meet(int(args[0].toInt64()), 5000));
    });
    m_methods.add(QStringLiteral("Sleep"), {varInteger}, [](CallContext &, Args &args) {
        QThread::msleep(args[0].toInt64());
        return Variant(true);
    });
    // Holds the call, as a long query would, until the database is cancelled.
    m_methods.add(QStringLiteral("Block"), {varInteger}, [](CallContext &context, Args &args) -> MethodResult {
        // A cancel ends the call with an exception; running out of time ends it normally with
        // false.
        if (testDatabase(context).waitForCancel(int(args[0].toInt64())))
            throw Exception(QStringLiteral("cancelada"));
        return Variant(false);
    });
    m_methods.add(QStringLiteral("Stream"), {varInteger}, [](CallContext &, Args &args) {
        // Hands over the stream itself, so the bytes are made as they are read and not held in
        // memory together.
        return MethodResult(std::make_unique<PatternStream>(int(args[0].toInt64())));
    });
}

MethodResult TestRemoteObject::Invoke(CallContext &context, const QString &method, QList<Variant> &args)
{
    return m_methods.invoke(context, method, args);
}
