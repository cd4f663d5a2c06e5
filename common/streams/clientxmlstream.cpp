#include "clientxmlstream.h"

#include "common/streams/logger.h"
#include "common/streams/xmlstream.h"
#include "common/utils/singleton.h"
#include "common/utils/threadhandoff.h"

#include <QList>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace {

// The clients with remote logging on; a client may stand in it more than
// once. The lock only guards the list: nothing is sent while it is held. A
// standard mutex, which the thread sanitizer sees: any thread may log.
struct RemoteLogList
{
    std::mutex lock;
    QList<ClientXmlStream *> clients;
};

RemoteLogList &remoteLogList()
{
    static RemoteLogList list;
    return list;
}

// Set while this thread sends a record, so that whatever sending logs is not
// sent again (which would never end).
thread_local bool t_sendingRecord = false;

QString recordText(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QByteArray bytes = Singleton<Logger>::instance()->xmlLogBytes(type, context, text);
    return QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

void remoteLogHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (t_sendingRecord)
        return;
    t_sendingRecord = true;
    RemoteLogList &list = remoteLogList();
    QList<ClientXmlStream *> clients;
    {
        const std::lock_guard<std::mutex> lock(list.lock);
        clients = list.clients;
    }
    QString record;
    for (ClientXmlStream *client : qAsConst(clients)) {
        QPointer<XmlStream> stream;
        {
            const std::lock_guard<std::mutex> lock(list.lock);
            // A client destroyed meanwhile has left the list.
            if (!list.clients.contains(client) || !client->stream())
                continue;
            stream = client->stream();
            if (record.isNull())
                record = recordText(type, context, text);
            if (stream->thread() != QThread::currentThread()) {
                // Sockets may only be used on their own thread: hand the
                // record over to it. The stream is alive while the lock is
                // held, and the call is dropped if it dies before it runs.
                XmlStream *target = stream.data();
                ThreadHandOff::invokeMethod(
                    target,
                    [target, record]() {
                        if (target->isOpen()) {
                            target->sendMessage(record, true);
                            target->sync();
                        }
                    },
                    Qt::QueuedConnection);
                continue;
            }
        }
        if (!stream->isOpen())
            continue;
        stream->sendMessage(record, true);
        if (stream)
            stream->sync();
    }
    t_sendingRecord = false;
}

} // namespace

ClientXmlStream::ClientXmlStream(XmlStream *stream)
    : m_stream(stream)
{
}

ClientXmlStream::~ClientXmlStream()
{
    // Every place it holds in the list: a client switched on twice must not
    // be left there for the handler to reach after it is gone.
    m_remoteLogging = false;
    leaveRemoteLogList(true);
}

void ClientXmlStream::setClientType(const QString &type)
{
    m_clientType = type;
}

QString ClientXmlStream::clientType() const
{
    return m_clientType;
}

bool ClientXmlStream::remoteLogging() const
{
    return m_remoteLogging;
}

XmlStream *ClientXmlStream::stream() const
{
    return m_stream;
}

void ClientXmlStream::setRemoteLogging(bool on)
{
    m_remoteLogging = on;
    if (!on) {
        leaveRemoteLogList(false);
        return;
    }
    RemoteLogList &list = remoteLogList();
    const std::lock_guard<std::mutex> lock(list.lock);
    if (list.clients.isEmpty())
        Singleton<Logger>::instance()->addMsgHandler(remoteLogHandler);
    list.clients.append(this);
}

void ClientXmlStream::leaveRemoteLogList(bool everywhere)
{
    RemoteLogList &list = remoteLogList();
    const std::lock_guard<std::mutex> lock(list.lock);
    if (everywhere)
        list.clients.removeAll(this);
    else
        list.clients.removeOne(this);
    if (list.clients.isEmpty())
        Singleton<Logger>::instance()->removeMsgHandler(remoteLogHandler);
}
