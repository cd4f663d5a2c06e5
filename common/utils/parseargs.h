#pragma once

#include <QString>
#include <QStringList>

// Splits a typed command line into arguments the way a shell would: blanks
// separate, double quotes group with backslash escapes, single quotes group
// literally, and touching parts join into one argument. Line feeds separate
// too unless the suite setting ALLOW_NEWLINE_IN_ARGS is on.
QStringList parseArgs(const QString &line);
