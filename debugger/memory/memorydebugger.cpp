#include "debugger/memory/memorydebugger.h"

#include <QCoreApplication>
#include <QtDebug>

QString MemoryDebugger::nameForLevel(const QString &level)
{
    static const struct
    {
        const char *key;
        const char *name;
    } levels[] = {
        {"none", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast")},
        {"runtime", QT_TRANSLATE_NOOP("MemoryDebugger", "Fast / Balanced")},
        {"low", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced")},
        {"medium", QT_TRANSLATE_NOOP("MemoryDebugger", "Balanced / Thorough")},
        {"high", QT_TRANSLATE_NOOP("MemoryDebugger", "Thorough")},
    };
    for (const auto &entry : levels) {
        if (level == QLatin1String(entry.key))
            return QCoreApplication::translate("MemoryDebugger", entry.name);
    }
    if (level.startsWith(QLatin1String("custom:")))
        return QCoreApplication::translate("MemoryDebugger", "Custom");
    qDebug("Unrecognised memory debugging level: %s", qPrintable(level));
    return QString();
}
