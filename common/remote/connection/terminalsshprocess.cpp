#include "common/remote/connection/terminalsshprocess.h"

#include "common/utils/singleton.h"
#include "common/utils/stringutils.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "gui-util/terminal.h"

#include <QRegularExpression>
#include <QTimer>

#include <memory>

bool TerminalSshProcess::localSshProbed = false;
bool TerminalSshProcess::localSshSupportsWArgument = false;
bool TerminalSshProcess::localSshSupportsProxyCommand = false;
bool TerminalSshProcess::useNetcatForMultiHop = false;

namespace {

constexpr int probeWaitMs = 30000;
constexpr int killAfterStopMs = 1000;
constexpr int destructorWaitMs = 30000;

} // namespace

TerminalSshProcess::TerminalSshProcess(Terminal *terminal, const QStringList &hops,
                                       const QString &privateKeyFile,
                                       const QStringList &extraSshArguments, QObject *parent)
    : TerminalProcess(terminal, parent),
      m_hopTexts(hops),
      m_privateKeyFile(privateKeyFile),
      m_extraSshArguments(extraSshArguments)
{
    m_hops.reserve(hops.size());
    for (const QString &hop : hops)
        m_hops.append(splitHostAndPort(hop));
}

TerminalSshProcess::~TerminalSshProcess()
{
    if (state() != NotRunning) {
        kill();
        waitForFinished(destructorWaitMs);
    }
}

// The port follows the last ":"; text that is not a 16-bit decimal number
// names no port, though the host is still cut there.
TerminalSshProcess::Hop TerminalSshProcess::splitHostAndPort(const QString &hop) const
{
    const int colon = hop.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {hop, 0};
    bool ok = false;
    const ushort port = hop.midRef(colon + 1).toUShort(&ok, 10);
    return {hop.left(colon), ok ? port : quint16(0)};
}

QString TerminalSshProcess::checkHop(const QString &hop)
{
    // Names as ssh and the resolver take them: letters, digits, ".", "_" and
    // "-", never "-" first, so nothing reads as an option or as shell syntax.
    static const QRegularExpression form(QStringLiteral(
        "\\A(?:([A-Za-z0-9_.][A-Za-z0-9_.-]*)@)?([A-Za-z0-9_.][A-Za-z0-9_.-]*)(?::([^:]*))?\\z"));
    if (hop.isEmpty())
        return tr("The host name is empty.");
    if (hop.startsWith(QLatin1Char('-')))
        return tr("The host \"%1\" begins with \"-\", so ssh would read it as an option.").arg(hop);
    const QRegularExpressionMatch match = form.match(hop);
    if (!match.hasMatch())
        return tr("The host \"%1\" is not of the form [user@]host[:port] (letters, digits, "
                  "\".\", \"_\" and \"-\", not beginning with \"-\").")
            .arg(hop);
    if (match.capturedStart(3) >= 0) {
        const QString portText = match.captured(3);
        static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,5}\\z"));
        const int port = digits.match(portText).hasMatch() ? portText.toInt() : 0;
        if (port < 1 || port > 65535)
            return tr("The port \"%1\" of host \"%2\" is not a number from 1 to 65535.")
                .arg(portText, match.captured(2));
    }
    return QString();
}

// Blocks while the client answers; it runs once per program run.
void TerminalSshProcess::probe()
{
    if (localSshProbed)
        return;
    localSshProbed = true;
    useNetcatForMultiHop = suiteEnvFlag("USE_NETCAT_FOR_MULTI_HOP_REMOTE");
    localSshSupportsProxyCommand = true;

    const auto help = std::make_unique<QProcess>();
    help->start(QStringLiteral("ssh"), {QStringLiteral("--help")}, ReadWrite);
    if (help->waitForStarted(probeWaitMs))
        help->waitForFinished(probeWaitMs);
    // Whatever arrived decides: nothing at all means no "-W", so proxying
    // then needs netcat.
    QByteArray text = help->readAllStandardOutput();
    text += help->readAllStandardError();
    localSshSupportsWArgument = text.contains("[-W ");
}

