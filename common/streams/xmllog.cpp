#include "xmllog.h"

#include "common/streams/logger.h"
#include "common/streams/timestamp.h"
#include "common/streams/xmllogsecrets_p.h"
#include "common/utils/simplexml.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QMutex>
#include <QVector>

#include <cstdio>

namespace {

// Descriptors of every open traffic log of the process, in order of opening.
// The lock is also held while a diagnostic record is written, so that a log
// is never closed (and its descriptor reused) under the writer.
QBasicMutex openLogsLock;

QVector<int> &openLogs()
{
    static auto *const fds = new QVector<int>; // used until the process ends
    return *fds;
}

void trafficMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QByteArray record = Singleton<Logger>::instance()->xmlLogBytes(type, context, text);
    record += '\n';
    QMutexLocker lock(&openLogsLock);
    for (const int fd : qAsConst(openLogs()))
        Logger::blocking_write(fd, record.constData(), record.size());
}

QString translate(const char *text)
{
    return QCoreApplication::translate("XmlLog", text);
}

} // namespace

XmlLog::XmlLog(const QString &suiteName)
    : m_suiteName(suiteName)
{
}

XmlLog::~XmlLog()
{
    closeCurrentLog();
}

void XmlLog::setLogging(const QString &fileName, HeaderPresence headerPresence,
                        const CompactSet<int> &ranks)
{
    closeCurrentLog();
    m_headerPresence = headerPresence;
    m_ranks = ranks;
    m_logging = true;
    m_file.setFileName(fileName);
    if (m_ranks.isEmpty())
        openLog();
}

void XmlLog::openLog()
{
    if (m_file.isOpen())
        return;
    const bool overwrite = suiteEnvFlag("OVERWRITE_LOG");
    const bool existed = m_file.exists();
    // Unbuffered: each line goes out in one write, whole, next to the
    // diagnostic records other threads write on the same descriptor.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered
        | (overwrite ? QIODevice::Truncate : QIODevice::Append);
    m_logging = m_file.open(mode);

    if (m_logging) {
        {
            QMutexLocker lock(&openLogsLock);
            if (openLogs().isEmpty())
                Singleton<Logger>::instance()->addMsgHandler(&trafficMsgHandler);
            openLogs().append(m_file.handle());
        }
        writeLine(QStringLiteral("<all_communications time=\"%1\" base=\"%2\">")
                      .arg(Timestamp::startUtc(), QString::fromLatin1(Timestamp::timestamp())),
                  -1);
    } else {
        qCritical("%s", qPrintable(translate("Warning: Could not open \"%1\" for logging.")
                                       .arg(m_file.fileName())));
    }

    if (m_headerPresence == PrintHeader) {
        QString notice;
        if (!m_logging) {
            notice = translate("%1: Cannot write to log file %2 (error %3)")
                         .arg(m_suiteName, m_file.fileName())
                         .arg(int(m_file.error()));
        } else if (overwrite || !existed) {
            notice = translate("%1: Writing to log file %2").arg(m_suiteName, m_file.fileName());
        } else {
            notice = translate("%1: Appending to existing log file %2").arg(m_suiteName, m_file.fileName());
        }
        fprintf(stderr, "%s\n", notice.toLocal8Bit().constData());
        fflush(stderr);
    }
}

void XmlLog::closeCurrentLog()
{
    if (m_logging && m_file.isOpen()) {
        writeLine(QStringLiteral("</all_communications>"), -1);
        {
            QMutexLocker lock(&openLogsLock);
            openLogs().removeOne(m_file.handle());
            if (openLogs().isEmpty())
                Singleton<Logger>::instance()->removeMsgHandler(&trafficMsgHandler);
        }
        m_file.close();
    }
    m_logging = false;
}

// A log with a rank filter takes the messages addressed to one of its ranks;
// the first of them opens the file. Messages for every rank ("*") and those
// without a "nodes" attribute are taken once the file is open.
void XmlLog::writeToLog(const QString &text, int descriptor)
{
    if (!m_logging)
        return;
    if (!m_ranks.isEmpty()) {
        const QString nodes = SimpleXml(text, QString()).getAttribute(QStringLiteral("nodes"));
        if (!nodes.isNull() && nodes != QLatin1String("*")) {
            CompactSet<int> ranks;
            ranks.fromString(nodes);
            if (!ranks.intersects(m_ranks))
                return;
            openLog();
        }
        if (!m_file.isOpen())
            return;
    }
    writeLine(text, descriptor);
}

// Line format: the element's start ("<command", "<response" or "\n<response"),
// then fd="N" (streams with a descriptor 0..999999) and time="S.NNNNNNNNN",
// then the rest of the text unchanged; any other text as it is.
void XmlLog::writeLine(const QString &message, int descriptor)
{
    if (!m_file.isOpen())
        return;
    const QString text =
        xmllogsecrets::mayHoldSecret(message) ? xmllogsecrets::hideSecrets(message) : message;
    int head = 0;
    if (text.startsWith(QLatin1String("<command ")))
        head = 8;
    else if (text.startsWith(QLatin1String("<response ")))
        head = 9;
    else if (text.startsWith(QLatin1String("\n<response ")))
        head = 10;

    // The element's start is ASCII, so it has as many bytes as characters.
    const QByteArray bytes = text.toUtf8();
    QByteArray line;
    line.reserve(bytes.size() + 48);
    if (head > 0) {
        line.append(bytes.constData(), head);
        if (descriptor >= 0 && descriptor <= 999999) {
            line += " fd=\"";
            line += QByteArray::number(descriptor);
            line += '"';
        }
        line += " time=\"";
        line += Timestamp::timestamp();
        line += '"';
        line.append(bytes.constData() + head, bytes.size() - head);
    } else {
        line += bytes;
    }
    line += '\n';
    m_file.write(line);
    m_file.flush();
}

void XmlLog::writeToLogWithHeader(const QString &header, const QString &text)
{
    if (!m_logging)
        return;
    const QString wrapped = QLatin1Char('<') + header + QLatin1Char('>') + text.toHtmlEscaped()
        + QLatin1String("</") + header.section(QLatin1Char(' '), 0, 0) + QLatin1String(">\n");
    writeToLog(wrapped, -1);
}

void XmlLog::writeToLog(const QDomDocument &document)
{
    if (!m_logging)
        return;
    writeToLog(document.toString(1), -1);
}
