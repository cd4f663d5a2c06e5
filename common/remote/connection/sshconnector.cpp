#include "common/remote/connection/sshconnector.h"

#include "common/portal/messagepipe.h"
#include "common/remote/connection/terminalsshprocess.h"
#include "common/remote/remoteportal.h"
#include "common/startup/branding.h"
#include "common/streams/qprocessxmlstream.h"
#include "common/utils/environment.h"
#include "gui-util/terminal.h"

#include <QRegularExpression>

namespace {

const QString kSuiteName = QString::fromLatin1(Branding::SuiteName);
const QString kDaemonName = QStringLiteral("kiv-remoted");
// Local variables under this prefix reach the daemon without it.
const QString kForwardPrefix = QStringLiteral("STRIX_REMOTED_");
const QString kNoTimeout = QStringLiteral("STRIX_NO_TIMEOUT");

constexpr int StartWaitMs = 30000;
constexpr int FinishWaitMs = 2500;
constexpr int KillWaitMs = 30000;

// A text in single quotes whatever it holds, as the shell reads it back.
QString singleQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

SshConnector::SshConnector(const RemoteParams::Ssh &params, RemotePortal *portal)
    : RemoteConnector(portal),
      m_params(params)
{
    // The terminal goes with the process that uses it.
    auto *term = new Terminal;
    term->openManager();
    m_process = new TerminalSshProcess(term, splitRoute(m_params.hostnames),
                                       m_params.privateKeyPath, m_params.sshArguments, this);
    term->setParent(m_process);
    connect(m_process, &QProcess::readyReadStandardError, this,
            &SshConnector::forwardStderrToTerminal);
    connect(m_process, &QProcess::errorOccurred, this, &SshConnector::onProcessError);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &SshConnector::onProcessFinished);
    initPipe();
}

SshConnector::~SshConnector()
{
    // The stream closes (or kills) a process that still runs; the process,
    // a Qt child, goes afterwards. Its end is no news any more.
    disconnect(m_process, nullptr, this, nullptr);
    m_stream.reset();
}

void SshConnector::install()
{
    RemotePortal::setSshConnectorFactory(
        [](const RemoteParams::Ssh &params, RemotePortal *portal) -> RemoteConnector * {
            return new SshConnector(params, portal);
        });
}

void SshConnector::setShouldProxyThroughLoginNode(bool proxy)
{
    m_proxyThroughLoginNode = proxy;
}

QStringList SshConnector::paramsAsList() const
{
    return m_params.asList();
}

QString SshConnector::hostInfo(HostFormat) const
{
    return m_params.hostnames;
}

Terminal *SshConnector::terminal() const
{
    return m_process->terminal();
}

QStringList SshConnector::splitRoute(const QString &route)
{
    static const QRegularExpression separator(QStringLiteral("( *, *| +)"));
    QStringList hops;
    for (const QString &piece : route.split(separator, Qt::SkipEmptyParts)) {
        const QString hop = piece.trimmed();
        if (!hop.isEmpty())
            hops.append(hop);
    }
    return hops;
}

QString SshConnector::getProcessExePath() const
{
    return QStringLiteral("%1/libexec/%2").arg(m_params.remoteInstallPath, kDaemonName);
}

QString SshConnector::remoteProgram() const
{
    const QString path = getProcessExePath();
    static const QRegularExpression home(QStringLiteral("\\A~[A-Za-z0-9_.-]*/"));
    const QRegularExpressionMatch match = home.match(path);
    if (!match.hasMatch())
        return TerminalSshProcess::quoteForShell(path);
    const int end = match.capturedEnd();
    return path.left(end) + TerminalSshProcess::quoteForShell(path.mid(end));
}

