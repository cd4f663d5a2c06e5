#pragma once

#include "common/streams/abstractxmlstream.h"

#include <QByteArray>
#include <QPointer>

class QIODevice;
class XmlReader;

// A stream that writes frames to one device and splits them out of another
// (possibly the same one). Besides ordinary messages it speaks four control
// messages, framed like any other and never delivered or logged:
//
//   <quotaExceeded/>              the sender's credit is used up
//   <replenishQuota quota="N"/>   the receiver may send N more
//   <close reason="R"/>           the sender is closing; R is optional
//   <ack/>                        answer to <close/>
class QIODeviceXmlStream : public AbstractXmlStream
{
    Q_OBJECT

public:
    explicit QIODeviceXmlStream(const QString &name, QObject *parent = nullptr);
    ~QIODeviceXmlStream() override;

    bool isOpen() const override;

    void setDevices(QIODevice *input, QIODevice *output);
    void connectSignals();
    void disconnectSignals();

    // Blocks for at most msecs (-1: no limit) until a whole message has been
    // read and delivered.
    bool waitForMessages(int msecs);

    // Bytes the caller has already read from the input device.
    void putBytes(const QByteArray &bytes);

    QIODevice *inputStream() const;
    QIODevice *outputStream() const;

signals:
    void initialData(QByteArray data);

public slots:
    bool sync() override;
    void close() override;
    void replenishQuota(int quota) override;
    void replenishQuota() { replenishQuota(0); }

protected:
    void sendMessageImpl(const QString &message) override;
    // Drops every byte read and not yet taken out as a message: for a
    // stream that starts over on a new connection.
    void discardInput();
    // Sends the close message and waits for the peer's acknowledgement.
    virtual void sendCloseReason();

protected slots:
    void streamReadyRead();
    void streamMessageReceived(const QString &message) override;

private slots:
    void askForMoreQuota();

private:
    void closeDevices();
    bool waitForAck();

    XmlReader *m_reader;
    // Not owned; guarded so that a device destroyed first is simply gone.
    QPointer<QIODevice> m_input;
    QPointer<QIODevice> m_output;
    bool m_closing = false;
    bool m_messagesArrived = false;
    int m_waitDepth = 0;
};
