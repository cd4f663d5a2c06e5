/*
 * Checks string helpers row by row: folding arguments into a command line, escaping and its
 * reverse, small text changes, the search for parentheses, focus mode names and arrays of C
 * strings. Folding is tested in three ways: against the exact text, read back by parseArgs(), and
 * run by a real shell, the last two comparing with the arguments they began from. Arrays of C
 * strings are turned into lists by fromCStrings() for comparison and then released by the test,
 * which owns them.
 */
#include "common/utils/cstrings.h"
#include "common/utils/focusmode.h"
#include "common/utils/parseargs.h"
#include "common/utils/stringutils.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdlib>

using CharTable = QMap<QChar, QString>;

namespace {

// Reads up to the terminating null pointer. A null array gives an empty list, just like an array
// that holds only the terminator, so a test that must tell them apart checks the pointer itself.
QStringList fromCStrings(char **array)
{
    QStringList list;
    for (char **p = array; p && *p; ++p)
        list << QString::fromLocal8Bit(*p);
    return list;
}

} // namespace

class TestStringUtils : public QObject
{
    Q_OBJECT

private slots:
    void fold_data();
    void fold();
    void foldReadsBack_data();
    void foldReadsBack();
    void foldThroughShell_data();
    void foldThroughShell();
    void escape_data();
    void escape();
    void unescape_data();
    void unescape();
    void unescapeSharesPlainText();
    void smallTransforms_data();
    void smallTransforms();
    void parentheses_data();
    void parentheses();
    void toLocal8Bit();
    void focusModes_data();
    void focusModes();
    void strsplit_data();
    void strsplit();
    void strdupAndFree();
};

void TestStringUtils::fold_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("escapeDollar");
    QTest::addColumn<QString>("line");

    // One argument for each case: nothing to quote, a blank, a backslash and a dollar sign.
    const QStringList example{"-n", "my file", "a\\b", "$HOME"};
    QTest::newRow("example") << example << true << "-n \"my file\" \"a\\\\b\" \"\\$HOME\"";
    // With the dollar kept, nothing else in $HOME calls for quotes, so it stays bare and a shell
    // would expand it.
    QTest::newRow("example, dollar kept") << example << false << "-n \"my file\" \"a\\\\b\" $HOME";
    QTest::newRow("plain") << QStringList{"a", "--x=1", "/p/q"} << true << "a --x=1 /p/q";
    QTest::newRow("double quote") << QStringList{"say \"hi\""} << true << "\"say \\\"hi\\\"\"";
    // Without the pair of quotes the empty argument would vanish and the line would read back as
    // two arguments instead of three.
    QTest::newRow("empty") << QStringList{"a", "", "b"} << true << "a \"\" b";
    QTest::newRow("semicolon") << QStringList{"a;rm"} << true << "\"a;rm\"";
    QTest::newRow("backtick") << QStringList{"`id`"} << true << "\"\\`id\\`\"";
    QTest::newRow("substitution") << QStringList{"$(id)"} << true << "\"\\$(id)\"";
    // Parentheses need quotes whether or not the dollar sign is escaped.
    QTest::newRow("substitution, dollar kept") << QStringList{"x(1)"} << false << "\"x(1)\"";
    QTest::newRow("glob") << QStringList{"*.c"} << true << "\"*.c\"";
    QTest::newRow("single quote") << QStringList{"it's"} << true << "\"it's\"";
    // A tab or line feed is put between the quotes as it is; it does not become a backslash and a
    // letter.
    QTest::newRow("tab") << QStringList{"a\tb"} << true << "\"a\tb\"";
    QTest::newRow("line feed") << QStringList{"a\nb"} << true << "\"a\nb\"";
    QTest::newRow("redirect and pipe") << QStringList{">x", "a|b", "a&"} << true
                                       << "\">x\" \"a|b\" \"a&\"";
    QTest::newRow("comment and tilde") << QStringList{"#c", "~"} << true << "\"#c\" \"~\"";
    QTest::newRow("history and brackets") << QStringList{"!1", "[a]", "?"} << true
                                          << "\"!1\" \"[a]\" \"?\"";
    QTest::newRow("no arguments") << QStringList() << true << "";
}

