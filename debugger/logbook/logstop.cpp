/*
 * Turns a process stop into a logbook entry: a reason with its icon, a text naming what stopped,
 * and an XML form. The constructor computes the text before reason and thread are known, so
 * updateTargetText() has to run again once they are set. key() and merge() let stops that agree in
 * reason and message share one entry. Reading a file goes through setStopReason() as well, so
 * icons follow the same path as for a new stop.
 */
#include "debugger/logbook/logstop.h"

#include "common/config/nomenclature.h"
#include "debugger/logbook/processcontrolicons.h"
#include "debugger/logbook/sessionprocesses.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/xmltext.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString stopReasonAttribute = QStringLiteral("stop-reason");
const QString threadUniqueIdTag = QStringLiteral("thread-unique-id");
const QString threadNameTag = QStringLiteral("thread-name");

// Indexed by reason.
const char *const reasonNames[LogStop::ReasonCount] = {
    "",
    "other",
    "default-breakpoint",
    "user-defined-breakpoint",
    "memory-error",
    "signal",
    "fatal-signal",
    "watchpoint",
    "plugin-breakpoint",
    "fork",
    "exec",
    "exit",
    "tracepoint",
    "cuda-kernel-launch",
    "insert-breakpoint-failed",
    "snapshot",
};

// Compared whole with the back end's wording in isNodeMemoryLimitReached(): one character changed
// here and the text loses its node note.
const QString nodeLimitReason = QStringLiteral("over node memory threshold limit");

// Looks texts up under the context "QObject", so their catalogue entries must be filed there.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

LogStop::LogStop(const QString &message, const CompactSet<int> &ranks)
    : LogMessage(message, ranks)
    , mMessage(message)
{
    // Runs with the member defaults, reason Other and thread id -1, so a placeholder first becomes
    // "Process" whatever the ranks.
    updateTargetText();
    setType(Stop);
    mElementName = QStringLiteral("stop-event");
}

void LogStop::setStopReason(StopReason reason)
{
    // Stored ahead of the early return: Other and Snapshot change the reason but leave the icon
    // the entry already had.
    mReason = reason;
    if (reason == Other || reason == Snapshot)
        return;
    // While steps are being noted, only this entry's address and the reason's number are recorded,
    // and no picture is made here.
    if (std::vector<IconStep> *steps = notedIconSteps())
        steps->push_back(IconStep {this, -1, int(reason)});
    else
        setIcon(getIconForReason(true));
}

QString LogStop::reasonName(StopReason reason)
{
    const int index = int(reason);
    // UnknownReason (-1) ends here too: it is written as an empty name, which reasonFromName()
    // reads as NoReason.
    if (index < 0 || index >= ReasonCount)
        return QString();
    return QString::fromLatin1(reasonNames[index]);
}

LogStop::StopReason LogStop::reasonFromName(const QString &name)
{
    for (int i = 0; i < ReasonCount; ++i) {
        if (name == QLatin1String(reasonNames[i]))
            return StopReason(i);
    }
    return UnknownReason;
}

// Each reason's picture is made once (see LogMessage::createIcon).
QPixmap LogStop::getIconForReason(bool markerPictures) const
{
    return reasonIcon(mReason, markerPictures);
}

QPixmap LogStop::reasonIcon(StopReason reason, bool markerPictures)
{
    static QHash<int, QPixmap> icons;
    static int madeForSource = -1;
    // Cached pictures may come from the standard icons, so a new serial empties the cache before
    // the lookup.
    if (madeForSource != standardIconSerial()) {
        icons.clear();
        madeForSource = standardIconSerial();
    }
    // Two slots per reason: Signal (5) uses 10 and 11, UnknownReason (-1) uses -2 and -1, so no
    // two pairs collide.
    const int key = int(reason) * 2 + (markerPictures ? 1 : 0);
    const auto found = icons.constFind(key);
    if (found != icons.cend())
        return *found;
    const QPixmap icon = makeIconForReason(reason, markerPictures);
    icons.insert(key, icon);
    return icon;
}

QPixmap LogStop::makeIconForReason(StopReason reason, bool markerPictures)
{
    switch (reason) {
    case DefaultBreakpoint:
    case UserDefinedBreakpoint:
        if (markerPictures)
            return QPixmap(QStringLiteral(":/codedoc/breakpoint.xpm"));
        break;
    case Tracepoint:
        if (markerPictures)
            return QPixmap(QStringLiteral(":/codedoc/tracepoint.xpm"));
        break;
    case MemoryError:
        return QPixmap(memory_xpm);
    case Signal:
    case PluginBreakpoint:
    case InsertBreakpointFailed:
        return standardIcon(WarningIcon);
    case FatalSignal:
        return standardIcon(CriticalIcon);
    default:
        break;
    }
    return standardIcon(InformationIcon);
}

