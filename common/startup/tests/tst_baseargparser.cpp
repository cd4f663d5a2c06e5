/*
 * Checks the option parsing core, BaseArgParser, apart from the common options built on it.
 * SampleParser declares options of the different kinds and stands in for a tool: when parse()
 * meets the first non-option or a double hyphen, it hands the rest to continueParsingInModule(),
 * which notes what it got. Table rows give a command line together with the recorded values, the
 * error text and that rest. Errors stick to a parser, so the tests build a fresh one for each
 * case. The help tests also depend on environment variables read through a cache, which has to be
 * discarded around every change.
 */
#include "common/startup/baseargparser.h"
#include "common/utils/suiteenv.h"

#include <QtTest>

namespace {

// A parser with one option of each kind; the module hook records what it
// was handed and can be told to fail.
class SampleParser : public BaseArgParser
{
public:
    // The platform is a parameter for macProcessSerial(); the other tests use the default, on
    // which no argument is skipped.
    explicit SampleParser(Platform::Enum platform = Platform::Other)
        : BaseArgParser(platform)
    {
        // The first name is the primary one, under which values are recorded; the list holds
        // aliases.
        arg(UserFacing, QStringLiteral("silent"), QStringList {QStringLiteral("s")},
            DocString(QStringLiteral("don't write unnecessary output to the command line")),
            StoreTrue);
        arg(UserFacing, QStringLiteral("plugins"), DocParams(QStringLiteral("NAME1[,NAME2,...]")),
            DocString(QStringLiteral("enable the named plugins")), StoreValue);
        // IntegerArgument makes parse() itself refuse a value that is no whole number.
        arg(UserFacing, QStringLiteral("count"), QStringList {QStringLiteral("n")},
            DocParams(QStringLiteral("N")), DocString(QStringLiteral("how many")), StoreValue,
            IntegerArgument);
        // StorePeekNext records the next argument but leaves it in place, so it is also parsed in
        // its own right.
        arg(UserFacing, QStringLiteral("peek"), DocString(QStringLiteral("look ahead")),
            StorePeekNext);
        // StoreOptionalValue accepts a value after an equals sign and nowhere else; the next
        // argument is left alone.
        arg(UserFacing, QStringLiteral("mpi"), DocParams(QStringLiteral("NAME")),
            DocString(QStringLiteral("optional name")), StoreOptionalValue);
        arg(UserFacing, QStringLiteral("queue"), DocString(QStringLiteral("use the queue")),
            StoreTrue);
        // Forms a pair with queue, which lets helpLayout() show that a negation is listed after
        // its twin and not under n.
        arg(UserFacing, QStringLiteral("no-queue"), QStringList {QStringLiteral("noqueue")},
            DocString(QStringLiteral("do not use the queue")), StoreTrue);
        // Parsed like the others, but left out of the help unless an environment variable asks for
        // it.
        arg(NotUserFacing, QStringLiteral("hidden"), DocString(QStringLiteral("secret")),
            StoreTrue);
    }

    // Returns 0 for success; otherwise the message becomes the parser's error. It is called even
    // with an empty rest when the line ends in a double hyphen.
    int continueParsingInModule(const QStringList &rest, QString &message) override
    {
        moduleCalled = true;
        moduleRest = rest;
        message = failWith;
        return failWith.isEmpty() ? 0 : 1;
    }

    // Kept apart from moduleRest because an empty rest is also what a call after a final double
    // hyphen gives.
    bool moduleCalled = false;
    QStringList moduleRest;
    // Text of the failure to report; while it is empty the hook succeeds.
    QString failWith;
};

// "name=v1|v2" for each recorded option, sorted; a compact form for tables.
QString recorded(const SampleParser &parser)
{
    QStringList entries;
    // Entries come in the order of this list, not in the order typed. An option added to the
    // constructor has to be added here too, or the tables won't show it.
    for (const QString &name :
         {QStringLiteral("silent"), QStringLiteral("plugins"), QStringLiteral("count"),
          QStringLiteral("peek"), QStringLiteral("mpi"), QStringLiteral("queue"),
          QStringLiteral("no-queue"), QStringLiteral("hidden")}) {
        // An option that wasn't given leaves no entry at all, so it can't be confused with one
        // that has an empty value.
        if (parser.hasArg(name))
            entries << name + QLatin1Char('=') + parser.listArg(name).join(QLatin1Char('|'));
    }
    return entries.join(QLatin1Char(' '));
}

} // namespace