void TestStringUtils::fold()
{
    QFETCH(QStringList, args);
    QFETCH(bool, escapeDollar);
    QFETCH(QString, line);
    QCOMPARE(StringUtils::escapeAndFoldCommandLineArguments(args, escapeDollar), line);
}

// These rows also feed foldThroughShell(), so each of them must survive both parseArgs() and a
// shell.
void TestStringUtils::foldReadsBack_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("example") << QStringList{"-n", "my file", "a\\b", "$HOME"};
    QTest::newRow("empty ones") << QStringList{"", "x", ""};
    QTest::newRow("quotes") << QStringList{"'", "\"", "a'b\"c", "\\\""};
    QTest::newRow("line feeds") << QStringList{"a\nb", "\n"};
    QTest::newRow("metacharacters") << QStringList{"`;|&<>()*?[]#~'!\t\n$"};
    // The backslash at the end has to be doubled inside the quotes. A single one would escape the
    // closing quote and the argument would run on into the next.
    QTest::newRow("trailing backslash") << QStringList{"a\\", "\\"};
}

// Every folded line splits back into the same arguments.
void TestStringUtils::foldReadsBack()
{
    QFETCH(QStringList, args);
    QCOMPARE(parseArgs(StringUtils::escapeAndFoldCommandLineArguments(args, true)), args);
}

void TestStringUtils::foldThroughShell_data()
{
    // Must come first, because it also adds the "args" column that the extra row below fills.
    foldReadsBack_data();
    QTest::newRow("expansions") << QStringList{"$HOME", "${PATH}", "`echo x`", "$(echo y)",
                                               "~root", "*", "a;echo z"};
}

// The folded line reaches shells: each argument arrives unchanged, nothing
// is expanded, substituted or run.
void TestStringUtils::foldThroughShell()
{
    QFETCH(QStringList, args);
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (sh.isEmpty())
        QSKIP("needs /bin/sh (package dash)");
    QProcess shell;
    // printf repeats its format for each argument and ends each with a NUL byte. An argument
    // cannot contain that byte, so line feeds inside arguments do not disturb the split below.
    shell.start(sh, {QStringLiteral("-c"),
                     QStringLiteral("printf '%s\\0' ")
                         + StringUtils::escapeAndFoldCommandLineArguments(args, true)});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(shell.exitCode(), 0);
    QList<QByteArray> parts = shell.readAllStandardOutput().split('\0');
    // The output ends with a NUL, so the split leaves an empty piece behind it. For "", "x", "" it
    // gives four pieces, and taking the last one off leaves the three arguments.
    QCOMPARE(parts.takeLast(), QByteArray());
    QStringList got;
    for (const QByteArray &part : qAsConst(parts))
        got << QString::fromLocal8Bit(part);
    QCOMPARE(got, args);
}

void TestStringUtils::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    // The line feed becomes a backslash and an n; both kinds of quote and the backslash get a
    // backslash in front. Other characters, such as the tab two rows below, stay as they are.
    QTest::newRow("all four") << "a\n\"b\"'c'\\" << "a\\n\\\"b\\\"\\'c\\'\\\\";
    QTest::newRow("nothing to do") << "plain text" << "plain text";
    QTest::newRow("tab kept") << "a\tb" << "a\tb";
    QTest::newRow("empty") << "" << "";
}

void TestStringUtils::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(StringUtils::escapeSpecialCharacters(text), escaped);
    // The same row is used in both directions, so a text that could not be restored from its
    // escaped form has no place in this table.
    QCOMPARE(StringUtils::unescapeSpecialCharacters(escaped), text);
}

