#include "simpletcphostconnector.h"

#include "common/streams/tcpclientxmlstream.h"
#include "common/utils/suiteenv.h"

#include <QTimer>

SimpleTcpHostConnector::SimpleTcpHostConnector(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(AttemptTimeout);
    connect(m_timer, &QTimer::timeout, this, &SimpleTcpHostConnector::tryNextHost);
}

SimpleTcpHostConnector::~SimpleTcpHostConnector() = default;

void SimpleTcpHostConnector::start(TcpClientXmlStream *stream, const QStringList &hosts,
                                   unsigned short port)
{
    m_stream = stream;
    m_hosts = hosts;
    m_port = port;
    connect(stream, &XmlStream::firstMessageReceived, this,
            &SimpleTcpHostConnector::firstMessageReceived);
    connect(stream, &XmlStream::disconnectedEarly, this,
            &SimpleTcpHostConnector::disconnectedEarly);
    tryNextHost();
}

QString SimpleTcpHostConnector::getError() const
{
    return tr("The following hosts and addresses failed ...\n\n%1").arg(m_failureLog);
}

bool SimpleTcpHostConnector::isDebugMode()
{
    return suiteEnvFlag("SIMPLE_TCP_HOST_CONNECTOR_DEBUG");
}

void SimpleTcpHostConnector::tryNextHost()
{
    // Once connected or failed, late reports change nothing: each outcome
    // is emitted once.
    if (m_connected || m_index >= m_hosts.size())
        return;
    if (m_index >= 0) {
        const QString reason =
            m_lastCloseReason.isEmpty() ? QStringLiteral("timeout") : m_lastCloseReason;
        m_lastCloseReason.clear();
        m_failureLog += QStringLiteral(" (%1)\n").arg(reason);
        if (isDebugMode())
            qDebug("%s", getError().toLocal8Bit().constData());
    }
    ++m_index;
    if (m_index >= m_hosts.size()) {
        m_timer->stop();
        emit failed();
        return;
    }
    m_timer->start();
    const QString &host = m_hosts.at(m_index);
    m_failureLog += host;
    // Dropping a connection that was up reports its loss at once; that loss
    // belongs to the attempt just given up, not to the new one.
    m_switching = true;
    m_stream->abort();
    m_switching = false;
    m_stream->connectToHost(host, m_port);
}

void SimpleTcpHostConnector::firstMessageReceived()
{
    if (m_switching || m_connected || m_index < 0 || m_index >= m_hosts.size())
        return;
    m_connected = true;
    if (isDebugMode())
        qDebug("Connection succeeded: %s", m_hosts.at(m_index).toLocal8Bit().constData());
    m_failureLog.clear();
    m_timer->stop();
    emit connected();
}

void SimpleTcpHostConnector::disconnectedEarly()
{
    if (m_switching || m_connected || m_index < 0 || m_index >= m_hosts.size())
        return;
    m_lastCloseReason = m_stream->closeReason();
    tryNextHost();
}
