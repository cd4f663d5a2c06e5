#include "statusresponse.h"

#include "common/protocol/protocolconstants.h"
#include "common/protocol/vnoderecords.h"

#include <QDomDocument>

namespace {

const QString breakpointsWord = QStringLiteral("breakpoints");
const QString signalWord = QStringLiteral("signal");
const QString signalDescriptionWord = QStringLiteral("signal description");
const QString stateWord = QStringLiteral("state");
const QString pidsWord = QStringLiteral("pids");
const QString oldValueWord = QStringLiteral("oldvalue");
const QString newValueWord = QStringLiteral("newvalue");
const QString newTargetWord = QStringLiteral("new target");
const QString cudaKernelNameWord = QStringLiteral("cuda kernel name");

QString localText(const char *text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

QList<int> toList(const QVector<int> &vector)
{
    return QList<int>(vector.cbegin(), vector.cend());
}

} // namespace

StatusResponse::StatusResponse()
    : Response(QString())
{
}

void StatusResponse::setContent(int breakpoint, const QString &signal, int state, int pid)
{
    // The id goes in unchecked, so the list has one entry even for 0 or a negative id. Pass an
    // empty vector for no breakpoints.
    setContent(QVector<int> {breakpoint}, signal, state, pid);
}

// Sets four things only. On a reused status the description, watched values, new target, stop
// thread and kernel name keep what they held.
void StatusResponse::setContent(const QVector<int> &breakpoints, const QString &signal, int state,
                                int pid)
{
    m_breakpoints = breakpoints;
    m_signal = signal;
    m_state = state;
    setPid(pid);
}

void StatusResponse::setContent(const QList<int> &breakpoints, const QString &signal, int state,
                                int pid)
{
    setContent(QVector<int>(breakpoints.cbegin(), breakpoints.cend()), signal, state, pid);
}

// Assignment is deleted, so the members are copied by hand; a member added to the class needs its
// own line here.
void StatusResponse::setContent(const StatusResponse &other)
{
    m_signal = other.m_signal;
    m_signalDescription = other.m_signalDescription;
    m_oldValue = other.m_oldValue;
    m_newValue = other.m_newValue;
    m_newTarget = other.m_newTarget;
    m_cudaKernelName = other.m_cudaKernelName;
    m_breakpoints = other.m_breakpoints;
    m_pids = other.m_pids;
    m_stopThread = other.m_stopThread;
    m_state = other.m_state;
}

void StatusResponse::setContent(const VNodeStatus *record)
{
    if (!record)
        return;
    // A record without a breakpoint list counts as having none. The pid passes through setPid, so
    // 0 leaves the pid list empty.
    setContent(record->breakpoints ? *record->breakpoints : QVector<int>(),
               localText(record->signal), record->state, record->pid);
    // The call above does not touch these members, so each is set here, and an absent text
    // overwrites an earlier value with null.
    m_signalDescription = localText(record->signalDescription);
    m_oldValue = localText(record->oldValue);
    m_newValue = localText(record->newValue);
    m_newTarget = localText(record->newTarget);
    m_stopThread = TypesafeIndex<ThreadUniqueIdTag>(record->stopThread);
    m_cudaKernelName = localText(record->cudaKernelName);
}

void StatusResponse::setPid(int pid)
{
    // Cleared before the test, so a pid of 0 or below still removes the old ones.
    m_pids.clear();
    if (pid > 0)
        m_pids.append(pid);
}

QList<int> StatusResponse::getBreakpoints() const
{
    return toList(m_breakpoints);
}

void StatusResponse::replaceBreakpoints(const QList<int> &breakpoints)
{
    m_breakpoints = QVector<int>(breakpoints.cbegin(), breakpoints.cend());
}

bool StatusResponse::isUnexpected(bool breakpointExpected) const
{
    if (m_state == RequestedStop)
        return false;
    // A breakpoint hit that was not expected falls through to the next test and, not being a
    // signal, counts as unexpected.
    if (m_state == BreakpointHit && breakpointExpected)
        return false;
    if (m_state != Signalled)
        return true;
    // Reached only for Signalled: "SIGINT" gives false, "SIGSEGV" gives true.
    return !m_signal.contains(QLatin1String("INT"), Qt::CaseInsensitive);
}

QString StatusResponse::intListText(const QVector<int> &list)
{
    QString text;
    text.reserve(list.size() * 4);
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(list.at(i));
    }
    return text;
}

QString StatusResponse::intListText(const QList<int> &list)
{
    return intListText(QVector<int>(list.cbegin(), list.cend()));
}

