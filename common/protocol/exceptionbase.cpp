/*
 * Keeps an error as a chain: addInfo puts one code at the end of the trace and one message at the
 * end of the list, and removeLastCause takes such a pair off again. Trace and messages stay in
 * step as long as they are changed together. An error built on a cause copies the cause's chain
 * and adds its own level. The stream operators carry the whole value in a fixed field order.
 */
#include "exceptionbase.h"

#include "common/utils/boundedstreamreader.h"
#include "common/utils/pathbytes.h"

#include <QDataStream>

const QString ExceptionBase::traceSeparator = QStringLiteral(", ");

namespace {

// Errors travel in queued signals and across the portal as values; make
// sure the type is known by name whenever one exists.
void registerExceptionBaseType()
{
    // The static local runs the registration once, at the first construction, and C++ makes other
    // threads wait until it is done.
    static const int id = [] {
        qRegisterMetaTypeStreamOperators<ExceptionBase>("ExceptionBase");
        return qRegisterMetaType<ExceptionBase>("ExceptionBase");
    }();
    Q_UNUSED(id);
}

} // namespace

ExceptionBase::ExceptionBase()
{
    registerExceptionBaseType();
}

ExceptionBase::ExceptionBase(int code, const QString &message, const ExceptionBase *cause,
                             const char *file, int line)
{
    registerExceptionBaseType();
    if (cause) {
        // Only these four fields come from the cause; its locations and launch output are not
        // copied.
        m_trace = cause->m_trace;
        m_messages = cause->m_messages;
        m_source = cause->m_source;
        m_manualLaunch = cause->m_manualLaunch;
    }
    addInfo(code, message, file, line);
}

ExceptionBase::ExceptionBase(const QString &trace, const QStringList &messages)
    : m_trace(trace)
    , m_messages(messages)
{
    registerExceptionBaseType();
}

ExceptionBase::~ExceptionBase() = default;

QString ExceptionBase::makeTrace(int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8,
                                 int c9, int c10, int c11, int c12, int c13)
{
    QString trace = QString::number(c1);
    // The first 0 ends the list, so (5, 7, 0, 9) gives "5, 7". The first code is outside the loop,
    // so a lone 0 gives "0".
    for (int code : {c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13}) {
        if (code == 0)
            break;
        trace += traceSeparator;
        trace += QString::number(code);
    }
    return trace;
}

void ExceptionBase::addInfo(int code, const QString &message, const char *file, int line)
{
    if (!m_trace.isEmpty())
        m_trace += traceSeparator;
    m_trace += QString::number(code);
    m_messages.append(message);
    // Levels without a file or line add no location, so locations cannot be matched to codes by
    // position.
    if (file && line != 0) {
        // A source file name as the file system spells it.
        const QString name = pathFromBytes(QByteArray(file));
        m_locations.append(name + QLatin1Char(':') + QString::number(line));
    }
}

bool ExceptionBase::removeLastCause(ExceptionBase *removed)
{
    // With the trace "1, 2, 3", `removed` gets "3" and this error keeps "1, 2".
    QStringList codes = m_trace.split(traceSeparator, Qt::SkipEmptyParts);
    if (removed) {
        removed->m_trace = codes.isEmpty() ? QString() : codes.last();
        removed->m_messages = m_messages.isEmpty() ? QStringList() : QStringList(m_messages.last());
        removed->m_runCommandOutput.clear();
        removed->m_source.clear();
        removed->m_locations.clear();
        removed->m_manualLaunch = false;
    }
    // The last level stays here although `removed` already has a copy of it, so a loop that
    // handles `removed` before testing the result sees that level too.
    if (codes.size() <= 1)
        return false;
    codes.removeLast();
    m_trace = codes.join(traceSeparator);
    if (!m_messages.isEmpty())
        m_messages.removeLast();
    return true;
}

int ExceptionBase::getTraceAsNum() const
{
    // The trace "12, 40" gives 12; an empty trace gives 0.
    return m_trace.section(traceSeparator, 0, 0).toInt();
}

bool ExceptionBase::isFromKIVDebugger() const
{
    return m_source == QLatin1String("rider") || m_source == QLatin1String("debugger");
}

QDataStream &operator<<(QDataStream &stream, const ExceptionBase &e)
{
    // The order must match operator>> below exactly, since the stream carries no field names.
    return stream << e.m_trace << e.m_runCommandOutput << e.m_source << e.m_messages
                  << e.m_locations << e.m_manualLaunch;
}


QDataStream &operator>>(QDataStream &stream, ExceptionBase &e)
{
    stream >> e.m_trace >> e.m_runCommandOutput >> e.m_source;
    // Counts from another host: Qt's list reader would reserve whatever they say.
    bounded::readList(stream, e.m_messages, 4);
    bounded::readList(stream, e.m_locations, 4);
    return stream >> e.m_manualLaunch;
}