void TestStringUtils::unescape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CharTable>("table");
    QTest::addColumn<QString>("result");

    const CharTable none;
    const CharTable pct{{QLatin1Char('%'), QStringLiteral("%25")}, {QLatin1Char('a'), QStringLiteral("\\x")}};
    QTest::newRow("unknown escape") << "\\t" << none << "\\t";
    QTest::newRow("unknown escape, default") << "a\\tb" << CharTable{{QLatin1Char('\n'), "\\n"}}
                                             << "a\\tb";
    // The table's form is two backslashes. The text ends after one, so there is no match and the
    // backslash stays.
    QTest::newRow("trailing backslash") << "ab\\" << CharTable{{QLatin1Char('\\'), "\\\\"}}
                                        << "ab\\";
    QTest::newRow("empty table") << "a\\\\b" << none << "a\\\\b";
    // Forms are looked up only where the text has a backslash. "%25" is in the table but does not
    // begin with one, so it stays, while "\x" becomes "a".
    QTest::newRow("only at backslashes") << "%25\\x" << pct << "%25a";
    // Both forms match here. The table is walked in key order and '1' comes before '2', so "\a" is
    // replaced and the b remains; the longer form does not win.
    QTest::newRow("key order decides") << "\\ab"
                                       << CharTable{{QLatin1Char('1'), "\\a"}, {QLatin1Char('2'), "\\ab"}}
                                       << "1b";
    // The text is two backslashes and an n. The pair becomes one backslash and reading goes on
    // behind it, so that backslash is not joined with the n to make a line feed. Replacing one
    // form after the other through the whole text would get this wrong.
    QTest::newRow("doubled backslash then n") << "\\\\n" << CharTable{{QLatin1Char('\n'), "\\n"}, {QLatin1Char('\\'), "\\\\"}}
                                              << "\\n";
    // An empty form would match at any place without using up a character, so it must not be
    // replaced.
    QTest::newRow("empty form ignored") << "a\\b" << CharTable{{QLatin1Char('x'), ""}} << "a\\b";
}

void TestStringUtils::unescape()
{
    QFETCH(QString, text);
    QFETCH(CharTable, table);
    QFETCH(QString, result);
    QCOMPARE(StringUtils::unescapeSpecialCharacters(text, table), result);
}

void TestStringUtils::unescapeSharesPlainText()
{
    const QString text = QStringLiteral("no escapes here");
    const QString result = StringUtils::unescapeSpecialCharacters(text);
    // Compares addresses, not contents: a text without a backslash comes back sharing its data
    // with the argument, with no copy made. constData() matters here, since data() could detach
    // the string.
    QCOMPARE(result.constData(), text.constData());
}

void TestStringUtils::smallTransforms_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // Blanks at the ends go, runs of them shrink to one, and letters after the first of a word
    // become lower case.
    QTest::newRow("title case") << "titleCase" << "  hello   WORLD " << "Hello World";
    QTest::newRow("title case, one word") << "titleCase" << "mPI" << "Mpi";
    QTest::newRow("title case, empty") << "titleCase" << "" << "";
    QTest::newRow("title case, blanks") << "titleCase" << "   " << "";
    // Each ampersand is doubled on its own. "&&" becomes "&&&&" and is not taken for one that was
    // doubled before.
    QTest::newRow("ampersands") << "doubleUpAmpersands" << "A & B && C" << "A && B &&&& C";
    QTest::newRow("no ampersand") << "doubleUpAmpersands" << "plain" << "plain";
}

void TestStringUtils::smallTransforms()
{
    QFETCH(QString, function);
    QFETCH(QString, text);
    QFETCH(QString, result);
    // Any name other than "titleCase" in the function column leads to doubleUpAmpersands().
    if (function == QLatin1String("titleCase"))
        QCOMPARE(StringUtils::titleCase(text), result);
    else
        QCOMPARE(StringUtils::doubleUpAmpersands(text), result);
}

void TestStringUtils::parentheses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");

    // The last closing parenthesis is at 7 and its partner is the outer one at 1, not the nearer
    // one at 3.
    QTest::newRow("nested") << "f(a(b)c)" << 1;
    QTest::newRow("no opening") << "a)b" << -1;
    QTest::newRow("no closing") << "x(y" << -1;
    QTest::newRow("last pair") << "f(a) g(b)" << 6;
    // The last closing parenthesis has no partner, so the result is -1 although a complete pair
    // stands before it.
    QTest::newRow("unbalanced inside") << "(a))" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestStringUtils::parentheses()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(StringUtils::indexOfLastMatchedParentheses(text), index);
}

