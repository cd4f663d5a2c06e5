#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real OpenSSH server on 127.0.0.1 for tests of remote connections, run
// as the current user from a temporary directory: its own host key, a user
// key that it accepts, and a client configuration for `ssh -F` whose known
// hosts file already holds the host key, so host checking stays on and no
// question is asked. Nothing outside the temporary directory is read or
// changed, except that a root run needs the privilege separation directory
// sshd insists on, which is made when missing.
//
// Routes through the server name the hop hop(); a nested route repeats it,
// the inner ssh reading the same configuration through sshArguments().
class LoopbackSshd
{
public:
    LoopbackSshd();
    ~LoopbackSshd();

    LoopbackSshd(const LoopbackSshd &) = delete;
    LoopbackSshd &operator=(const LoopbackSshd &) = delete;

    // Null when the programs are there; else which one is missing, for a
    // test to skip on.
    static QString missingPrograms();

    // Starts the server on a free port and waits until it listens. False
    // with the reason in `error` when it cannot.
    bool start(QString *error);
    void stop();
    bool isRunning() const;

    // Printed by the server to every client before it logs in.
    static QString bannerText();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", a hop as the connection settings name it.
    QString hop() const;
    // The user the client logs in as: the one running the test.
    QString user() const;
    QString directory() const { return m_dir.path(); }
    QString clientConfigFile() const;
    QString userKeyFile() const;
    // "-F" and the client configuration.
    QStringList sshArguments() const;
    // What the server wrote to its error output lately (bounded), to explain
    // a failure.
    QByteArray serverLog() const { return m_log; }

    // A port on 127.0.0.1 that nothing listened on a moment ago.
    static quint16 freePort();

private:
    bool writeFiles(QString *error);
    bool makeKey(const QString &name, QString *error);
    void takeLog();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    quint16 m_port = 0;
    QByteArray m_log;
    bool m_filesWritten = false;
};