// The slots run in the order declared, with the _data function of the same name providing the
// rows. Anything changed in the environment has to be undone by the test that changed it.
class TestBaseArgParser : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void moduleFailure_data();
    void moduleFailure();
    void secondParseAfterErrorRecordsNothing();
    void macProcessSerial_data();
    void macProcessSerial();
    void names_data();
    void names();
    void usedName_data();
    void usedName();
    void flagOptArg_data();
    void flagOptArg();
    void commaCombined();
    void compactedShortArgs_data();
    void compactedShortArgs();
    void errorSlotKeepsFirst();
    void setOptionResolvesAliases();
    void helpLayout();
    void helpHiddenOptions_data();
    void helpHiddenOptions();
    void helpWrapsLongText();
    void sortPlacesNegationAfterTwin();
};

// Columns are the arguments, the result of parse(), the error, the values as recorded() writes
// them, and whether the module was called and with what. In the rows that fail the module isn't
// called.
void TestBaseArgParser::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("moduleCalled");
    QTest::addColumn<QStringList>("rest");

    const QStringList none;
    QTest::newRow("empty") << none << true << QString() << QString() << false << none;
    QTest::newRow("flag") << QStringList {"--silent"} << true << QString() << "silent=true" << false
                          << none;
    // -s is stored as silent, so code that reads options needs to know just the primary name.
    QTest::newRow("alias records under primary")
        << QStringList {"-s"} << true << QString() << "silent=true" << false << none;
    // The number of hyphens doesn't matter: -silent and, in the next row, --s are both found.
    QTest::newRow("long name with one hyphen")
        << QStringList {"-silent"} << true << QString() << "silent=true" << false << none;
    QTest::newRow("short name with two hyphens")
        << QStringList {"--s"} << true << QString() << "silent=true" << false << none;
    QTest::newRow("flag with value")
        << QStringList {"--silent=yes"} << false
        << "--silent does not expect a value, received 'yes'" << QString() << false << none;
    // An equals sign with nothing behind it still counts as giving a value, so the flag is refused
    // with empty quotes in the message.
    QTest::newRow("flag with empty value")
        << QStringList {"-silent="} << false << "--silent does not expect a value, received ''"
        << QString() << false << none;
    QTest::newRow("value with equals")
        << QStringList {"--plugins=a,b"} << true << QString() << "plugins=a,b" << false << none;
    QTest::newRow("value as next argument")
        << QStringList {"--plugins", "a"} << true << QString() << "plugins=a" << false << none;
    // A required value is taken blindly: --silent becomes the value of --plugins and isn't set as
    // a flag.
    QTest::newRow("value that looks like an option")
        << QStringList {"--plugins", "--silent"} << true << QString() << "plugins=--silent" << false
        << none;
    // Follows from the same rule; without it a negative number would be looked up as an option.
    QTest::newRow("negative integer taken as value")
        << QStringList {"-n", "-3"} << true << QString() << "count=-3" << false << none;
    QTest::newRow("value missing at end")
        << QStringList {"--plugins"} << false << "--plugins is missing a required value"
        << QString() << false << none;
    // An empty value is treated as missing, although the equals sign is there.
    QTest::newRow("empty value after equals")
        << QStringList {"--plugins="} << false << "--plugins is missing a required value"
        << QString() << false << none;
    QTest::newRow("integer refused")
        << QStringList {"--count", "x"} << false << "--count requires an integer value" << QString()
        << false << none;
    // Typed as --n but reported as -n: the message uses the usual spelling of a one-letter name,
    // not the one typed.
    QTest::newRow("integer refused, alias spelled canonically")
        << QStringList {"--n=1.5"} << false << "-n requires an integer value" << QString() << false
        << none;
    // Values pile up in the order given. Whether more than one is allowed is for the reader of the
    // option to decide.
    QTest::newRow("given twice") << QStringList {"--plugins=a", "--plugins", "b"} << true
                                 << QString() << "plugins=a|b" << false << none;
    // prog is recorded for --peek and then, still unconsumed, ends the options and goes to the
    // module as the first of the rest.
    QTest::newRow("peek takes next without consuming")
        << QStringList {"--peek", "prog", "x"} << true << QString() << "peek=prog" << true
        << QStringList {"prog", "x"};
    QTest::newRow("peek with equals")
        << QStringList {"--peek=v"} << true << QString() << "peek=v" << false << none;
    // With nothing to look at, the option is stored like a plain flag, as "true".
    QTest::newRow("peek last") << QStringList {"--peek"} << true << QString() << "peek=true"
                               << false << none;
    // prog isn't taken as the name. Were it taken, a bare --mpi before a program would swallow the
    // program.
    QTest::newRow("optional alone") << QStringList {"--mpi", "prog"} << true << QString()
                                    << "mpi=true" << true << QStringList {"prog"};
    QTest::newRow("optional with value")
        << QStringList {"--mpi=openmpi"} << true << QString() << "mpi=openmpi" << false << none;
    // The value may be left out, but after an equals sign it must not be empty.
    QTest::newRow("optional with empty value")
        << QStringList {"--mpi="} << false << "--mpi is missing a required value" << QString()
        << false << none;
    QTest::newRow("unknown option") << QStringList {"--bogus"} << false
                                    << "'--bogus' is not recognised" << QString() << false << none;
    QTest::newRow("unknown option quoted whole")
        << QStringList {"--bogus=1"} << false << "'--bogus=1' is not recognised" << QString()
        << false << none;
    QTest::newRow("lone hyphen") << QStringList {"-"} << false << "'-' is not recognised"
                                 << QString() << false << none;
    // -sn isn't split into -s and -n here, although isCompactedShortArgs() would recognise such a
    // group.
    QTest::newRow("group of short options is one name")
        << QStringList {"-sn"} << false << "'-sn' is not recognised" << QString() << false << none;
    // Neither --silent nor prog is looked at after the error, so nothing is recorded and the
    // module isn't called.
    QTest::newRow("stops at first error")
        << QStringList {"--bogus", "--silent", "prog"} << false << "'--bogus' is not recognised"
        << QString() << false << none;
    // --queue is a known option, yet behind the double hyphen it goes to the module unread. The
    // double hyphen itself is dropped.
    QTest::newRow("double hyphen hands the rest over")
        << QStringList {"--silent", "--", "--queue", "x"} << true << QString() << "silent=true"
        << true << QStringList {"--queue", "x"};
    QTest::newRow("double hyphen last")
        << QStringList {"--"} << true << QString() << QString() << true << none;
    // The first non-option ends the parser's part, so even the known --silent behind it isn't
    // recorded.
    QTest::newRow("options after the program are the module's")
        << QStringList {"prog", "--silent", "a"} << true << QString() << QString() << true
        << QStringList {"prog", "--silent", "a"};
}

