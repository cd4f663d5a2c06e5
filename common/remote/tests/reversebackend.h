#pragma once

// Shared by the tests of reverse connections: the stand-in daemon started as
// a back end that connects back to the front end over TCP.

#include "common/launch/remoteparams.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

namespace reversebackend {

// Bounds for a daemon that does answer; reached only when something is
// broken, so that the test fails instead of hanging.
constexpr int AnswerBound = 20000;

inline int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any))
        return 0;
    return probe.serverPort();
}

inline RemoteParams::PreTcp request(const QStringList &hosts, const QString &ports,
                                    const QString &file)
{
    RemoteParams::PreTcp pre;
    pre.hostnames = hosts;
    pre.portRange = ports;
    pre.requestFilename = file;
    return pre;
}

// The test daemon (program `daemon`) started as a back end that connects
// back to `port` with the cookie held in a file of its own.
struct BackEnd
{
    QProcess process;
    QString record;

    bool start(const QString &daemon, const QTemporaryDir &dir, const QString &name, quint16 port,
               const QString &cookie)
    {
        const QString cookieFile = dir.filePath(name + QStringLiteral(".cookie"));
        record = dir.filePath(name + QStringLiteral(".record"));
        QFile file(cookieFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(cookie.toLatin1());
        file.close();
        process.setProgram(daemon);
        process.setArguments({QStringLiteral("--connect"),
                              QStringLiteral("127.0.0.1:%1").arg(port),
                              QStringLiteral("--cookie-file"), cookieFile,
                              QStringLiteral("--record"), record});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        return process.waitForStarted(AnswerBound);
    }

    // With the event loop running: the front end in this process may still
    // have to answer the back end.
    bool waitForEnd()
    {
        if (process.state() == QProcess::NotRunning)
            return true;
        QSignalSpy ended(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        return ended.wait(AnswerBound);
    }
};

// The command words the daemon recorded, one a line.
inline QStringList recorded(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace reversebackend
