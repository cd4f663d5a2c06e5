#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Small string transformations shared across the program.
namespace StringUtils {

// One command line from arguments, each quoted when it would not survive a
// shell or parseArgs as it is: "my file" -> "\"my file\"". Inside the double
// quotes backslash, double quote and backtick (and "$" with escapeDollar) are
// escaped with a backslash. Every caller passes escapeDollar true.
QString escapeAndFoldCommandLineArguments(const QList<QString> &args, bool escapeDollar);

// Escaping by a replacement table, character -> escaped form. The default
// table escapes line feed, double quote, single quote and backslash.
QString escapeSpecialCharacters(const QString &text);
QString escapeSpecialCharacters(const QString &text, const QMap<QChar, QString> &table);
// The reverse: at each backslash, the first table entry (in key order) whose
// escaped form starts there gives its character.
QString unescapeSpecialCharacters(const QString &text);
QString unescapeSpecialCharacters(const QString &text, const QMap<QChar, QString> &table);

// "&" -> "&&", so menu entries show the ampersand.
QString doubleUpAmpersands(const QString &text);
// A new[]-allocated, null-terminated array of strdup()ed local 8-bit strings;
// the caller owns both.
char **toLocal8Bit(const QStringList &list);
// "  hello   WORLD " -> "Hello World".
QString titleCase(const QString &text);
// Position of the "(" matching the last ")", or -1.
int indexOfLastMatchedParentheses(const QString &text);

} // namespace StringUtils
