#pragma once

#include "common/launch/remoteparams.h"
#include "common/launch/reverseconnectrequestready.h"

#include <QList>
#include <QObject>
#include <QString>

class QIODeviceXmlStream;
class QTimer;
class TcpXmlStreamServer;

// Lets a back end that cannot be reached connect back: listens with an
// authenticated TCP stream server on a free port and answers the back end's
// request file with a ready file beside it ("<request>.ready": this host's
// names and addresses, the port and the session cookie, readable by its
// owner only). The first peer that proves the cookie becomes the stream of
// a remote portal; the listener then admits no one else and removes the
// ready file. Removing the ready file from outside cancels the listening.
//
// The listener runs inside the GUI program, so failures are reported to
// the caller (an invalid result, errorString(), failed()) rather than
// ending the process.
class HostDaemon : public QObject
{
    Q_OBJECT

public:
    // Used when the port list yields no usable port.
    static constexpr int DefaultFirstPort = 4201;
    static constexpr int DefaultLastPort = 4240;
    // How often the ready file is checked while listening.
    static constexpr int CheckInterval = 2000;

    explicit HostDaemon(QObject *parent = nullptr);
    ~HostDaemon() override;

    // Listens on the first free port of `ports` ("4100-4200,4300": items
    // up to the first bad one) and writes the ready file. The parameters
    // announced, or invalid ones (port 0) when no port could be used or the
    // ready file could not be written; errorString() then says why.
    RemoteParams::Tcp listenTCP(const QString &requestFile, const QString &ports);
    static ReverseConnectRequestReady buildRequestReady(const QString &cookie, unsigned short port);
    // False (with a warning) when the ready file cannot be written.
    bool writeRequestReady(const QString &requestFile, ReverseConnectRequestReady &ready);
    void disconnectServer();
    void deleteConnectRequestReadyFile();

    QString errorString() const { return m_error; }
    // The ports listenTCP tries, in ascending order; 0 stands for itself
    // (never accepted), numbers beyond 65535 are left out.
    static QList<int> portsToTry(const QString &ports);

signals:
    void streamReady(QIODeviceXmlStream *stream);
    // Listening ended without a peer: the ready file went away.
    void failed(const QString &message);

private slots:
    void batchNodeConnected();
    void checkForRequestReadyFile();

private:
    RemoteParams::Tcp fail(const QString &message);

    TcpXmlStreamServer *m_server = nullptr;
    QString m_readyFilePath;
    QTimer *m_checkTimer;
    ReverseConnectRequestReady m_ready;
    QString m_error;
};