bool TerminalSshProcess::usesProxyCommand(bool proxy) const
{
    return m_hops.size() >= 2 && localSshSupportsProxyCommand && proxy
        && !suiteEnvFlag("NO_SSH_PROXYCOMMAND")
        && (useNetcatForMultiHop || localSshSupportsWArgument);
}

QString TerminalSshProcess::quoteForShell(const QString &word)
{
    // No shell gives these a meaning; "=" only after the first character,
    // where no shell expands a word that begins with it.
    static const QRegularExpression plain(
        QStringLiteral("\\A[A-Za-z0-9_@%+:,./-][A-Za-z0-9_@%+=:,./-]*\\z"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList TerminalSshProcess::getSshArguments(bool proxy) const
{
    const int n = m_hops.size();
    const bool useProxy = usesProxyCommand(proxy);

    QStringList keyArguments;
    if (!m_privateKeyFile.isEmpty())
        keyArguments << QStringLiteral("-i") << m_privateKeyFile;
    const QString foldedKey = StringUtils::escapeAndFoldCommandLineArguments(keyArguments, true);

    QStringList result = m_extraSshArguments;
    for (int i = 0; i < n; ++i) {
        const QString &host = m_hops.at(i).first;
        const quint16 port = m_hops.at(i).second;
        if (i == 0 && useProxy) {
            // "%h" and "%p" are left for ssh to fill with the next hop.
            QString hopText;
            if (port != 0)
                hopText = QStringLiteral("-p ") + QString::number(port);
            hopText += QLatin1Char(' ') + host;
            result << QStringLiteral("-o");
            if (useNetcatForMultiHop)
                result << QStringLiteral("ProxyCommand=ssh %1 -q %2 nc %3")
                              .arg(foldedKey, hopText,
                                   suiteEnvText("REMOTE_NETCAT_ARGS", "-q0 %h %p"));
            else
                result << QStringLiteral("ProxyCommand=ssh %1 -q -W %h:%p %2").arg(foldedKey, hopText);
            continue;
        }
        // Later hops are nested ssh commands, run with the keys of the host
        // before them; the local key goes only to the command named here.
        if (i > 0 && !(i == 1 && useProxy))
            result << QStringLiteral("ssh") << m_extraSshArguments;
        if (i == (useProxy ? 1 : 0))
            result << keyArguments;
        if (port != 0)
            result << QStringLiteral("-p") << QString::number(port);
        result << host;
    }
    return result;
}

void TerminalSshProcess::start(const QString &program, const QStringList &arguments,
                               OpenMode mode, bool proxy)
{
    probe();
    for (const QString &hop : qAsConst(m_hopTexts)) {
        const QString refusal = checkHop(hop);
        if (refusal.isEmpty())
            continue;
        if (Terminal *term = terminal())
            term->pushBytes(refusal.toLocal8Bit() + "\r\n");
        setErrorString(refusal);
        emit errorOccurred(FailedToStart);
        return;
    }

    QStringList list = getSshArguments(proxy);
    // Each host of the route runs a shell on the command, except a first
    // hop reached through a ProxyCommand, which only carries the connection.
    const int shells = m_hops.size() - (usesProxyCommand(proxy) ? 1 : 0);
    QStringList command = QStringList(program) + arguments;
    for (int i = 1; i < shells; ++i) {
        for (QString &word : command)
            word = quoteForShell(word);
    }
    list << command;
    const QString script =
        Singleton<ZorvaneGlobals>::instance()->resourcesPath() + QLatin1String("/scripts/remote-exec");
    m_arguments = QStringList(script) + list;
    startScript(script, list, mode);
}

QStringList TerminalSshProcess::arguments() const
{
    return m_arguments;
}

void TerminalSshProcess::stop()
{
    terminate();
    // Only the run that was asked to stop is killed, and never after this
    // object is gone (the timer's context).
    const qint64 pid = processId();
    QTimer::singleShot(killAfterStopMs, this, [this, pid] {
        if (state() != NotRunning && processId() == pid)
            kill();
    });
}
