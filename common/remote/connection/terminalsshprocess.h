#pragma once

#include "gui-util/terminalprocess.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class Terminal;

// The local ssh client that carries a remote connection, run through the
// installed remote-exec script with a pseudo-terminal as its controlling
// terminal: prompts and messages of the route go to the terminal, while
// standard input and output stay free for the message stream.
//
// A route of several hops becomes either nested ssh commands, each run on
// the previous host with that host's keys, or (when proxying through the
// login node) one ssh connection to the last hops whose first hop is reached
// through a ProxyCommand, so the local key serves every host.
class TerminalSshProcess : public TerminalProcess
{
    Q_OBJECT

public:
    using Hop = QPair<QString, quint16>; // host, port (0: none named)

    TerminalSshProcess(Terminal *terminal, const QStringList &hops, const QString &privateKeyFile,
                       const QStringList &extraSshArguments, QObject *parent = nullptr);
    ~TerminalSshProcess() override;

    Hop splitHostAndPort(const QString &hop) const;

    // Refuses a hop that is not "[user@]host[:port]": hop texts reach the
    // ssh command line and, through ProxyCommand or a nested ssh, a shell, so
    // a name must never read as an option or carry shell syntax. Returns an
    // empty text for a good hop, else why it is refused.
    static QString checkHop(const QString &hop);

    // One word as a POSIX shell reads it back literally: unchanged when it
    // holds only characters no shell treats specially, else single-quoted.
    static QString quoteForShell(const QString &word);

    // Starts the script with the ssh arguments, then the remote program and
    // its arguments, written as the shell of the last host is to read them.
    // Every nested ssh before that host hands the words to one more shell,
    // so they are quoted once more for each. A refused hop starts nothing:
    // the reason goes to the terminal and errorOccurred(FailedToStart) is
    // emitted.
    void start(const QString &program, const QStringList &arguments, OpenMode mode, bool proxy);
    void probe();
    QStringList getSshArguments(bool proxy) const;
    QStringList arguments() const;

    // What the local client offers, learnt by the first probe of the run.
    static bool localSshProbed;
    static bool localSshSupportsWArgument;
    static bool localSshSupportsProxyCommand;
    static bool useNetcatForMultiHop;

public slots:
    // Asks ssh to end, and kills it if it is still there a second later.
    void stop();

private:
    // Whether the first hop is reached through a ProxyCommand.
    bool usesProxyCommand(bool proxy) const;

    QVector<Hop> m_hops;
    QStringList m_hopTexts;
    QString m_privateKeyFile;
    QStringList m_arguments;
    QStringList m_extraSshArguments;
};
