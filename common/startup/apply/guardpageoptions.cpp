/*
 * Turns the stored guard-page text into a GuardPageOptions by walking its comma-separated parts
 * from left to right, so a later part overrides what an earlier one set.
 */
#include "common/startup/apply/guardpageoptions.h"

#include <QStringList>
#include <QtDebug>

GuardPageOptions parseGuardPageOptions(const QString &text)
{
    GuardPageOptions options;
    static const QString pagesPrefix = QStringLiteral("guard-pages=");
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("check-guard-top")) {
            options.enabled = true;
            options.after = true;
            continue;
        }
        if (part == QLatin1String("check-guard-bottom")) {
            options.enabled = true;
            options.after = false;
            continue;
        }
        // Clears only the enabled flag; the side and page count read so far stay.
        if (part == QLatin1String("off")) {
            options.enabled = false;
            continue;
        }
        // A count that is not a number falls through to the log below and leaves the pages
        // unchanged.
        if (part.startsWith(pagesPrefix)) {
            bool ok = false;
            const int pages = part.mid(pagesPrefix.size()).toInt(&ok);
            if (ok) {
                options.pages = pages;
                continue;
            }
        }
        qDebug("Error: unknown guard page option: %s", qPrintable(part));
    }
    return options;
}
