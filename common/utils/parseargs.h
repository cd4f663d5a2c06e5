#pragma once

#include <QString>
#include <QStringList>

// Splits a typed command line into arguments the way a shell would: blanks
// separate, double quotes group with backslash escapes, single quotes group
// literally, and touching parts join into one argument. Line feeds separate
// too unless the suite setting ALLOW_NEWLINE_IN_ARGS is on.
QStringList parseArgs(const QString &line);

// The arguments as one line that parseArgs reads back into the same list:
// an argument is quoted only where parseArgs would split or change it (a
// blank, a line feed, a quote, a backslash, or nothing at all); the rest,
// ">" and "$HOME" among it, is written as typed.
QString joinArgs(const QStringList &args);
