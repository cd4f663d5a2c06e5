#include "logger.h"

#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/zorvaneglobals.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QMultiMap>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace {

// Text of a debug record: markup characters become references, line breaks
// become character references so that the record stays on one line, and
// other control characters, which XML cannot carry, become '?'.
QString escapeRecordText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += c; break;
        default: out += c.unicode() < 0x20 ? QChar(QLatin1Char('?')) : c; break;
        }
    }
    return out;
}

bool needsEscaping(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '&' || u == '<' || u == '>' || (u < 0x20 && u != '\t'))
            return true;
    }
    return false;
}

QString recordText(const QString &text)
{
    return needsEscaping(text) ? escapeRecordText(text) : text;
}

QByteArray escapeAttribute(const QByteArray &value)
{
    QByteArray out;
    for (const char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// "14:03:07.5" for 5 ms past the second: the milliseconds are written as a
// plain number, as the record format has always had them.
QByteArray timeOfDay()
{
    timespec now = {};
    sc_clock_gettime(CLOCK_REALTIME, &now);
    tm local = {};
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    char buffer[32];
    const size_t n = strftime(buffer, sizeof buffer, "%H:%M:%S.", &local);
    QByteArray result(buffer, int(n));
    result += QByteArray::number(qint64(now.tv_nsec / 1000000));
    return result;
}

bool startsAndContains(const QString &text, const char *prefix, const char *word)
{
    return text.startsWith(QLatin1String(prefix)) && text.contains(QLatin1String(word));
}

} // namespace

void Logger::log(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Handlers run without the lock, so that one of them may log, or add and
    // remove handlers, without deadlocking.
    const QVector<MsgHandler> list = handlers();
    for (MsgHandler handler : list)
        handler(type, context, text);
}

QVector<Logger::MsgHandler> Logger::handlers() const
{
    QMutexLocker lock(&m_handlersLock);
    return m_handlers;
}

const char *Logger::typeToString(int type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    case QtInfoMsg: return "info";
    default: return "unknown";
    }
}

void Logger::addMsgHandler(MsgHandler handler)
{
    QMutexLocker lock(&m_handlersLock);
    m_handlers.append(handler);
}

void Logger::removeMsgHandler(MsgHandler handler)
{
    QMutexLocker lock(&m_handlersLock);
    m_handlers.removeAll(handler);
}

void Logger::installQtMessageHandler()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
        const QByteArray exe(path, int(n));
        const QByteArray name = exe.mid(exe.lastIndexOf('/') + 1).left(64);
        if (!name.isEmpty())
            m_programName = name;
    }
    m_pid = int(sc_getpid());
    qInstallMessageHandler(&Logger::qtMsgHandler);
}

void Logger::qtMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.toLatin1().contains("QIconvCodec::"))
        return;

    const QByteArray local = text.toLocal8Bit();
    fwrite(local.constData(), 1, size_t(local.size()), stderr);
    fputc('\n', stderr);
    fflush(stderr);

    Singleton<Logger>::instance()->log(type, context, text);

    // Only Qt's own connection and locking complaints are fatal, not any
    // message that happens to quote the words.
    if (startsAndContains(text, "QObject::", "No such signal")
        || startsAndContains(text, "QObject::", "No such slot")
        || startsAndContains(text, "QObject::", "Deadlock detected")) {
        abort();
    }
    if (type == QtFatalMsg) {
        if (text.startsWith(QLatin1String("ASSERT")))
            abort();
        exit(1);
    }
}

void Logger::installLogMsgHandler(const QString &fileName)
{
    if (fileName.isEmpty()) {
        qWarning("Log file name is empty");
        return;
    }
    bool opened;
    QString error;
    {
        QMutexLocker lock(&m_logFileLock);
        if (m_logFile.isOpen())
            m_logFile.close();
        m_logFile.setFileName(fileName);
        opened = m_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        error = m_logFile.errorString();
    }
    if (opened) {
        addMsgHandler(&Logger::logMsgHandler);
    } else {
        qCritical("%s: %s", qPrintable(fileName), qPrintable(error));
    }
}

void Logger::writeLogFile(const QString &text)
{
    QByteArray line = text.toLatin1();
    line += '\n';
    QMutexLocker lock(&m_logFileLock);
    if (!m_logFile.isOpen())
        return;
    m_logFile.write(line);
    m_logFile.flush();
}

void Logger::logMsgHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    Singleton<Logger>::instance()->writeLogFile(text);
}

QByteArray Logger::recordHead(QtMsgType type) const
{
    QByteArray head("<debug time=\"");
    head += timeOfDay();
    if (!m_programName.isNull()) {
        head += "\" source=\"";
        head += escapeAttribute(m_programName);
        head += "\" pid=\"";
        head += QByteArray::number(m_pid);
    }
    head += "\" type=\"";
    head += typeToString(type);
    head += "\">";
    return head;
}

void Logger::xmlLog(int fd, QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (fd == -1)
        return;
    QByteArray record = recordHead(type);
    record += recordText(text).toLocal8Bit();
    record += "</debug>";
    blocking_write(fd, record.constData(), size_t(record.size()));
}

QByteArray Logger::xmlLogBytes(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    QByteArray record = recordHead(type);
    record += recordText(text).toUtf8();
    record += "</debug>";
    return record;
}

long Logger::blocking_write(int fd, const char *data, size_t length)
{
    size_t written = 0;
    for (;;) {
        ssize_t n = ::write(fd, data + written, length - written);
        if (n == -1 && errno == EINTR)
            continue;
        bool wait = false;
        if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A single byte may still fit where the whole rest does not.
            do {
                n = ::write(fd, data + written, 1);
            } while (n == -1 && errno == EINTR);
            if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
                wait = true;
        }
        if (!wait) {
            if (n == -1) {
                perror("write");
                return -1;
            }
            written += size_t(n);
            if (written >= length)
                return long(written);
            if (n > 0)
                continue;
        }
        pollfd pfd = {fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&pfd, 1, -1);
        } while (ready == -1 && errno == EINTR);
        if (ready == -1) {
            perror("select");
            return long(written);
        }
    }
}

QString Logger::logFileName(const char *name, const QString &base, const QString &suffix)
{
    QString path;
    if (name) {
        // Read afresh at each call: a log name may be set just before a
        // program is started.
        static const char *const prefixes[] = {"KIV_", "LUM_", "ZORVANE_", "STRIX_"};
        for (const char *prefix : prefixes) {
            const QByteArray variable = QByteArray(prefix) + name;
            if (qEnvironmentVariableIsSet(variable.constData())) {
                path = suiteenv::convertPath(qgetenv(variable.constData()));
                break;
            }
        }
    }
    if (path.isNull()) {
        QString logsDir = suiteEnvPath("LOGS");
        if (logsDir.isNull()) {
            const QString install = Singleton<ZorvaneGlobals>::instance()->installPath();
            if (!install.isEmpty())
                logsDir = install + QLatin1String("/logs-l33t");
        }
        if (logsDir.isEmpty() || !QFileInfo(logsDir).isDir())
            return QString();
        path = QDir(logsDir).filePath(base);
    }
    if (path.endsWith(QLatin1String(".log")))
        path.chop(4);
    return path + suffix + QLatin1String(".log");
}

void registerQVariantMultiMap()
{
    static const bool registered = [] {
        qRegisterMetaType<QVariantMultiMap>("QVariantMultiMap");
        qRegisterMetaTypeStreamOperators<QVariantMultiMap>("QVariantMultiMap");
        return true;
    }();
    Q_UNUSED(registered);
}
