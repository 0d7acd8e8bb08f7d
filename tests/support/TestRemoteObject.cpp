#include "TestRemoteObject.h"

#include <QThread>

bool Rendezvous::meet(int parties, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    ++m_arrived;
    m_arrival.notify_all();
    return m_arrival.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_arrived >= parties; });
}

TestRemoteObject::TestRemoteObject(QSqlDatabase database, Rendezvous &rendezvous) : m_database(std::move(database))
{
    m_methods.add(QStringLiteral("Echo"), {RemoteMethodTable::anyType}, [](QList<Variant> &args) { return args[0]; });
    m_methods.add(QStringLiteral("Fill"), {varInteger},
                  [](QList<Variant> &args) { return Variant(QByteArray(args[0].toInt64(), 'f')); });
    m_methods.add(QStringLiteral("Rewrite"), {varOleStr, varDate}, [](QList<Variant> &args) {
        args[0] = args[0].toString() + QStringLiteral(" ação");
        args[1] = TDateTime(args[1].toDateTime().Val + 1.5);
        return Variant(int(args[0].toString().size()));
    });
    m_methods.add(QStringLiteral("Fail"), {varOleStr},
                  [](QList<Variant> &args) -> Variant { throw Exception(args[0].toString()); });
    m_methods.add(QStringLiteral("Count"), {}, [this](QList<Variant> &) { return Variant(++m_calls); });
    m_methods.add(QStringLiteral("DatabaseName"), {},
                  [this](QList<Variant> &) { return Variant(m_database.connectionName()); });
    m_methods.add(QStringLiteral("Meet"), {varInteger}, [&rendezvous](QList<Variant> &args) {
        return Variant(rendezvous.meet(int(args[0].toInt64()), 5000));
    });
    m_methods.add(QStringLiteral("Sleep"), {varInteger}, [](QList<Variant> &args) {
        QThread::msleep(args[0].toInt64());
        return Variant(true);
    });
}

Variant TestRemoteObject::Invoke(const QString &method, QList<Variant> &args)
{
    return m_methods.invoke(method, args);
}
