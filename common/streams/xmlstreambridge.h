#pragma once

#include "common/streams/xmlstream.h"

#include <QPointer>

// A stream that stands in front of another one: sending goes to the stream
// behind it, and every signal of that stream is re-emitted as its own. Its
// own traffic log stays unused; the stream behind it logs.
//
// Abstract: a subclass supplies isOpen(), sendAllQueuedMessages() and
// replenishQuota().
class XmlStreamBridge : public XmlStream
{
    Q_OBJECT

public:
    XmlStreamBridge(const QString &name, XmlStream *stream, QObject *parent = nullptr);
    explicit XmlStreamBridge(const QString &name, QObject *parent = nullptr);
    ~XmlStreamBridge() override;

    // Meant to be called once; a stream set earlier keeps its links.
    void setStream(XmlStream *stream);
    XmlStream *stream() const;

    // The bridge's own reason when one is recorded, else that of the stream
    // behind it.
    QString closeReason() const;

public slots:
    void sendMessage(const QString &message, bool flush) override;
    void sendMessage(const QString &message) { sendMessage(message, true); }
    void sendMessage(const QString &message, bool flush, const QString &logText) override;
    bool sync() override;
    void flush() override;
    void setQuota(int quota) override;
    void setQuantum(int quantum) override;
    void sendQuotaLimitedMessage(const QString &message, bool limited) override;
    void close() override;

private:
    // Not owned; a bridge whose stream has gone does nothing.
    QPointer<XmlStream> m_stream;
};
