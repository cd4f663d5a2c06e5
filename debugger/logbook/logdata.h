#pragma once

#include "common/utils/compactset.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

// A piece of program state the logbook keeps beside its messages (a stack,
// the locals, an evaluation), for the offline logs to write out.
class LogData
{
public:
    // The numbers are those of the logbook files; only grows at the end.
    enum Type {
        Unknown = 0,
        Stacks = 1,
        CurrentStack = 2,
        Locals = 3,
        Evaluate = 4,
        VariablesForStacks = 5,
    };

    // The value tags of a variable's entry in locals and evaluations data,
    // joined by "," in this order: its values differ across processes
    // ("EQUAL"), its value changed since the last stop ("CHANGED").
    static const QString TAG_DIFFER;
    static const QString TAG_CHANGED;

    LogData() = default;
    static LogData create(Type type, const QVariant &data, const CompactSet<int> &ranks);

    // The element name of a type in logbook files ("CurrentStack"); a
    // number outside the table is "Unknown".
    static QString tagName(Type type);
    // The type of an element name, exactly as written; Unknown for any other.
    static Type typeFromTag(const QString &tag);

    Type type() const { return m_type; }
    QVariant data() const { return m_data; }
    CompactSet<int> ranks() const { return m_ranks; }
    // Hands the event to the logbook.
    void log() const;

private:
    Type m_type = Unknown;
    QVariant m_data;
    CompactSet<int> m_ranks;
};

Q_DECLARE_METATYPE(LogData)
