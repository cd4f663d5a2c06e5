#pragma once

#include "common/utils/compactset.h"

#include <QDateTime>
#include <QString>

class QStringRef;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

class LogAddTracepoint;
class LogData;
class LogEditTracepoint;
class LogLeaks;
class LogMessage;
class LogOutput;
class LogRawOutput;
class LogStop;
class LogTracepoints;

// One record of the session's logbook. Every part of the debugger makes
// events where it observes something and hands them on with log(); the
// consumers (the logbook view, the reports, the console logs) never test an
// event's class but let it visit them.
//
// log() transfers no ownership: callers often log an event on their stack,
// and every receiver that keeps one keeps its own clone().
class LogbookEvent
{
public:
    // One operation per concrete class; accept() calls the one of the most
    // derived class only (a stop never reaches visit(const LogMessage *)).
    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        virtual void visit(const LogMessage *event) = 0;
        virtual void visit(const LogOutput *event) = 0;
        virtual void visit(const LogStop *event) = 0;
        virtual void visit(const LogData *event) = 0;
        virtual void visit(const LogTracepoints *event) = 0;
        virtual void visit(const LogAddTracepoint *event) = 0;
        virtual void visit(const LogEditTracepoint *event) = 0;
        virtual void visit(const LogRawOutput *event) = 0;
        virtual void visit(const LogLeaks *event) = 0;
    };

    // The event's part of its element in a logbook file; the common
    // attributes come first:
    //   <element-name time="ms since 1970 UTC" ranks="0-3,7">children</...>
    // Every override first calls its base class's version.
    virtual void writeXmlAttributes(QXmlStreamWriter &writer) const;
    virtual void writeXmlElements(QXmlStreamWriter &writer) const;
    virtual void readXmlAttributes(QXmlStreamAttributes &attributes);
    // One child element whose start tag the reader has just delivered; true
    // when this class or a base took it (and read it through its end tag).
    virtual bool readXmlElement(const QString &name, QXmlStreamReader &reader);

    virtual ~LogbookEvent() = default;

    // A copy of the same class with every field; the caller owns it.
    virtual LogbookEvent *clone() const = 0;
    // No event has a script of its own.
    virtual QString toScript() const { return QString(); }
    virtual void accept(Visitor *visitor) const = 0;

    // Hands the event to every registered offline log, in order, and
    // returns when each has handled it (the offline support's log()).
    void log() const;

    // The whole element of the event.
    void generateXml(QXmlStreamWriter &writer) const;
    // Reads the event from the element whose start tag the reader has just
    // delivered, through to that element's end tag (or the reader's error).
    void readXml(QXmlStreamReader &reader);
    // The child-element loop of readXml().
    void readXmlElements(QXmlStreamReader &reader);

    // The name of the element that stands for the event's class in a
    // logbook file; the logbook model also removes events by it.
    const QString &elementName() const { return mElementName; }
    // The local time of an instant, as the events hold their times.
    static QDateTime localTime(qint64 msecsSinceEpoch);
    // Local time, set when the event was made; a logbook file replaces it.
    // A time given in local time, UTC or at an offset from UTC (as
    // localTime() makes them) comes back as it was given; one in a named
    // zone comes back at that zone's offset of its instant.
    QDateTime time() const;
    // The instant of time() in ms since 1970 UTC where time() would
    // give it exactly without being made (a time at an offset from UTC, as
    // every event read from a file holds); false otherwise.
    bool instantMs(qint64 *msecs) const
    {
        if (mTimeKind != TimeKind::AtOffset)
            return false;
        *msecs = mMsecs;
        return true;
    }
    void setTime(const QDateTime &time);
    // The ranks of the processes the event concerns; may be empty.
    const CompactSet<int> &ranks() const { return mRanks; }

protected:
    explicit LogbookEvent(const CompactSet<int> &ranks);
    LogbookEvent(const LogbookEvent &) = default;
    LogbookEvent &operator=(const LogbookEvent &) = default;

    // What a logbook file repeats from event to event is held once: the
    // set of ranks a text stands for, and short texts (channels, sources,
    // prefixes, names). Each is an implicitly shared copy, so a change to
    // one event's copy leaves the others as they are. Only the latest
    // values read on the thread are remembered.
    static CompactSet<int> sharedRanks(const QString &text);
    static QString sharedText(const QStringRef &text);
    static QString sharedText(const QString &text);
    // An element's text without the spare room the reader's growing left
    // in it: a large logbook keeps millions of them.
    static QString readTextElement(QXmlStreamReader &reader);
    static QString withoutSpareRoom(const QString &text);

    QString mElementName;
    // Shared with the maker's set: events of many ranks stay cheap.
    CompactSet<int> mRanks;

private:
    // A QDateTime at an offset holds a heap record of its own, which a
    // logbook of a million events would hold a million times. The instant
    // and offset are kept instead, and the QDateTime made when asked for.
    enum class TimeKind : quint8 {
        AtOffset, // mMsecs at mOffset seconds east of UTC (UTC at 0)
        Local, // mMsecs in Qt::LocalTime
        Invalid,
    };
    // Milliseconds since 1970 UTC.
    qint64 mMsecs = 0;
    int mOffset = 0;
    TimeKind mTimeKind = TimeKind::AtOffset;
};