// The forwarded variables travel as one argument: "NAME=value" words joined
// by blanks, each value quoted as a shell word when it needs it, the whole
// in single quotes for the remote shell. The daemon reads the words back
// as a shell would, so a value keeps its blanks and quotes and is never run.
QStringList SshConnector::getProcessArguments() const
{
    QStringList entries;
    for (const QString &entry : Environment::current()) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString name = entry.left(equals);
        if (name.startsWith(kForwardPrefix))
            name.remove(0, kForwardPrefix.size());
        else if (name != kNoTimeout)
            continue;
        const QString value = entry.mid(equals + 1);
        QString word = name.isEmpty() ? QString() : TerminalSshProcess::quoteForShell(name);
        word += QLatin1Char('=');
        if (!value.isEmpty())
            word += TerminalSshProcess::quoteForShell(value);
        entries.append(word);
    }

    QStringList arguments;
    if (!m_params.userScript.isEmpty())
        arguments << QStringLiteral("-s") << TerminalSshProcess::quoteForShell(m_params.userScript);
    if (!entries.isEmpty())
        arguments << QStringLiteral("-e") << singleQuoted(entries.join(QLatin1Char(' ')));
    return arguments;
}

bool SshConnector::start(bool wait)
{
    // A new stream for every run; the old one lets go of the process first.
    m_stream.reset();
    m_stream = std::make_unique<QProcessXmlStream>(kSuiteName);
    if (Terminal *term = terminal())
        connect(m_stream.get(), &QIODeviceXmlStream::initialData, term, &Terminal::pushBytes);
    m_stream->open(m_process);
    pipe()->init(m_stream.get());

    m_process->start(remoteProgram(), getProcessArguments(), QIODevice::ReadWrite,
                     m_proxyThroughLoginNode);
    if (!wait)
        return false;
    return m_process->waitForStarted(StartWaitMs);
}

void SshConnector::finish()
{
    pipe()->closeStream();
    if (m_process->state() == QProcess::NotRunning)
        return;
    if (!m_process->waitForFinished(FinishWaitMs)) {
        m_process->kill();
        m_process->waitForFinished(KillWaitMs);
    }
}

void SshConnector::forwardStderrToTerminal()
{
    const QByteArray bytes = m_process->readAllStandardError();
    if (Terminal *term = terminal(); term && !bytes.isEmpty())
        term->pushBytes(bytes);
}

void SshConnector::onProcessError(QProcess::ProcessError error)
{
    QString text;
    switch (error) {
    case QProcess::FailedToStart:
        text = tr("Failed to start the remote connection process.");
        break;
    case QProcess::Crashed:
        text = tr("Remote connection process crashed.");
        break;
    case QProcess::Timedout:
        text = tr("Remote connection process timed out.");
        break;
    case QProcess::ReadError:
        text = tr("An error occurred reading from for the remote connection process.");
        break;
    case QProcess::WriteError:
        text = tr("An error occurred writing to the remote connection process.");
        break;
    case QProcess::UnknownError:
        text = tr("An unknown error occurred in the remote connection process.");
        break;
    default:
        text = tr("An unknown error occurred in the remote connection process: %1")
                   .arg(m_process->errorString());
        break;
    }
    if (RemotePortal *p = portal())
        p->queueConnectionFailedError(text, RemotePortal::PriorityProcessError);
}

void SshConnector::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    RemotePortal *p = portal();
    if (!p)
        return;
    if (exitStatus == QProcess::NormalExit && p->isShuttingDown())
        return;
    // The exit codes come first: ssh's and the remote shell's codes mean
    // the same whether or not the process is also said to have crashed.
    QString text;
    if (exitCode == 255)
        text = tr("Could not connect using SSH to %1.").arg(m_params.hostnames);
    else if (exitCode == 127)
        text = tr("An installation of %1 was not found in %2.")
                   .arg(kSuiteName, m_params.remoteInstallPath);
    else if (exitStatus == QProcess::CrashExit)
        text = tr("SSH client crashed.");
    else if (exitCode == 0)
        text = tr("The remote connection process exited unexpectedly.");
    else
        text = tr("The remote connection process exited unexpectedly with exit code %1.")
                   .arg(exitCode);
    p->queueConnectionFailedError(text, RemotePortal::PriorityProcessExit);
}