QString LogStop::updateTargetText()
{
    const SessionProcesses *processes = SessionProcesses::current();
    QString target;
    // A thread is named only for exactly one rank, which also keeps begin() below off an empty
    // set.
    if (mThreadUniqueId == -1 || mRanks.totalSize() != 1) {
        target = tr("Process");
    } else {
        const int rank = (*mRanks.begin()).first;
        // A name already set or read from a file wins over the current session's. If the lookup
        // finds nothing, or a display id of -1, the name stays null and a later call tries again.
        if (mThreadName.isNull() && processes && processes->hasProcess(rank)) {
            const SessionProcesses::StopThread thread = processes->stopThread(rank, mThreadUniqueId);
            if (thread.found && thread.displayId != -1) {
                mThreadName = thread.gpu
                    ? tr("Kernel %1 Thread %2").arg(QString::number(thread.displayId), thread.gpuThread)
                    : tr("Thread %1").arg(thread.displayId);
            }
        }
        target = mThreadName.isNull() ? tr("Thread") : mThreadName;
    }
    QString shown = mMessage;
    shown.replace(StopResponse::WhatPlaceholder, target);

    int processRank = -1;
    QString host;
    // processHost() stands last because it needs a session and a first rank, and fills processRank
    // and host for the note. With several ranks only the first one's host is named, hence
    // "Exemplar".
    if (isNodeMemoryLimitReached() && !mRanks.isEmpty() && processes
        && processes->processHost((*mRanks.begin()).first, &processRank, &host)) {
        const QString note = mRanks.totalSize() < 2 ? tr("\n\nNode: %3 (%1 %2)")
                                                    : tr("\n\nExemplar node: %3 (%1 %2)");
        // One arg() call takes all three strings, so a host name holding "%1" is not substituted
        // again as it would be in a chain of calls.
        shown += note.arg(Nomenclature::process(false, false, false, true),
                          QString::number(processRank), host);
    }
    setText(shown);
    return shown;
}

// Signal (5) with a message of 10 characters gives "5::" and the message, 13 characters in all.
QString LogStop::key(StopReason reason, const QString &message)
{
    // In one block: every stop logged writes its key, a large job's stops
    // of one key by the thousand.
    // The reason in decimal, written backwards from the end of its room.
    char digits[16];
    char *const end = digits + sizeof digits;
    char *first = end;
    const int n = int(reason);
    // Negating as unsigned is defined even for the lowest int; -1 becomes 1 here and gets its sign
    // back after the digits.
    unsigned int u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        *--first = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *--first = '-';
    const int length = int(end - first);
    // The characters start uninitialised, so the writes below must fill exactly this length.
    QString key(length + 2 + message.size(), Qt::Uninitialized);
    QChar *out = key.data();
    for (int i = 0; i < length; ++i)
        *out++ = QLatin1Char(first[i]);
    *out++ = QLatin1Char(':');
    *out++ = QLatin1Char(':');
    std::copy(message.constBegin(), message.constEnd(), out);
    return key;
}

// Reason and message template stay as they are, so the caller must pass a stop of equal key.
void LogStop::merge(const LogStop &other)
{
    mRanks.unite(other.mRanks);
    setText(other.text());
    if (other.mThreadUniqueId != -1)
        mThreadUniqueId = other.mThreadUniqueId;
}

bool LogStop::isNodeMemoryLimitReached() const
{
    return mReason == MemoryError && mMemoryErrorReason == nodeLimitReason;
}

void LogStop::writeXmlAttributes(QXmlStreamWriter &writer) const
{
    LogMessage::writeXmlAttributes(writer);
    writer.writeAttribute(stopReasonAttribute, reasonName(mReason));
}

void LogStop::writeXmlElements(QXmlStreamWriter &writer) const
{
    LogMessage::writeXmlElements(writer);
    writer.writeTextElement(threadUniqueIdTag, QString::number(mThreadUniqueId));
    xmltext::writeTextElement(writer, threadNameTag, mThreadName, false);
}

// The message as made is not in the file: a stop read back keeps the text
// that was shown, which its key then uses.
void LogStop::readXmlAttributes(QXmlStreamAttributes &attributes)
{
    LogMessage::readXmlAttributes(attributes);
    // A missing attribute reads as the empty name of reason 0.
    setStopReason(reasonFromName(attributes.value(stopReasonAttribute).toString()));
}

bool LogStop::readXmlElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogMessage::readXmlElement(name, reader))
        return true;
    if (name == threadUniqueIdTag) {
        mThreadUniqueId = xmltext::readTextElement(reader).trimmed().toInt();
        return true;
    }
    if (name == threadNameTag) {
        // An empty name stays "not known".
        const QString threadName = readTextElement(reader);
        // Null rather than empty, since updateTargetText() tests isNull(): an empty name that is
        // not null would be shown as the target.
        mThreadName = threadName.isEmpty() ? QString() : sharedText(threadName);
        return true;
    }
    return false;
}
