#include "AppServer.h"

#include "AppServerError.h"
#include "ConnectionListener.h"

#include <QThread>

#include <future>

class AppServer::ListenerThread : public QThread
{
public:
    ListenerThread(const AppServerSettings &settings, const SessionConfig &config)
        : m_settings(settings), m_config(config)
    {
    }

    quint16 waitUntilListening() { return m_listening.get_future().get(); }

protected:
    void run() override
    {
        ConnectionListener listener(m_config);
        if (!listener.listen(m_settings.address, m_settings.port)) {
            m_listening.set_exception(std::make_exception_ptr(
                EAppServerError(QStringLiteral("Não foi possível escutar em %1:%2: %3.")
                                    .arg(m_settings.address.toString())
                                    .arg(m_settings.port)
                                    .arg(listener.errorString()))));
            return;
        }
        m_listening.set_value(listener.serverPort());
        exec();
    }

private:
    const AppServerSettings &m_settings;
    const SessionConfig &m_config;
    std::promise<quint16> m_listening;
};

AppServer::AppServer(AppServerSettings settings, DatabaseOpener openDatabase)
    : m_settings(std::move(settings)), m_config{&m_registry, std::move(openDatabase), m_settings.maxMessageSize}
{
}

AppServer::~AppServer()
{
    stop();
}

void AppServer::registerObject(const QString &name, RemoteObjectFactory factory)
{
    m_registry.add(name, std::move(factory));
}

void AppServer::start()
{
    stop();
    m_listener = std::make_unique<ListenerThread>(m_settings, m_config);
    m_listener->start();
    try {
        m_port = m_listener->waitUntilListening();
    } catch (...) {
        m_listener->wait();
        m_listener.reset();
        throw;
    }
}

void AppServer::stop()
{
    if (!m_listener)
        return;
    m_listener->quit();
    m_listener->wait();
    m_listener.reset();
    m_port = 0;
}
