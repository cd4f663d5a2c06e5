#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class TcpClientXmlStream;

// Connects one TCP client stream to the first of several candidate hosts
// (names or addresses, one port) that produces a first message. Each
// candidate gets a fixed time; when every one has failed, failed() is
// emitted and getError() tells which failed and why. Meant for one start().
class SimpleTcpHostConnector : public QObject
{
    Q_OBJECT

public:
    // How long one candidate may take to produce its first message.
    static constexpr int AttemptTimeout = 4000;

    explicit SimpleTcpHostConnector(QObject *parent = nullptr);
    ~SimpleTcpHostConnector() override;

    // The stream is not owned; it must outlive the connector's attempts.
    void start(TcpClientXmlStream *stream, const QStringList &hosts, unsigned short port);

    // A heading and one line per failed candidate: "<host> (<reason>)".
    QString getError() const;

    static bool isDebugMode();

signals:
    void connected();
    void failed();

private slots:
    void tryNextHost();
    void firstMessageReceived();
    void disconnectedEarly();

private:
    TcpClientXmlStream *m_stream = nullptr;
    QStringList m_hosts;
    unsigned short m_port = 0;
    int m_index = -1;
    QTimer *m_timer;
    QString m_failureLog;
    QString m_lastCloseReason;
    bool m_switching = false;
    bool m_connected = false;
};
