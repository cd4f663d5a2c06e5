#pragma once

#include "common/launch/remoteparams.h"
#include "common/remote/remoteconnector.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QProcessXmlStream;
class RemotePortal;
class Terminal;
class TerminalSshProcess;

// Reaches the remote daemon through the local ssh client: the last host of
// the route runs <install dir>/libexec/kiv-remoted, whose standard input and
// output, carried back by ssh, are the message stream. Everything else the
// route prints (banners, prompts, ssh's own messages) goes to the
// pseudo-terminal, through which the user answers.
//
// The daemon's command line reaches a shell on the remote host (one on each
// host of a nested route), so every word of it is quoted for that shell:
// no installation directory, script path or forwarded value can run a
// command there, and each stays one word whatever it holds.
//
// Failures of the ssh process are queued on the portal, so that only the
// weightiest of one attempt is reported.
class SshConnector : public RemoteConnector
{
    Q_OBJECT

public:
    SshConnector(const RemoteParams::Ssh &params, RemotePortal *portal);
    ~SshConnector() override;

    // Makes every ssh RemotePortal reach its daemon through an SshConnector;
    // start-up calls it once.
    static void install();

    // Passed to the ssh process at the next start.
    void setShouldProxyThroughLoginNode(bool proxy) override;

    QStringList paramsAsList() const override;
    QString hostInfo(HostFormat format) const override;
    Terminal *terminal() const override;
    // With wait, true when ssh started within the bound; without, always
    // false, the outcome arriving through the process's signals.
    bool start(bool wait) override;
    void finish() override;

    // The hops of a route: split at commas and runs of blanks.
    static QStringList splitRoute(const QString &route);

    // The daemon's path on the remote host, as a path (not quoted).
    QString getProcessExePath() const;
    // The daemon's arguments as the remote shell is to read them:
    // "-s" and the remote script, then "-e" and the forwarded variables,
    // each part present only when not empty.
    QStringList getProcessArguments() const;
    // The daemon's path as the remote shell is to read it; a leading "~" or
    // "~user" stays open to the shell's home directory expansion.
    QString remoteProgram() const;

public slots:
    void forwardStderrToTerminal();
    void onProcessError(QProcess::ProcessError error);
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    RemoteParams::Ssh m_params;
    TerminalSshProcess *m_process = nullptr; // Qt child
    std::unique_ptr<QProcessXmlStream> m_stream;
    bool m_proxyThroughLoginNode = false;
};
