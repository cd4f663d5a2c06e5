#include "debugger/logbook/logdata.h"

#include <QCoreApplication>

#include <iterator>

const QString LOG_RANK_AND_THREAD = QStringLiteral("_internal_rank_and_thread_");
const QString LogData::TAG_DIFFER = QStringLiteral("EQUAL");
const QString LogData::TAG_CHANGED = QStringLiteral("CHANGED");

namespace {
// Indexed by type.
const char *const tags[]
    = {"Unknown", "Stacks", "CurrentStack", "Locals", "Evaluate", "VariablesForStacks"};
const char *const captions[] = {QT_TRANSLATE_NOOP("QObject", "Unknown"),
                                QT_TRANSLATE_NOOP("QObject", "Stacks"),
                                QT_TRANSLATE_NOOP("QObject", "Current Stack"),
                                QT_TRANSLATE_NOOP("QObject", "Locals"),
                                QT_TRANSLATE_NOOP("QObject", "Evaluate"),
                                QT_TRANSLATE_NOOP("QObject", "Variables for Stacks")};

int tableIndex(LogData::Type type)
{
    const int index = int(type);
    return index < 0 || index >= int(std::size(tags)) ? int(LogData::Unknown) : index;
}
} // namespace

LogData::LogData(Type type, const CompactSet<int> &ranks)
    : LogbookEvent(ranks)
    , mType(type)
{
    mElementName = QStringLiteral("data-event");
}

LogData LogData::create(Type type, const QVariant &data, const CompactSet<int> &ranks)
{
    LogData event(type, ranks);
    event.mData = data;
    return event;
}

LogData *LogData::empty()
{
    return new LogData(Unknown, CompactSet<int>());
}

QString LogData::getTagNameForType(Type type)
{
    return QString::fromLatin1(tags[tableIndex(type)]);
}

LogData::Type LogData::typeFromTag(const QString &tag)
{
    for (int i = 0; i < int(std::size(tags)); ++i) {
        if (tag == QLatin1String(tags[i]))
            return Type(i);
    }
    return Unknown;
}

QString LogData::toI18Nstring(Type type)
{
    return QCoreApplication::translate("QObject", captions[tableIndex(type)]);
}
