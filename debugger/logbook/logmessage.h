#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logbookevent.h"

#include <QMetaType>
#include <QPixmap>
#include <QString>

#include <vector>

// Everything the logbook tells in a line of text: progress operations, a
// pause or snapshot, group changes and selections, breakpoint, tracepoint
// and watchpoint actions, evaluations, information lines, message boxes
// and the user's own notes. The type decides the icon, the name the
// message is stored under and how the views group it.
class LogMessage : public LogbookEvent
{
public:
    // The values are those of the logbook files; a type read from a file
    // that is not in the table is held as -1.
    enum Type : int {
        Unknown = -1,
        Undefined = 0,
        ProgressPlay = 1,
        ProgressStepInto = 2,
        ProgressStepInstruction = 3,
        ProgressStepOver = 4,
        ProgressStepOut = 5,
        ProgressRunToLine = 6,
        Pause = 7,
        Snapshot = 8,
        Stop = 9,
        Group = 10,
        Select = 11,
        Focus = 12,
        ChangeStackFrame = 13,
        AddBreakpoint = 14,
        RemoveBreakpoint = 15,
        AddTracepoint = 16,
        EditTracepoint = 17,
        RemoveTracepoint = 18,
        AddWatchpoint = 19,
        EditWatchpoint = 20,
        RemoveWatchpoint = 21,
        Evaluation = 22,
        Info = 23,
        // The message boxes, by their icon.
        NoIcon = 24,
        Question = 25,
        Information = 26,
        Warning = 27,
        Critical = 28,
        UserAnnotation = 29,
    };
    static constexpr int TypeCount = 30;

    // The message-box icons, valued as QMessageBox::Icon.
    enum StandardIcon {
        NoStandardIcon = 0,
        InformationIcon = 1,
        WarningIcon = 2,
        CriticalIcon = 3,
        QuestionIcon = 4,
    };
    // The pixmap of a standard icon comes from the widget style, above the
    // logbook: the message boxes install the source. Without one the
    // standard icons are null pictures.
    using StandardIconSource = QPixmap (*)(StandardIcon icon);
    static void setStandardIconSource(StandardIconSource source);

    LogMessage()
        : LogMessage(QString(), CompactSet<int>())
    {
    }
    LogMessage(const QString &text, const CompactSet<int> &ranks);

    // A message of that type with its icon; the usual way to log a line.
    static LogMessage create(Type type, const QString &text, const CompactSet<int> &ranks);
    // A note of the user's, on the heap (the caller owns it).
    static LogMessage *createAnnotation(const QString &text);
    // An empty message on the heap for the logbook file reader to fill.
    static LogMessage *empty();

    // The name a type is stored under ("progress-play"); empty for a value
    // outside the table.
    static QString typeName(Type type);
    // The type stored under a name; the fallback for a name not in the table.
    static Type typeFromName(const QString &name, Type fallback = Info);
    static QPixmap standardIcon(StandardIcon icon);

    void setText(const QString &text) { mText = text; }
    void setDetails(const QString &details) { mDetails = details; }
    void setType(Type type) { mType = type; }
    void setIcon(const QPixmap &icon) { mIcon = icon; }
    void setRanks(const CompactSet<int> &ranks) { mRanks = ranks; }
    void insertRanks(const CompactSet<int> &ranks) { mRanks.unite(ranks); }
    // The icon of the type; a type without one leaves the icon as it is.
    void createIcon();
    // Pictures are made on the GUI thread only. While a list is given to a
    // thread, the icon steps of the messages made and read there (a type's
    // icon, a stop reason's) are noted in it instead of taken; the GUI
    // thread takes them afterwards, in the same order, with makeIconSteps.
    struct IconStep
    {
        LogMessage *message;
        int type; // the type's icon, or -1 for the stop reason's
        int reason;
    };
    static void noteIconSteps(std::vector<IconStep> *steps);
    static std::vector<IconStep> *notedIconSteps();
    static void makeIconSteps(const std::vector<IconStep> &steps);
    // The picture of a type; false for a type without one.
    static bool makeTypeIcon(Type type, QPixmap *icon);
    // Changes with every source installed: pictures made before are stale.
    static int standardIconSerial();

    bool isProgressAction() const { return mType >= ProgressPlay && mType <= ProgressRunToLine; }
    bool isDataTarget() const
    {
        return mType == Select || mType == Focus || mType == ChangeStackFrame
            || mType == Evaluation;
    }
    bool isMsgBox() const { return mType >= NoIcon && mType <= Critical; }

    Type type() const { return mType; }
    const QString &text() const { return mText; }
    const QString &details() const { return mDetails; }
    const QPixmap &icon() const { return mIcon; }

    //   <message-event ... type="info"><text>..</text><details>..</details>
    // A type name not in the table reads as -1.
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    void readXmlAttributes(QXmlStreamAttributes &attributes) override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    LogbookEvent *clone() const override { return new LogMessage(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    void applyTypeIcon(Type type);

    Type mType = Undefined;
    QString mText;
    QString mDetails;
    QPixmap mIcon;
};

Q_DECLARE_METATYPE(LogMessage)

// A tracepoint the user added, with where it stands and its id, so that the
// logbook view can jump to it and logs can match its later hits.
class LogAddTracepoint : public LogMessage
{
public:
    LogAddTracepoint();
    LogAddTracepoint(const QString &function, const QString &file, int line, int tracepointId,
                     const QString &text, const CompactSet<int> &ranks);

    const QString &getFunction() const { return mFunction; }
    const QString &getFile() const { return mFile; }
    int getLine() const { return mLine; }
    int getId() const { return mTracepointId; }

    // The message's form, then <function> <file> <line> <tracepoint-id>;
    // numbers that do not parse read as 0.
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    // Copies keep every field, time and details included, as the copies of
    // all other events do: the views show the time of what they hold.
    LogbookEvent *clone() const override { return new LogAddTracepoint(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    QString mFunction;
    QString mFile;
    int mLine = 0;
    // -1 until the file reader fills it.
    int mTracepointId = -1;
};

Q_DECLARE_METATYPE(LogAddTracepoint)

// A tracepoint the user changed (its variables set anew); the same fields.
class LogEditTracepoint : public LogAddTracepoint
{
public:
    static const QString kTagName;

    LogEditTracepoint();
    LogEditTracepoint(const QString &function, const QString &file, int line, int tracepointId,
                      const QString &text, const CompactSet<int> &ranks);

    LogbookEvent *clone() const override { return new LogEditTracepoint(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }
};

Q_DECLARE_METATYPE(LogEditTracepoint)

// The other events, for the many makers that include this header alone.
#include "debugger/logbook/logdata.h"
#include "debugger/logbook/logleaks.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"

#include "debugger/logbook/logbook.h"
