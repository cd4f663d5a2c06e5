#include "common/utils/focusmode.h"

QString focusModeToString(FocusMode mode)
{
    switch (mode) {
    case FocusGroup:
        return QStringLiteral("group");
    case FocusProcess:
        return QStringLiteral("process");
    case FocusThread:
        return QStringLiteral("thread");
    }
    return QStringLiteral("unknown");
}

int focusModeFromString(const QString &text)
{
    if (text == QLatin1String("group"))
        return FocusGroup;
    if (text == QLatin1String("process"))
        return FocusProcess;
    if (text == QLatin1String("thread"))
        return FocusThread;
    return -1;
}
