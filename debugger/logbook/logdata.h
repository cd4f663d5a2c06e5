#pragma once

#include "common/utils/compactset.h"
#include "debugger/logbook/logbookevent.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

// The key under which each entry of a variables-for-stacks payload carries
// the text of the processes and threads of its stack item; the offline logs
// read it and take it out before they show the variables.
extern const QString LOG_RANK_AND_THREAD;

// A snapshot of what a view showed (the merged stacks, the current stack,
// the locals, the evaluations, the variables of every stack), for the
// offline logs to print at stops and the logbook view to show. The payload
// is a tree of values whose shape each producer and consumer agree on.
class LogData : public LogbookEvent
{
public:
    // The numbers are those of the logbook files; only grows at the end.
    enum Type : int {
        Unknown = 0,
        Stacks = 1,
        CurrentStack = 2,
        Locals = 3,
        Evaluate = 4,
        VariablesForStacks = 5,
    };

    // Markers the variable views put into a variable's tag text: its values
    // differ across processes ("EQUAL"), its value changed ("CHANGED").
    static const QString TAG_DIFFER;
    static const QString TAG_CHANGED;

    LogData()
        : LogData(Unknown, CompactSet<int>())
    {
    }
    LogData(Type type, const CompactSet<int> &ranks);
    static LogData create(Type type, const QVariant &data, const CompactSet<int> &ranks);
    // An empty snapshot on the heap for the logbook file reader to fill.
    static LogData *empty();

    // The payload element name of a type in logbook files ("CurrentStack");
    // a number outside the table is "Unknown".
    static QString getTagNameForType(Type type);
    static QString tagName(Type type) { return getTagNameForType(type); }
    // The type of an element name, exactly as written; Unknown for any other.
    static Type typeFromTag(const QString &tag);
    // The translated caption ("Variables for Stacks"); that of "Unknown" for
    // a number outside the table.
    static QString toI18Nstring(Type type);
    QString caption() const { return toI18Nstring(mType); }

    Type type() const { return mType; }
    // A shared copy of the value tree.
    const QVariant &data() const { return mData; }

    //   <data-event ... type="3"><Locals>one value</Locals></data-event>
    // The payload element of any real type is taken, whatever "type" says;
    // a "type" that names no payload becomes the payload's.
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    void writeXmlElements(QXmlStreamWriter &writer) const override;
    void readXmlAttributes(QXmlStreamAttributes &attributes) override;
    bool readXmlElement(const QString &name, QXmlStreamReader &reader) override;

    // The value format of payloads, one value as one element:
    //   <string>text</string>  <pixmap>PNG in Base64</pixmap>
    //   <list>values</list>    <map><value key="k">value</value>...</map>
    // A variable map is written as nested maps of its members' names; a
    // value of any other kind is not written.
    static void recursiveWriteXml(const QVariant &value, QXmlStreamWriter &writer);
    // One value whose start tag, of that name, has just been read; an
    // invalid value, the element left unread, for a name of no value.
    static QVariant readVariant(const QString &name, QXmlStreamReader &reader);
    // The items of a "list" or "map" element; true unless the reader failed.
    static bool listReadXml(const QString &name, QList<QVariant> &list, QXmlStreamReader &reader);
    static bool mapReadXml(const QString &name, QMap<QString, QVariant> &map,
                           QXmlStreamReader &reader);
    // The payload element of that name: its last value child wins.
    static bool firstLevelReadXml(const QString &name, QVariant &value, QXmlStreamReader &reader);

    LogbookEvent *clone() const override { return new LogData(*this); }
    void accept(Visitor *visitor) const override { visitor->visit(this); }

private:
    Type mType = Unknown;
    QVariant mData;
};

Q_DECLARE_METATYPE(LogData)
