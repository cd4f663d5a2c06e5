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
