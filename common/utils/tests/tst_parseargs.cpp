/*
 * Checks how a command line is split into arguments and joined again, and how NaturalSortOrder
 * compares strings that may hold numbers. Splitting depends on an environment variable that is
 * read through a cache, so init() removes the variable and empties the cache before each row. The
 * join rows also go back through parseArgs(), which ties the two functions together. The
 * comparison rows expect exactly -1, 0 or 1.
 */
#include "common/utils/naturalsortorder.h"
#include "common/utils/parseargs.h"
#include "common/utils/suiteenv.h"

#include <QtTest>

class TestParseArgs : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("STRIX_ALLOW_NEWLINE_IN_ARGS");
        // Changing the environment is not enough: the cached settings would keep their old value.
        // Starting clean here also undoes what newlineAllowedBySetting() leaves behind.
        discardEnvCache();
    }

    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("args");

        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks only") << "   " << QStringList();
        QTest::newRow("run of blanks") << "a  b" << QStringList{"a", "b"};
        QTest::newRow("leading and trailing blanks") << "  a b  " << QStringList{"a", "b"};
        // Quotes produce an argument even with nothing between them, whereas blanks alone do not.
        QTest::newRow("empty double quotes") << "a \"\" b" << QStringList{"a", "", "b"};
        QTest::newRow("empty single quotes") << "a '' b" << QStringList{"a", "", "b"};
        // Quotes do not end an argument; text touching them on either side joins it.
        QTest::newRow("quotes join with text") << "x\"a b\"y" << QStringList{"xa by"};
        QTest::newRow("option with single quotes") << "--opt='1 2'" << QStringList{"--opt=1 2"};
        // Inside double quotes a backslash makes the next quote or backslash literal; inside
        // single quotes it is an ordinary character.
        QTest::newRow("escaped quote in double quotes") << "\"a\\\"b\"" << QStringList{"a\"b"};
        QTest::newRow("double backslash in double quotes") << "\"a\\\\b\"" << QStringList{"a\\b"};
        QTest::newRow("backslash kept in single quotes") << "'a\\b'" << QStringList{"a\\b"};
        // Outside quotes a backslash is dropped and protects nothing: the blank after it still
        // separates, two in a row both disappear, and a quote after it still opens.
        QTest::newRow("escaped blank still separates") << "a\\ b" << QStringList{"a", "b"};
        QTest::newRow("two backslashes") << "a\\\\b" << QStringList{"ab"};
        QTest::newRow("backslash before quote opens it") << "a\\\"b c\"" << QStringList{"ab c"};
        // A missing closing quote is no error; the argument runs to the end of the line, even if
        // it is empty.
        QTest::newRow("unclosed double quote") << "\"open to the end" << QStringList{"open to the end"};
        QTest::newRow("lone double quote at end") << "a \"" << QStringList{"a", ""};
        QTest::newRow("unclosed single quote") << "'x y" << QStringList{"x y"};
        QTest::newRow("single quote inside double") << "\"it's\"" << QStringList{"it's"};
        QTest::newRow("double quote inside single") << "'say \"hi\"'" << QStringList{"say \"hi\""};
        // A line feed separates like a blank unless quoted, but tabs and carriage returns belong
        // to the argument.
        QTest::newRow("line feed separates") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("line feed inside quotes") << "\"a\nb\"" << QStringList{"a\nb"};
        QTest::newRow("tab is ordinary") << "a\tb" << QStringList{"a\tb"};
        QTest::newRow("carriage return is ordinary") << "a\rb" << QStringList{"a\rb"};
        QTest::newRow("trailing backslash") << "a\\" << QStringList{"a"};
    }

    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, args);
        QCOMPARE(parseArgs(line), args);
    }

    void join_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("plain") << QStringList{"-n", "4"} << "-n 4";
        // Only what parseArgs() treats specially needs quotes. These characters mean something to
        // a shell but nothing to the parser, so they stay bare.
        QTest::newRow("shell characters as typed")
            << QStringList{">", "out.txt", "<in", "a|b", "$HOME", "*", "x;y", "&"}
            << "> out.txt <in a|b $HOME * x;y &";
        QTest::newRow("blank") << QStringList{"-x", "A B"} << "-x \"A B\"";
        QTest::newRow("empty") << QStringList{"a", "", "b"} << "a \"\" b";
        // Double quotes are used throughout, with an inner double quote or backslash escaped; the
        // single quote needs no escape there.
        QTest::newRow("quotes and backslash")
            << QStringList{"a\"b", "it's", "c\\d"} << "\"a\\\"b\" \"it's\" \"c\\\\d\"";
        QTest::newRow("line feed") << QStringList{"a\nb"} << "\"a\nb\"";
    }
    // The line parseArgs reads back into the same arguments, quoted only
    // where it must be.
    void join()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, line);
        QCOMPARE(joinArgs(args), line);
        // Read back under the default setting, where an unquoted line feed would split "a\nb" in
        // two.
        QCOMPARE(parseArgs(line), args);
    }

    void newlineAllowedBySetting()
    {
        qputenv("STRIX_ALLOW_NEWLINE_IN_ARGS", "1");
        discardEnvCache();
        // With the setting on, the line feed is an ordinary character and the blank alone
        // separates.
        QCOMPARE(parseArgs(QStringLiteral("a\nb c")), (QStringList{"a\nb", "c"}));
        // The value counts, not just its presence: "no" acts as if the variable were unset.
        qputenv("STRIX_ALLOW_NEWLINE_IN_ARGS", "no");
        discardEnvCache();
        QCOMPARE(parseArgs(QStringLiteral("a\nb c")), (QStringList{"a", "b", "c"}));
    }

    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");

        // As text "10" would come before "9".
        QTest::newRow("numbers by value") << "10" << "9" << 1;
        // Blanks around a number do not matter.
        QTest::newRow("equal numbers") << "7" << " 7 " << 0;
        QTest::newRow("signed") << "-3" << "2" << -1;
        // This is the largest 64-bit unsigned value; squeezed into a signed type it would become
        // -1 and sort before 1.
        QTest::newRow("largest unsigned") << "18446744073709551615" << "1" << 1;
        QTest::newRow("double and integer") << "2.5" << "10" << -1;
        QTest::newRow("exponent") << "1e3" << "999" << 1;
        // A number sorts before text that is not one, whichever side it stands on.
        QTest::newRow("text after number") << "abc" << "5" << 1;
        QTest::newRow("number before text") << "5" << "abc" << -1;
        // The imaginary part counts only when the real parts are equal; in the next row 2 against
        // 1 settles it although 0 is less than 9.
        QTest::newRow("complex imaginary decides") << "1 + 2 * I" << "1 + 3 * I" << -1;
        QTest::newRow("complex real decides") << "2 + 0 * I" << "1 + 9 * I" << 1;
        QTest::newRow("complex equal") << "1 + 2 * I" << "1 + 2 * I" << 0;
        QTest::newRow("pair real decides") << "(2,0)" << "(1,5)" << 1;
        // The blank keeps the left side from being read as a pair, and a string that fits the form
        // sorts before one that does not.
        QTest::newRow("pair with blank does not match") << "(1, 5)" << "(1,5)" << 1;
        QTest::newRow("first form before non-matching") << "1 + 2 * I" << "(0,0)" << -1;
        QTest::newRow("pair imaginary decides") << "(1,-2)" << "(1,3)" << -1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(NaturalSortOrder::compare(a, b), expected);
    }

    void compareFallsBackToText()
    {
        // Without the blanks it is not a complex number: plain text order.
        const QString a = QStringLiteral("1+2*I");
        const QString b = QStringLiteral("x");
        // Only the signs are compared, since the result of the text comparison depends on the
        // locale.
        QCOMPARE(NaturalSortOrder::compare(a, b) < 0, QString::localeAwareCompare(a, b) < 0);
        QVERIFY(NaturalSortOrder::compare(QStringLiteral("apple"), QStringLiteral("pear")) < 0);
        QCOMPARE(NaturalSortOrder::compare(QStringLiteral("same"), QStringLiteral("same")), 0);
    }
};

QTEST_GUILESS_MAIN(TestParseArgs)
#include "tst_parseargs.moc"
