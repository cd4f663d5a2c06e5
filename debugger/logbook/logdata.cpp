#include "debugger/logbook/logdata.h"

#include "debugger/logbook/logmessage.h"

#include <iterator>

const QString LogData::TAG_DIFFER = QStringLiteral("EQUAL");
const QString LogData::TAG_CHANGED = QStringLiteral("CHANGED");

namespace {
// Indexed by type.
const char *const tags[]
    = {"Unknown", "Stacks", "CurrentStack", "Locals", "Evaluate", "VariablesForStacks"};
} // namespace

LogData LogData::create(Type type, const QVariant &data, const CompactSet<int> &ranks)
{
    LogData event;
    event.m_type = type;
    event.m_data = data;
    event.m_ranks = ranks;
    return event;
}

QString LogData::tagName(Type type)
{
    const int index = int(type);
    if (index < 0 || index >= int(std::size(tags)))
        return QString::fromLatin1(tags[Unknown]);
    return QString::fromLatin1(tags[index]);
}

LogData::Type LogData::typeFromTag(const QString &tag)
{
    for (int i = 0; i < int(std::size(tags)); ++i) {
        if (tag == QLatin1String(tags[i]))
            return Type(i);
    }
    return Unknown;
}

void LogData::log() const
{
    emit Logbook::instance()->dataLogged(*this);
}
