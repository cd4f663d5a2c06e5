#pragma once

#include "kivutilgui_global.h"

#include <QFont>
#include <QStringList>

// Splits a one-line command into arguments: blanks separate, double quotes
// group, and three double quotes in a row stand for one literal quote.
KIVUTILGUI_EXPORT QStringList parseCombinedArgString(const QString &command);

// A monospaced font at the point size: a well-known terminal family when one
// is usable, else the best-scoring family of the font database.
KIVUTILGUI_EXPORT QFont findGoodFont(int pointSize);

// True when the family, at the point size in normal weight, draws "0", "a"
// and "A" with a width: enough to show code in it.
KIVUTILGUI_EXPORT bool isUsableCodeFont(const QString &family, int pointSize);

// The family findGoodFont chooses, against the caller's own preferences:
// among the installed families that equal an entry of preferred exactly and
// are usable, the one whose entry stands latest; when there is none, the
// best-scoring usable family of the font database (fixed pitch, scalable,
// every style smooth at smoothPointSize, an upright bold and a light italic
// style; ties go to the family listed first). Empty when no family is usable.
// Needs a GUI application object.
KIVUTILGUI_EXPORT QString findGoodFontFamily(const QStringList &preferred, int pointSize,
                                             int smoothPointSize);
