#include "testing/loopbacksshd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int KeygenWaitMs = 30000;
constexpr int ListenWaitMs = 30000;
constexpr int StopWaitMs = 10000;
constexpr int StartAttempts = 5;
constexpr int LogLimit = 16 * 1024;

QString findServer()
{
    return QStandardPaths::findExecutable(
        QStringLiteral("sshd"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"), QStringLiteral("/sbin")});
}

bool writeText(const QString &path, const QByteArray &text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

LoopbackSshd::LoopbackSshd() = default;

LoopbackSshd::~LoopbackSshd()
{
    stop();
}

QString LoopbackSshd::missingPrograms()
{
    QStringList missing;
    if (findServer().isEmpty())
        missing << QStringLiteral("sshd (Debian package openssh-server)");
    for (const char *client : {"ssh", "ssh-keygen"}) {
        if (QStandardPaths::findExecutable(QLatin1String(client)).isEmpty())
            missing << QStringLiteral("%1 (Debian package openssh-client)").arg(QLatin1String(client));
    }
    return missing.isEmpty() ? QString() : missing.join(QLatin1String(", "));
}

QString LoopbackSshd::bannerText()
{
    return QStringLiteral("Loopback test host: authorised tests only.");
}

QString LoopbackSshd::hop() const
{
    return host() + QLatin1Char(':') + QString::number(m_port);
}

QString LoopbackSshd::user() const
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
}

QString LoopbackSshd::clientConfigFile() const
{
    return m_dir.filePath(QStringLiteral("ssh_config"));
}

QString LoopbackSshd::userKeyFile() const
{
    return m_dir.filePath(QStringLiteral("user_key"));
}

QStringList LoopbackSshd::sshArguments() const
{
    return {QStringLiteral("-F"), clientConfigFile()};
}

quint16 LoopbackSshd::freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool LoopbackSshd::makeKey(const QString &name, QString *error)
{
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    QFile::remove(path + QLatin1String(".pub"));
    QProcess keygen;
    keygen.setProcessChannelMode(QProcess::MergedChannels);
    keygen.start(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-C"),
                  QStringLiteral("strix-loopback-test"), QStringLiteral("-f"), path});
    if (!keygen.waitForFinished(KeygenWaitMs) || keygen.exitStatus() != QProcess::NormalExit
        || keygen.exitCode() != 0) {
        *error = QStringLiteral("ssh-keygen failed: %1")
                     .arg(QString::fromLocal8Bit(keygen.readAll()));
        return false;
    }
    return true;
}

// Keys and the files that name no port; done once.
bool LoopbackSshd::writeFiles(QString *error)
{
    if (m_filesWritten)
        return true;
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary directory");
        return false;
    }
    if (!makeKey(QStringLiteral("host_key"), error) || !makeKey(QStringLiteral("user_key"), error))
        return false;
    QFile userPub(userKeyFile() + QLatin1String(".pub"));
    if (!userPub.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the user key");
        return false;
    }
    if (!writeText(m_dir.filePath(QStringLiteral("authorized_keys")), userPub.readAll(), error))
        return false;
    if (!writeText(m_dir.filePath(QStringLiteral("banner")), bannerText().toUtf8() + '\n', error))
        return false;

    const QByteArray client =
        "Host *\n"
        "  User " + user().toLocal8Bit() + "\n"
        "  IdentityFile " + userKeyFile().toLocal8Bit() + "\n"
        "  IdentitiesOnly yes\n"
        "  UserKnownHostsFile " + m_dir.filePath(QStringLiteral("known_hosts")).toLocal8Bit() + "\n"
        "  GlobalKnownHostsFile /dev/null\n"
        "  StrictHostKeyChecking yes\n"
        "  CheckHostIP no\n"
        "  ConnectTimeout 30\n";
    if (!writeText(clientConfigFile(), client, error))
        return false;
    m_filesWritten = true;
    return true;
}