// Compares everything that parse() leaves behind, so a row also proves what must not happen, such
// as a value recorded next to an error.
void TestBaseArgParser::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, values);
    QFETCH(bool, moduleCalled);
    QFETCH(QStringList, rest);

    SampleParser parser;
    QCOMPARE(parser.parse(args), ok);
    QCOMPARE(parser.hasError(), !ok);
    QCOMPARE(parser.errorMessage(), error);
    QCOMPARE(recorded(parser), values);
    QCOMPARE(parser.moduleCalled, moduleCalled);
    QCOMPARE(parser.moduleRest, rest);
}

// The module fails in both rows; what differs is whether the parser passes the failure on.
void TestBaseArgParser::moduleFailure_data()
{
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");

    QTest::newRow("reported") << false << false << "launcher refused";
    QTest::newRow("ignored") << true << true << QString();
}

void TestBaseArgParser::moduleFailure()
{
    QFETCH(bool, ignore);
    QFETCH(bool, ok);
    QFETCH(QString, error);

    SampleParser parser;
    // Set before parse(), which calls the module. With it on, the module's failure is swallowed
    // together with its message.
    parser.setIgnoreUnrecognised(ignore);
    parser.failWith = QStringLiteral("launcher refused");
    QCOMPARE(parser.parse({"prog"}), ok);
    QCOMPARE(parser.errorMessage(), error);
}

// An error stays with the parser: a later parse() returns false without reading its arguments,
// even valid ones. A parser that has failed can't be used for another line.
void TestBaseArgParser::secondParseAfterErrorRecordsNothing()
{
    SampleParser parser;
    QVERIFY(!parser.parse({"--bogus"}));
    QVERIFY(!parser.parse({"--silent", "prog"}));
    QVERIFY(!parser.hasArg(QStringLiteral("silent")));
    QVERIFY(!parser.moduleCalled);
}

