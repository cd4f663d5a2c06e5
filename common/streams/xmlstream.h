#pragma once

#include "common/streams/xmllog.h"

#include <QObject>
#include <QString>

// The interface every message stream offers: whole XML messages in and out,
// flow control by quota and a close reason. Every stream is also the traffic
// log of its own messages.
class XmlStream : public QObject, public XmlLog
{
    Q_OBJECT

public:
    // A close that is not to be treated as a failure.
    static const QString CloseReasonIgnore;

    explicit XmlStream(const QString &name, QObject *parent = nullptr);
    ~XmlStream() override;

    virtual bool hasQueuedMessages() const;

    void setCloseReason(const QString &reason);
    QString closeReason() const;

    // While quiesced, ordinary incoming messages are dropped unread.
    void setQuiesced(bool quiesced);
    bool isQuieseced() const;

signals:
    void firstMessageReceived();
    void receiveMessage(QString message);
    void sentAllQueuedMessages();
    void quotaExceeded();
    void quotaReplenished();
    void quotaNeedsReplenishing();
    void connected();
    void disconnected();
    void disconnectedEarly();
    void error(int code);

public slots:
    virtual bool sync() = 0;
    virtual void flush() = 0;
    virtual void sendMessage(const QString &message, bool flush) = 0;
    void sendMessage(const QString &message) { sendMessage(message, true); }
    // Sends `message` but writes `logText` to the traffic log in its place:
    // for messages whose secrets the log cannot see, such as encoded ones.
    virtual void sendMessage(const QString &message, bool flush, const QString &logText) = 0;
    virtual void setQuota(int quota) = 0;
    virtual void setQuantum(int quantum) = 0;
    virtual void sendQuotaLimitedMessage(const QString &message, bool limited) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void sendAllQueuedMessages() = 0;
    // Grants the peer more send credit; 0 grants the quantum.
    virtual void replenishQuota(int quota) = 0;
    void replenishQuota() { replenishQuota(0); }

private:
    QString m_closeReason;
    bool m_quiesced = false;
};