bool StatusResponse::intListFromText(const QString &text, QVector<int> *list)
{
    // The caller's list is replaced even on failure. A bad piece does not end the loop: "3,x,7"
    // gives 3, 0, 7 and returns false.
    list->clear();
    bool all = true;
    for (const QStringRef &piece : text.splitRef(QLatin1Char(','))) {
        bool ok = false;
        // Wider numbers are cut to 32 bits, as the back ends have always been read.
        const qlonglong value = piece.toLongLong(&ok, 10);
        // For example, 4294967299 is 2^32 + 3 and becomes 3. A number too wide for 64 bits fails
        // to parse and becomes 0.
        list->append(ok ? int(value) : 0);
        all = all && ok;
    }
    return all;
}

// The stream reader: no types, no failures.
void StatusResponse::readParam(const QString &name, const QString &text)
{
    if (name == breakpointsWord) {
        // The result is dropped, so a list with a bad piece is kept with 0 in its place.
        intListFromText(text, &m_breakpoints);
    } else if (name == signalWord) {
        m_signal = text;
    } else if (name == signalDescriptionWord) {
        m_signalDescription = text;
    } else if (name == stateWord) {
        // A text that is no number gives 0, which is PlainStop.
        m_state = text.toInt(nullptr, 10);
    } else if (name == pidsWord) {
        QVector<int> pids;
        intListFromText(text, &pids);
        m_pids = toList(pids);
    } else if (name == oldValueWord) {
        m_oldValue = text;
    } else if (name == newValueWord) {
        m_newValue = text;
    } else if (name == newTargetWord) {
        m_newTarget = text;
    } else if (name == THREAD) {
        m_stopThread = TypesafeIndex<ThreadUniqueIdTag>::fromString(text);
    } else if (name == cudaKernelNameWord) {
        m_cudaKernelName = text;
    }
}

// The caller owns the returned document and deletes it.
QDomDocument *StatusResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(STATUS);
    QDomElement root = doc->documentElement();
    if (!m_breakpoints.isEmpty())
        appendParam(root, breakpointsWord, QINTLIST, intListText(m_breakpoints));
    if (!m_signal.isEmpty())
        appendParam(root, signalWord, QSTRING, m_signal);
    if (!m_signalDescription.isEmpty())
        appendParam(root, signalDescriptionWord, QSTRING, m_signalDescription);
    // Written unconditionally because readData refuses a status without a state.
    appendParam(root, stateWord, INT_, QString::number(m_state));
    if (!m_pids.isEmpty())
        appendParam(root, pidsWord, QINTLIST, intListText(m_pids));
    if (!m_oldValue.isEmpty())
        appendParam(root, oldValueWord, QSTRING, m_oldValue);
    if (!m_newValue.isEmpty())
        appendParam(root, newValueWord, QSTRING, m_newValue);
    // A target set to an empty text is written, so that it reads back set.
    if (!m_newTarget.isNull())
        appendParam(root, newTargetWord, QSTRING, m_newTarget);
    if (m_stopThread.isValid())
        appendParam(root, THREAD, TYPESAFE_INDEX, m_stopThread.toString());
    if (!m_cudaKernelName.isNull())
        appendParam(root, cudaKernelNameWord, QSTRING, m_cudaKernelName);
    return doc;
}

bool StatusResponse::readData(const QDomElement &element)
{
    bool stateRead = false;
    const bool read = readParams(
        element, STATUS, [&](const QString &name, const QString &type, const QDomElement &p) {
            // A parameter that is there sets its value, also to an empty text.
            QString text = p.text();
            if (text.isNull())
                text = QLatin1String("");
            // Name and type must both match. A known name with another type reaches the final
            // return and is skipped without an error, though a state skipped this way still fails
            // the read through stateRead.
            if (name == breakpointsWord && type == QINTLIST) {
                return intListFromText(text, &m_breakpoints);
            } else if (name == signalWord && type == QSTRING) {
                m_signal = text;
            } else if (name == signalDescriptionWord && type == QSTRING) {
                m_signalDescription = text;
            } else if (name == stateWord && type == INT_) {
                bool ok = false;
                m_state = text.toInt(&ok, 10);
                stateRead = ok;
                return ok;
            } else if (name == pidsWord && type == QINTLIST) {
                QVector<int> pids;
                const bool ok = intListFromText(text, &pids);
                // The pids are stored even if a piece was bad; only the return value tells.
                m_pids = toList(pids);
                return ok;
            } else if (name == oldValueWord && type == QSTRING) {
                m_oldValue = text;
            } else if (name == newValueWord && type == QSTRING) {
                m_newValue = text;
            } else if (name == newTargetWord && type == QSTRING) {
                m_newTarget = text;
            } else if (name == THREAD && type == TYPESAFE_INDEX) {
                bool ok = false;
                m_stopThread = TypesafeIndex<ThreadUniqueIdTag>::fromString(text, &ok);
                return ok;
            } else if (name == cudaKernelNameWord && type == QSTRING) {
                m_cudaKernelName = text;
            }
            return true;
        });
    return read && stateRead;
}