// macOS may start a program with an extra argument of the form -psn_0_12345, its process serial
// number. It is skipped there and is an unknown option on other platforms.
void TestBaseArgParser::macProcessSerial_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<bool>("ok");

    QTest::newRow("skipped on macOS") << int(Platform::MacOS) << true;
    QTest::newRow("unknown elsewhere") << int(Platform::Other) << false;
}

void TestBaseArgParser::macProcessSerial()
{
    QFETCH(int, platform);
    QFETCH(bool, ok);

    // The platform travels through the table as an int and is turned back into the enum here.
    SampleParser parser {Platform::Enum(platform)};
    QCOMPARE(parser.parse({"-psn_0_12345", "--silent"}), ok);
    // Off macOS the parse stops at the first argument, so --silent behind it isn't reached.
    QCOMPARE(parser.boolArg(QStringLiteral("silent")), ok);
}

// These helpers work on the text alone and don't look up options. hyphenate() puts one hyphen
// before a single character and two before anything else, even before an empty text.
void TestBaseArgParser::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hyphenated");
    QTest::addColumn<QString>("shortHyphenated");
    QTest::addColumn<QString>("deHyphenated");

    QTest::newRow("one letter") << "s"
                                << "-s"
                                << "-s" << QString();
    QTest::newRow("word") << "silent"
                          << "--silent"
                          << "-silent" << QString();
    QTest::newRow("empty") << ""
                           << "--"
                           << "-" << QString();
    // Hyphens already there are not noticed: another two are added, giving ----silent. Pass bare
    // names to these functions.
    QTest::newRow("long form") << "--silent"
                               << "----silent"
                               << "---silent"
                               << "silent";
    QTest::newRow("short form") << "-s"
                                << "---s"
                                << "--s"
                                << "s";
}

// For a text without hyphens deHyphenate() returns an empty string, not the text, so check with
// isArgument() first.
void TestBaseArgParser::names()
{
    QFETCH(QString, text);
    QFETCH(QString, hyphenated);
    QFETCH(QString, shortHyphenated);
    QFETCH(QString, deHyphenated);

    QCOMPARE(BaseArgParser::hyphenate(text), hyphenated);
    QCOMPARE(BaseArgParser::shortHyphenate(text), shortHyphenated);
    QCOMPARE(BaseArgParser::deHyphenate(text), deHyphenated);
    QCOMPARE(BaseArgParser::isArgument(text), text.startsWith(QLatin1Char('-')));
    QCOMPARE(BaseArgParser::isLongArgFormatted(text), text.startsWith(QLatin1String("--")));
}

// getUsedName() takes a primary name and finds the spelling the user typed, for use in messages.
void TestBaseArgParser::usedName_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("used");

    QTest::newRow("canonical") << QStringList {"--silent"} << "silent"
                               << "--silent";
    QTest::newRow("one hyphen") << QStringList {"-silent"} << "silent"
                                << "-silent";
    QTest::newRow("alias") << QStringList {"-s"} << "silent"
                           << "-s";
    // Only the canonical spellings of each name are looked for.
    QTest::newRow("alias with two hyphens") << QStringList {"--s"} << "silent"
                                            << "--silent";
    QTest::newRow("old alias") << QStringList {"--noqueue"} << "no-queue"
                               << "--noqueue";
    // An option that wasn't typed gets its usual spelling, so a message always has a name to show.
    QTest::newRow("not typed") << QStringList() << "queue"
                               << "--queue";
    // The part from the equals sign on is left out of the comparison and of the result.
    QTest::newRow("with value") << QStringList {"-count=2"} << "count"
                                << "-count";
}

void TestBaseArgParser::usedName()
{
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QFETCH(QString, used);

    SampleParser parser;
    parser.parse(args);
    QCOMPARE(parser.getUsedName(name), used);
}

