#pragma once

#include "debugger/logbook/logmessage.h"

#include <QMetaType>
#include <QString>

// Processes that stopped: at a breakpoint, tracepoint or watchpoint, on a
// signal, a memory error, a fork, an exec, an exit, a GPU kernel launch, a
// failed breakpoint insertion, a snapshot or for another reason. Many
// processes often stop for the same reason at once: stops of one key()
// merge into one event over the union of their ranks.
//
// The message is written with the placeholder "<what>" where the stopped
// thing is named; the text shown names it as "Process" (several ranks, or
// no one thread), the thread ("Thread 2", "Kernel 1 Thread <<<...>>>") when
// the stop's one rank stopped in a thread its process knows, or "Thread".
class LogStop : public LogMessage
{
public:
    // The values are those of the logbook files; a reason read from a file
    // that is not in the table is held as -1.
    enum StopReason : int {
        UnknownReason = -1,
        NoReason = 0,
        Other = 1,
        DefaultBreakpoint = 2,
        UserDefinedBreakpoint = 3,
        MemoryError = 4,
        Signal = 5,
        FatalSignal = 6,
        Watchpoint = 7,
        PluginBreakpoint = 8,
        Fork = 9,
        Exec = 10,
        Exit = 11,
        Tracepoint = 12,
        CudaKernelLaunch = 13,
        InsertBreakpointFailed = 14,
        Snapshot = 15,
    };
    static constexpr int ReasonCount = 16;

    LogStop()
        : LogStop(QString(), CompactSet<int>())
    {
    }
    LogStop(const QString &message, const CompactSet<int> &ranks);

    // Also sets the reason's icon, except for "other" and "snapshot".
    void setStopReason(StopReason reason);
    StopReason stopReason() const { return mReason; }
    // The back end's reason for a memory error ("buffer overflow"); empty
    // for other stops.
    void setMemoryErrorReason(const QString &reason) { mMemoryErrorReason = reason; }
    const QString &memoryErrorReason() const { return mMemoryErrorReason; }
    // The unique id of the thread that stopped; -1 when the stop concerns no
    // one thread. The caller recomputes the text after setting it.
    void setThreadUniqueId(int id) { mThreadUniqueId = id; }
    int threadUniqueId() const { return mThreadUniqueId; }
    // The thread's name as the text shows it ("Thread 2"); null while not
    // known. Once known it is kept.
    void setThreadName(const QString &name) { mThreadName = name; }
    const QString &threadName() const { return mThreadName; }

    // The text shown: the message with the placeholder replaced.
    const QString &message() const { return text(); }
    // The message as made, placeholder and all.
    const QString &messageTemplate() const { return mMessage; }
    // Computes the text shown from the message, the ranks and the thread,
    // sets it and returns it.
    QString updateTargetText();

    // The name a reason is stored under; empty for 0 and for values outside
    // the table.
    static QString reasonName(StopReason reason);
    // The reason stored under a name; -1 for a name not in the table.
    static StopReason reasonFromName(const QString &name);

    // The reason's icon; marker pictures (breakpoint, tracepoint) only when
    // asked for, the information icon in their place otherwise.
    QPixmap getIconForReason(bool markerPictures) const;
    // The picture of a reason, made once per reason (GUI thread only).
    static QPixmap reasonIcon(StopReason reason, bool markerPictures);
    static QPixmap makeIconForReason(StopReason reason, bool markerPictures);

    // The merge key: the reason in decimal, "::", the message as made. A
    // stop read back from a file has no message: its text shown stands in,
    // so that distinct stops of one reason stay apart when replayed.
    static QString key(StopReason reason, const QString &message);
    QString key() const { return key(mReason, mMessage.isEmpty() ? text() : mMessage); }
    // Folds a stop of the same key into this one: its ranks join, its text
    // and (when it has one) its thread become this one's.
    void merge(const LogStop &other);

    bool isNodeMemoryLimitReached() const;
    // Signals and plug-in breakpoints warn, a fatal signal is critical, the
    // rest inform.
    bool isWarning() const { return mReason == Signal || mReason == PluginBreakpoint; }
    bool isCritical() const { return mReason == FatalSignal; }

    // The message's form with stop-reason="signal" (empty for reason 0),
    // then <thread-unique-id> and <thread-name>. The message as made is not
    // written: a stop read back keeps the text shown and keys by reason.
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    void readXmlAttributes(QXmlStreamAttributes &attributes) override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogStop(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    StopReason mReason = Other;
    QString mMemoryErrorReason;
    QString mMessage;
    int mThreadUniqueId = -1;
    QString mThreadName;
};

Q_DECLARE_METATYPE(LogStop)
