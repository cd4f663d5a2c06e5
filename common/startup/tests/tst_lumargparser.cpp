/*
 * Checks LUMArgParser by table: a data slot supplies command lines with the expected results, and
 * the slot of the same name parses one row at a time and compares. A fresh parser is built for
 * each row, so nothing carries over from one to the next, and parseAll() runs before the results
 * are read. Two pairs cover command lines that must parse, the third covers ones that must fail
 * with an exact message.
 */
#include "common/startup/lumargparser.h"

#include <QtTest>

class TestLUMArgParser : public QObject
{
    Q_OBJECT

private slots:
    void metrics_data();
    void metrics();
    void outputAndProfiles_data();
    void outputAndProfiles();
    void badCommandLine_data();
    void badCommandLine();
};

void TestLUMArgParser::metrics_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("list");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("none") << QStringList() << false << QStringList() << QStringList();
    QTest::newRow("list") << QStringList {"--list-metrics"} << true << QStringList()
                          << QStringList();
    // Names add up over repeated options, in command-line order: "a,b" after the equals sign gives
    // a and b, then the separate argument "c" is appended.
    QTest::newRow("enable, repeated and split")
        << QStringList {"--enable-metrics=a,b", "--enable-metrics", "c"} << false
        << QStringList {"a", "b", "c"} << QStringList();
    QTest::newRow("only commas ask for nothing")
        << QStringList {"--enable-metrics=,,"} << false << QStringList() << QStringList();
    // The value " x, ,y," splits into " x", " ", "y" and a last empty piece; trimming leaves x and
    // y.
    QTest::newRow("blanks and empty names dropped")
        << QStringList {"--disable-metrics= x, ,y,"} << false << QStringList()
        << QStringList {"x", "y"};
    QTest::newRow("both") << QStringList {"--enable-metrics=a", "--disable-metrics=b"} << false
                          << QStringList {"a"} << QStringList {"b"};
}

void TestLUMArgParser::metrics()
{
    QFETCH(QStringList, args);
    QFETCH(bool, list);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);

    // The first element takes the place of the program name, so the rows hold just what follows
    // it.
    LUMArgParser parser(QStringList {QStringLiteral("strix")} + args, Platform::Other);
    parser.parseAll();
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QCOMPARE(parser.shouldListMetrics(), list);
    QCOMPARE(parser.getLUMandYardstickEnabledMetrics(), enabled);
    QCOMPARE(parser.getLUMandYardstickDisabledMetrics(), disabled);
    // Holds for each row, the listing one included.
    QVERIFY(parser.isInteractive());
}

void TestLUMArgParser::outputAndProfiles_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("autoLoad");
    QTest::addColumn<bool>("profile");

    // Without "no-mpi" a program would go to the launch service, which a
    // test does not have.
    QTest::newRow("program") << QStringList {"--no-mpi", "./a.out"} << QString() << QString()
                             << false;
    QTest::newRow("short output") << QStringList {"--no-mpi", "-o", "run.lum", "./a.out"}
                                  << "run.lum" << QString() << false;
    QTest::newRow("long output") << QStringList {"--no-mpi", "--output=run.lum", "./a.out"}
                                 << "run.lum" << QString() << false;
    QTest::newRow("profile opened") << QStringList {"old.lum"} << QString() << "old.lum" << true;
    // Differs from the row above by the option alone: the file is still loaded, but the run no
    // longer counts as having a profile for its target.
    QTest::newRow("profile named after no-mpi")
        << QStringList {"--no-mpi", "old.lum"} << QString() << "old.lum" << false;
    QTest::newRow("extension is case-sensitive")
        << QStringList {"--no-mpi", "old.LUM"} << QString() << QString() << false;
}

void TestLUMArgParser::outputAndProfiles()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(QString, autoLoad);
    QFETCH(bool, profile);

    LUMArgParser parser(QStringList {QStringLiteral("strix")} + args, Platform::Other);
    parser.parseAll();
    QVERIFY2(!parser.hasError(), qPrintable(parser.errorMessage()));
    QCOMPARE(parser.getOutputFile(), output);
    QCOMPARE(parser.getAutoLoadFile(), autoLoad);
    QCOMPARE(parser.isTargetProfile(), profile);
}

void TestLUMArgParser::badCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("metric list with a value")
        << QStringList {"--list-metrics=yes"}
        << "--list-metrics does not expect a value, received 'yes'";
    QTest::newRow("enable without names")
        << QStringList {"--enable-metrics"} << "--enable-metrics is missing a required value";
    // The option must be refused as unknown here, not skipped over.
    QTest::newRow("a debugger option") << QStringList {"--mem-debug"}
                                       << "'--mem-debug' is not recognised";
}

void TestLUMArgParser::badCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    LUMArgParser parser(QStringList {QStringLiteral("strix")} + args, Platform::Other);
    parser.parseAll();
    QVERIFY(parser.hasError());
    QCOMPARE(parser.errorMessage(), message);
    // No row leaves metrics behind after its error, not even the one that names the enabling
    // option without a value.
    QVERIFY(parser.getLUMandYardstickEnabledMetrics().isEmpty());
}

// Runs the slots with a core application, so the test needs no display.
QTEST_GUILESS_MAIN(TestLUMArgParser)
#include "tst_lumargparser.moc"
