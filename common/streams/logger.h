#pragma once

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QMultiMap>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QtGlobal>

#include <cstddef>

// The process-wide hub of diagnostic messages, reached through
// Singleton<Logger>::instance(). Every Qt message ends in qtMsgHandler(),
// which prints it on standard error and hands it to the registered handlers
// in order (the plain log file, traffic logs, remote logging).
//
// XML debug record, one line:
//   <debug time="HH:MM:SS.ms" source="program" pid="N" type="warning">text</debug>
// ("source" and "pid" only once installQtMessageHandler() has run); the text
// is escaped so that the record stays well-formed.
class Logger
{
public:
    using MsgHandler = void (*)(QtMsgType, const QMessageLogContext &, const QString &);

    Logger() = default;
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    // Calls every registered handler in the order of registration.
    void log(QtMsgType type, const QMessageLogContext &context, const QString &text);
    static const char *typeToString(int type);

    // The same handler may be registered more than once; removing it drops
    // every entry.
    void addMsgHandler(MsgHandler handler);
    void removeMsgHandler(MsgHandler handler);

    void installQtMessageHandler();
    static void qtMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // Opens (empties) the plain log file and registers logMsgHandler.
    void installLogMsgHandler(const QString &fileName);
    static void logMsgHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // Writes one XML debug record to fd (nothing for -1), text in the local
    // 8-bit encoding.
    void xmlLog(int fd, QtMsgType type, const QMessageLogContext &context, const QString &text);
    // The same record as bytes, text in UTF-8.
    QByteArray xmlLogBytes(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // Writes all bytes to a descriptor that may be non-blocking, waiting for
    // it to become writable. Returns the count written, or -1 on an error.
    static long blocking_write(int fd, const char *data, size_t length);

    // The path of a log file: from the variable <prefix>name when name is
    // given and one is set (KIV_, LUM_, ZORVANE_, then STRIX_), else base in
    // the logs directory (the LOGS setting, or "logs-l33t" in the
    // installation). A ".log" ending is replaced by suffix + ".log". Null
    // when the logs directory does not exist.
    static QString logFileName(const char *name, const QString &base, const QString &suffix);

private:
    QVector<MsgHandler> handlers() const;
    QByteArray recordHead(QtMsgType type) const;
    void writeLogFile(const QString &text);

    mutable QMutex m_handlersLock;
    QVector<MsgHandler> m_handlers;
    QByteArray m_programName; // null until installQtMessageHandler()
    int m_pid = 0;
    QMutex m_logFileLock;
    QFile m_logFile;
};

using QVariantMultiMap = QMultiMap<QString, QVariant>;
Q_DECLARE_METATYPE(QVariantMultiMap)

// Registers QMultiMap<QString, QVariant> as "QVariantMultiMap" with its stream
// operators, once per process.
void registerQVariantMultiMap();