// flagOptArg() reads an option with an optional value: a null result when absent, the default when
// bare, otherwise a value from the allowed list.
void TestBaseArgParser::flagOptArg_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    QTest::newRow("absent") << QStringList() << QString() << QString();
    // The default "auto" isn't in the allowed list; the list restricts what the user types, not
    // the default.
    QTest::newRow("without value gives default") << QStringList {"--mpi"} << "auto" << QString();
    QTest::newRow("allowed") << QStringList {"--mpi=mpich"} << "mpich" << QString();
    QTest::newRow("case matters")
        << QStringList {"--mpi=MPICH"} << QString()
        << "value 'MPICH' for --mpi not recognised, expects one of: mpich, openmpi";
    // A bare --mpi counts as a value too, which makes two here.
    QTest::newRow("twice") << QStringList {"--mpi=mpich", "--mpi"} << QString()
                           << "--mpi expects 1 argument, received 2";
}

void TestBaseArgParser::flagOptArg()
{
    QFETCH(QStringList, args);
    QFETCH(QString, result);
    QFETCH(QString, error);

    SampleParser parser;
    // Parsing succeeds in all rows, even with a name that isn't allowed; the error is set later by
    // flagOptArg().
    QVERIFY(parser.parse(args));
    QCOMPARE(parser.flagOptArg(QStringLiteral("mpi"), QStringLiteral("auto"),
                               {QStringLiteral("mpich"), QStringLiteral("openmpi")}),
             result);
    QCOMPARE(parser.errorMessage(), error);
}

// Joins all values of an option into one list without blanks: "a, b" and "  c " become a,b,c.
void TestBaseArgParser::commaCombined()
{
    SampleParser parser;
    QVERIFY(parser.parse({"--plugins", "a, b", "--plugins=  c "}));
    QCOMPARE(parser.getCommaCombinedParsedArgument(QStringLiteral("plugins")),
             QStringLiteral("a,b,c"));
    // stringArg() gives just the first value, as typed with its blank, and the second is lost to a
    // caller that uses it.
    QCOMPARE(parser.stringArg(QStringLiteral("plugins")), QStringLiteral("a, b"));
    QCOMPARE(parser.stringArg(QStringLiteral("queue")), QString());
    // Starts as true, so that the check below shows intArg() clearing it. The 0 alone wouldn't
    // tell a missing option from a given 0.
    bool ok = true;
    QCOMPARE(parser.intArg(QStringLiteral("count"), &ok), 0);
    QVERIFY(!ok);
}

// The text is a group of short options without its hyphen. Flags may follow each other; the first
// option that takes a value uses up the remainder, so in sn5 s is a flag and n gets 5. One unknown
// letter spoils the whole group.
void TestBaseArgParser::compactedShortArgs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compacted");

    QTest::newRow("empty") << "" << false;
    QTest::newRow("one flag") << "s" << true;
    QTest::newRow("value ends the group") << "n12" << true;
    QTest::newRow("flag then value") << "sn5" << true;
    QTest::newRow("unknown letter") << "sx" << false;
}

void TestBaseArgParser::compactedShortArgs()
{
    QFETCH(QString, text);
    QFETCH(bool, compacted);

    SampleParser parser;
    QCOMPARE(parser.isCompactedShortArgs(text), compacted);
    QVERIFY(parser.isLongArgument(QStringLiteral("--silent")));
    // What counts is the length of the name and not the number of hyphens: s is a short name even
    // behind two.
    QVERIFY(!parser.isLongArgument(QStringLiteral("--s")));
}

// The first error is usually the cause and later ones its results, so a plain setError() doesn't
// overwrite. Passing true replaces the message regardless.
void TestBaseArgParser::errorSlotKeepsFirst()
{
    SampleParser parser;
    parser.setError(QStringLiteral("first"));
    parser.setError(QStringLiteral("second"));
    QCOMPARE(parser.errorMessage(), QStringLiteral("first"));
    parser.setError(QStringLiteral("forced"), true);
    QCOMPARE(parser.errorMessage(), QStringLiteral("forced"));
}

// setOption() records a value without a command line. Given an alias, it stores under the primary
// name, and without a value it sets a flag.
void TestBaseArgParser::setOptionResolvesAliases()
{
    SampleParser parser;
    parser.setOption(QStringLiteral("s"));
    parser.setOption(QStringLiteral("n"), QStringLiteral("4"));
    QVERIFY(parser.boolArg(QStringLiteral("silent")));
    QCOMPARE(parser.intArg(QStringLiteral("count")), 4);
}