void TestStringUtils::toLocal8Bit()
{
    const QStringList list{"prog", "", "arg two"};
    char **array = StringUtils::toLocal8Bit(list);
    QCOMPARE(fromCStrings(array), list);
    // The terminator comes after all three entries; the empty string at index 1 is an entry of its
    // own and does not end the array.
    QVERIFY(array[3] == nullptr);
    // The strings are released with free() but the array with delete[], so m_strfreev() is not
    // used for this array.
    for (char **p = array; *p; ++p)
        free(*p);
    delete[] array;

    // An empty list still gives an array, holding just the terminator, which has to be deleted
    // too.
    char **empty = StringUtils::toLocal8Bit(QStringList());
    QVERIFY(empty[0] == nullptr);
    delete[] empty;
}

void TestStringUtils::focusModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");

    QTest::newRow("group") << 0 << "group";
    QTest::newRow("process") << 1 << "process";
    QTest::newRow("thread") << 2 << "thread";
    QTest::newRow("other") << 3 << "unknown";
    QTest::newRow("negative") << -1 << "unknown";
}

void TestStringUtils::focusModes()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    // The cast lets rows pass numbers that have no name, such as 3 and -1; both give "unknown".
    QCOMPARE(focusModeToString(FocusMode(mode)), name);
    // The way back works for 0 to 2 only. "unknown" is not a name that can be read, so 3 comes
    // back as -1.
    QCOMPARE(focusModeFromString(name), mode >= 0 && mode <= 2 ? mode : -1);
    // These two do not depend on the row: names are case-sensitive, and a null string names no
    // mode.
    QCOMPARE(focusModeFromString(QStringLiteral("Thread")), -1);
    QCOMPARE(focusModeFromString(QString()), -1);
}

void TestStringUtils::strsplit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("delimiter");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("simple") << QByteArray("a,b,c") << QByteArray(",") << QStringList{"a", "b", "c"};
    // Three delimiters give four parts. Empty parts at the start, in a row and at the end are all
    // kept.
    QTest::newRow("empty parts") << QByteArray(",a,,") << QByteArray(",") << QStringList{"", "a", "", ""};
    QTest::newRow("long delimiter") << QByteArray("a::b") << QByteArray("::") << QStringList{"a", "b"};
    QTest::newRow("empty text") << QByteArray("") << QByteArray(",") << QStringList{""};
    // An empty delimiter matches before each character and at the end, so "ab" gives four parts,
    // the first and last of them empty.
    QTest::newRow("empty delimiter") << QByteArray("ab") << QByteArray("") << QStringList{"", "a", "b", ""};
    QTest::newRow("null delimiter") << QByteArray("ab") << QByteArray() << QStringList{"", "a", "b", ""};
    QTest::newRow("case-sensitive") << QByteArray("aXbxc") << QByteArray("x") << QStringList{"aXb", "c"};
}

void TestStringUtils::strsplit()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, delimiter);
    QFETCH(QStringList, parts);

    // constData() of a null QByteArray points to an empty string and is not null, so the null
    // delimiter has to be passed explicitly. Otherwise that row would only repeat the one with the
    // empty delimiter.
    char **array = m_strsplit(text.constData(), delimiter.isNull() ? nullptr : delimiter.constData());
    QVERIFY(array);
    QCOMPARE(fromCStrings(array), parts);
    m_strfreev(array);
}

void TestStringUtils::strdupAndFree()
{
    QVERIFY(m_strsplit(nullptr, ",") == nullptr);
    QVERIFY(m_strdup(nullptr) == nullptr);
    // There is nothing to compare; the call has to return without crashing.
    m_strfreev(nullptr);
    char *copy = m_strdup("text");
    QCOMPARE(QByteArray(copy), QByteArray("text"));
    // A copy from m_strdup() belongs to the caller and is released with free().
    free(copy);
}

QTEST_GUILESS_MAIN(TestStringUtils)
#include "tst_stringutils.moc"
