#include "debugger/memory/memorydebugger.h"

#include "common/config/kivconfig.h"
#include "common/utils/suiteenv.h"
#include "debugger/session/vprocess.h"
#include "debugger/values/suppression.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtDebug>

namespace {

struct Level
{
    const char *key;
    const char *name;
    const char *options;
};

const Level levels[] = {
    {"none", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast"), "basic"},
    {"runtime", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast / Balanced"),
     "basic,check-fence,free-protect"},
    {"low", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced"),
     "basic,check-fence,free-protect,free-blank,alloc-blank"},
    {"medium", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced / Thorough"),
     "check-fence,check-heap,realloc-copy,free-protect,free-blank,alloc-blank"},
    {"high", QT_TRANSLATE_NOOP("MemoryDebugger", "Thorough"),
     "check-fence,check-heap,check-blank,check-funcs,realloc-copy,free-protect,free-blank,"
     "alloc-blank"},
};

const Level *findLevel(const QString &level)
{
    for (const Level &entry : levels) {
        if (level == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

bool isCustom(const QString &level)
{
    return level.startsWith(QLatin1String("custom:"));
}

void unrecognised(const QString &level)
{
    qDebug("Unrecognised memory debugging level: %s", qPrintable(level));
}

// Appends an item, after a comma unless nothing but blanks came before.
void appendItem(QString &text, const QString &item)
{
    if (!text.trimmed().isEmpty())
        text += QLatin1Char(',');
    text += item;
}

} // namespace

MemoryDebugger::MemoryDebugger(QWidget *parent)
    : QObject(parent)
    , mParentWidget(parent)
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(QStringLiteral("memdebug"), this, SLOT(settingsChanged()));
}

QString MemoryDebugger::nameForLevel(const QString &level)
{
    if (const Level *entry = findLevel(level))
        return QCoreApplication::translate("MemoryDebugger", entry->name);
    if (isCustom(level))
        return QCoreApplication::translate("MemoryDebugger", "Custom");
    unrecognised(level);
    return QString();
}

QString MemoryDebugger::optionsForLevel(const QString &level)
{
    if (const Level *entry = findLevel(level))
        return QLatin1String(entry->options);
    if (isCustom(level))
        return level.mid(level.indexOf(QLatin1Char(':')) + 1);
    unrecognised(level);
    return QString();
}

QString MemoryDebugger::dmallocOptions() const
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return QString();
    QString text = optionsForLevel(config->getMemoryDebuggingSetting());
    if (config->getMemoryDebuggingInterval() >= 0)
        appendItem(text, QStringLiteral("inter=%1").arg(config->getMemoryDebuggingInterval()));
    if (!config->getMemoryDebuggingGuardPageOptions().isEmpty())
        appendItem(text, config->getMemoryDebuggingGuardPageOptions());
    if (config->isMemoryDebuggingBacktracesEnabled()) {
        if (!text.contains(QLatin1String("stack-depth=")))
            appendItem(text, QStringLiteral("stack-depth=50"));
        appendItem(text, QStringLiteral("cumulative-totals"));
    }
    if (suiteEnvFlag("DMALLOC_DEBUG_LOG"))
        appendItem(text, QStringLiteral("debug=0x2000000"));
    const qlonglong threshold = config->isMemoryDebuggingThresholdEnabled()
            ? config->getMemoryDebuggingThreshold()
            : -1;
    appendItem(text, QStringLiteral("threshold=%1").arg(threshold));
    return text;
}

void MemoryDebugger::sendSettings(const CompactSet<int> &ranks)
{
    const KIVConfig *config = KIVConfig::getInstance();
    const CompactSet<int> subset = config ? config->getMemoryDebuggingSubset() : KIVConfig::AllRanks;
    const SuppressionList suppressions;
    VProcess::setMemoryDebuggingSettings(ranks.intersected(subset), dmallocOptions(),
                                         suppressions);
    VProcess::setMemoryDebuggingSettings(ranks.subtracted(subset), QString(), suppressions);
}

void MemoryDebugger::settingsChanged()
{
    sendSettings(VProcess::getAllRanks());
}

void MemoryDebugger::numProcsChanged()
{
    const CompactSet<int> fresh = VProcess::getAllRanks().subtracted(mSentRanks);
    sendSettings(fresh);
    mSentRanks.unite(fresh);
}
