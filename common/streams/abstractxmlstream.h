#pragma once

#include "common/streams/xmlstream.h"

#include <QList>

// Base of every concrete stream: flow control by quota with a queue of
// held-back messages, first-message bookkeeping and the transport hooks.
//
// The quota is the send credit granted by the peer, counted in UTF-16 code
// units of ordinary message text. It may go negative by up to one message;
// INT_MAX means unlimited for quota-limited sends.
class AbstractXmlStream : public XmlStream
{
    Q_OBJECT

public:
    explicit AbstractXmlStream(const QString &name, QObject *parent = nullptr);
    ~AbstractXmlStream() override;

    bool hasQueuedMessages() const override;
    void setQuota(int quota) override;
    void setQuantum(int quantum) override;

    int quota() const;
    int quantum() const;

public slots:
    void sendMessage(const QString &message, bool flush) override;
    void sendMessage(const QString &message) { sendMessage(message, true); }
    void sendMessage(const QString &message, bool flush, const QString &logText) override;
    bool sync() override;
    void flush() override;
    void sendQuotaLimitedMessage(const QString &message, bool limited) override;
    void sendAllQueuedMessages() override;

protected:
    // Writes one message to the transport: no logging, flushing or quota.
    virtual void sendMessageImpl(const QString &message) = 0;
    // Transports that can send small writes at once switch that here.
    virtual void setNoDelay(bool noDelay);
    // Transports that can gather writes hold them back while corked.
    virtual void setCork(bool cork);

protected slots:
    void streamDisconnected();
    void streamConnected();
    virtual void streamMessageReceived(const QString &message);

private:
    void wantNoDelay(bool noDelay);
    void sendQueued(bool limited);

    QList<QString> m_queue;
    int m_quantum = 0;
    int m_quota = 0;
    bool m_awaitingFirstMessage = true;
    bool m_noDelay = true;
};