bool LoopbackSshd::start(QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    stop();
    const QString server = findServer();
    if (server.isEmpty()) {
        *error = QStringLiteral("sshd is not installed");
        return false;
    }
    // A server run by root separates its privileges into this directory.
    if (::geteuid() == 0 && !QFileInfo::exists(QStringLiteral("/run/sshd"))
        && ::mkdir("/run/sshd", 0755) != 0) {
        *error = QStringLiteral("cannot make /run/sshd");
        return false;
    }
    if (!writeFiles(error))
        return false;
    QFile hostPub(m_dir.filePath(QStringLiteral("host_key.pub")));
    if (!hostPub.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the host key");
        return false;
    }
    // "type base64", without the comment.
    const QList<QByteArray> hostKey = hostPub.readAll().trimmed().split(' ');
    if (hostKey.size() < 2) {
        *error = QStringLiteral("unreadable host key");
        return false;
    }

    // The free port may be taken before the server binds it: then another.
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        m_port = freePort();
        if (m_port == 0) {
            *error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        const QByteArray port = QByteArray::number(m_port);
        const QByteArray dir = m_dir.path().toLocal8Bit();
        if (!writeText(m_dir.filePath(QStringLiteral("known_hosts")),
                       "[127.0.0.1]:" + port + ' ' + hostKey.at(0) + ' ' + hostKey.at(1) + '\n',
                       error))
            return false;
        QByteArray config =
            "Port " + port + "\n"
            "ListenAddress 127.0.0.1\n"
            "HostKey " + dir + "/host_key\n"
            "AuthorizedKeysFile " + dir + "/authorized_keys\n"
            "PidFile none\n"
            "StrictModes no\n"
            "UsePAM no\n"
            "PubkeyAuthentication yes\n"
            "PasswordAuthentication no\n"
            "KbdInteractiveAuthentication no\n"
            "PermitRootLogin prohibit-password\n"
            "PrintMotd no\n"
            "PrintLastLog no\n"
            "X11Forwarding no\n"
            "UseDNS no\n"
            "MaxStartups 64\n"
            "Banner " + dir + "/banner\n"
            "LogLevel INFO\n";
        if (!writeText(m_dir.filePath(QStringLiteral("sshd_config")), config, error))
            return false;

        m_log.clear();
        m_server = std::make_unique<QProcess>();
        m_server->setStandardInputFile(QProcess::nullDevice());
        m_server->setStandardOutputFile(QProcess::nullDevice());
        m_server->setReadChannel(QProcess::StandardError);
        m_server->start(server, {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                                 m_dir.filePath(QStringLiteral("sshd_config"))});
        if (!m_server->waitForStarted(ListenWaitMs)) {
            *error = QStringLiteral("sshd did not start: %1").arg(m_server->errorString());
            m_server.reset();
            return false;
        }
        // It says when it listens; until then it may still give up.
        QElapsedTimer timer;
        timer.start();
        while (!m_log.contains("Server listening") && m_server->state() == QProcess::Running
               && timer.elapsed() < ListenWaitMs) {
            m_server->waitForReadyRead(int(ListenWaitMs - timer.elapsed()));
            takeLog();
        }
        if (m_log.contains("Server listening")) {
            QObject::connect(m_server.get(), &QProcess::readyReadStandardError, m_server.get(),
                             [this] { takeLog(); });
            return true;
        }
        *error = QStringLiteral("sshd did not listen: %1").arg(QString::fromLocal8Bit(m_log));
        stop();
    }
    return false;
}

void LoopbackSshd::takeLog()
{
    if (!m_server)
        return;
    m_log += m_server->readAllStandardError();
    if (m_log.size() > LogLimit)
        m_log.remove(0, m_log.size() - LogLimit);
}

bool LoopbackSshd::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

void LoopbackSshd::stop()
{
    if (!m_server)
        return;
    if (m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(StopWaitMs)) {
            m_server->kill();
            m_server->waitForFinished(StopWaitMs);
        }
    }
    takeLog();
    m_server.reset();
}