// Options are sorted by primary name, so -n, --count stands under c. Descriptions start after 22
// characters; "  --noqueue, --no-queue" has 23, so its text goes on the next line. The hidden
// option must not appear.
void TestBaseArgParser::helpLayout()
{
    // The help depends on an environment variable, and a cached value from earlier must not decide
    // what is listed.
    discardEnvCache();
    SampleParser parser;
    parser.setHelpPrologue(QStringLiteral("Usage: tool [OPTIONS]\n"));
    parser.setHelpEpilogue(QStringLiteral("\nbye\n"));
    const QString expected = QStringLiteral(
        "Usage: tool [OPTIONS]\n"
        "  -n, --count=N       how many\n"
        "  --mpi[=NAME]        optional name\n"
        "  --peek              look ahead\n"
        "  --plugins=NAME1[,NAME2,...]\n"
        "                      enable the named plugins\n"
        "  --queue             use the queue\n"
        "  --noqueue, --no-queue\n"
        "                      do not use the queue\n"
        "  -s, --silent        don't write unnecessary output to the command line\n"
        "\nbye\n");
    QCOMPARE(parser.getHelpText(), expected);
}

// The variable is read as a yes or no, not just for being there: "no" keeps the hidden options
// out.
void TestBaseArgParser::helpHiddenOptions_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("listed");

    // A null value stands for a variable that isn't set at all.
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("on") << QByteArray("1") << true;
    QTest::newRow("false word") << QByteArray("no") << false;
}

void TestBaseArgParser::helpHiddenOptions()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, listed);

    // Clears the variable under each prefix, so that one set in the environment of the test run
    // can't change the result.
    for (const char *name : {"KIV_SHOW_INVISIBLE_ARGUMENTS", "LUM_SHOW_INVISIBLE_ARGUMENTS",
                             "ZORVANE_SHOW_INVISIBLE_ARGUMENTS", "STRIX_SHOW_INVISIBLE_ARGUMENTS"})
        qunsetenv(name);
    if (!value.isNull())
        qputenv("STRIX_SHOW_INVISIBLE_ARGUMENTS", value);
    // Has to come after the variable is set and before the help is built, or the old cached value
    // would be used.
    discardEnvCache();
    SampleParser parser;
    const QString help = parser.getHelpText();
    qunsetenv("STRIX_SHOW_INVISIBLE_ARGUMENTS");
    // Variable and cache are reset before the comparison, since a failing QCOMPARE returns and
    // would leave them to later tests.
    discardEnvCache();
    QCOMPARE(help.contains(QLatin1String("--hidden")), listed);
}

// Lines are kept to 80 columns. The indent of 22 and the 55 characters up to "eleven" make 77; "
// twelve" would bring it to 84, so it wraps there. The newline in the text starts a new line of
// its own.
void TestBaseArgParser::helpWrapsLongText()
{
    class LongParser : public BaseArgParser
    {
    public:
        LongParser()
            : BaseArgParser(Platform::Other)
        {
            arg(UserFacing, QStringLiteral("long"),
                DocString(QStringLiteral("one two three four five six seven eight nine ten "
                                         "eleven twelve thirteen fourteen fifteen\nsecond")),
                StoreTrue);
        }
        int continueParsingInModule(const QStringList &, QString &) override { return 0; }
    };
    LongParser parser;
    const QString expected = QStringLiteral(
        "  --long              one two three four five six seven eight nine ten eleven\n"
        "                      twelve thirteen fourteen fifteen\n"
        "                      second\n");
    QCOMPARE(parser.getHelpText(), expected);
    // States the limit directly, apart from the exact layout compared above.
    for (const QString &line : parser.getHelpText().split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// Plain alphabetical order would give a, b, no-a, no-b. The sort places each negation right behind
// the option it negates.
void TestBaseArgParser::sortPlacesNegationAfterTwin()
{
    BaseArgParser::ParseAction a, noA, b, noB;
    a.name = QStringLiteral("a");
    noA.name = QStringLiteral("no-a");
    b.name = QStringLiteral("b");
    noB.name = QStringLiteral("no-b");
    // The sort works on pointers, so the actions have to outlive the sorted list.
    const auto sorted = BaseArgParser::sortParseActions({&a, &b, &noA, &noB});
    QStringList names;
    for (const auto *action : sorted)
        names << action->name;
    QCOMPARE(names, QStringList({"a", "no-a", "b", "no-b"}));
}

QTEST_GUILESS_MAIN(TestBaseArgParser)
#include "tst_baseargparser.moc"
