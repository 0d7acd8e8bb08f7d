/*
 * Runs an AppServer inside the test process and counts its database connections. The factory
 * numbers them from 1 as it opens them, while CountedDatabase raises the open count when built and
 * lowers it when destroyed.
 */
#include "TestServer.h"

namespace {
// Counts the connections open, as a real database would hold them.
class CountedDatabase : public TestDatabase
{
public:
    CountedDatabase(int number, std::atomic<int> &open) : TestDatabase(number), m_open(open) { ++m_open; }
    ~CountedDatabase() override { --m_open; }

private:
    std::atomic<int> &m_open;
};
} // namespace

AppServerSettings TestServer::settings(quint32 maxMessageSize)
{
    AppServerSettings settings;
    settings.maxMessageSize = maxMessageSize;
    settings.maxResultSize = maxMessageSize;
    settings.workers = 4;
    settings.shutdownGraceMs = 2000;
    return settings;
}

TestServer::TestServer(quint32 maxMessageSize) : TestServer(settings(maxMessageSize)) {}

TestServer::TestServer(AppServerSettings settings)
    : m_server(std::move(settings),
               [this]() -> std::unique_ptr<DatabaseConnection> {
                   return std::make_unique<CountedDatabase>(++m_opened, m_open);
               },
               LogLevel::Warning)
{
    // Registered before start, so the server knows the object from its first call on; all its
    // instances share one rendezvous and can meet there.
    m_server.registerObject(QString::fromUtf8(TestRemoteObject::name),
                            [this] { return std::make_unique<TestRemoteObject>(m_rendezvous); });
    m_server.start();
}
