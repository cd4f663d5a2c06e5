/*
 * Runs the console-request functions through tables of inputs and expected results. A function
 * ending in _data fills the table, and the slot of the same base name runs once per row and
 * fetches the columns by name. Tests that need metrics write XML into a temporary directory and
 * load it from there, so they cover the reading of the files too.
 */
#include "common/startup/app/consolerequests.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// False when the file cannot be opened or takes fewer bytes than given. The QFile closes on
// return, before a caller loads the file.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The arguments go into the XML as they are, so markup has to be escaped by the caller, as
// metricList_data does for its line break tags.
QByteArray metricXml(const QByteArray &id, const QByteArray &enabled, const QByteArray &name,
                     const QByteArray &description)
{
    return "<metric id=\"" + id + "\"><enabled>" + enabled + "</enabled><display><displayName>"
        + name + "</displayName><description>" + description + "</description></display></metric>";
}

// A catalogue read from one file of the given metric elements.
MetricDefinitions catalogue(const QByteArray &metrics)
{
    // The directory is deleted on return, so the definitions must have been read by then. If it
    // cannot be made or written, the result is an empty catalogue and no failure is raised here.
    QTemporaryDir dir;
    MetricDefinitions definitions;
    if (dir.isValid()
        && writeFile(dir.filePath("m.xml"),
                     "<metricdefinitions>" + metrics + "</metricdefinitions>"))
        definitions.loadMetricDefinitionsDirectory(dir.path(), nullptr);
    return definitions;
}

} // namespace

// Qt Test finds the slots by name through the moc data, so a test and its _data function must keep
// matching names.
class TestConsoleRequests : public QObject
{
    Q_OBJECT

private slots:
    void fontValue_data();
    void fontValue();
    void fontconfigRestart_data();
    void fontconfigRestart();
    void metricGroup_data();
    void metricGroup();
    void metricList_data();
    void metricList();
    void unknownMetricNames_data();
    void unknownMetricNames();
    void metricCatalogue_data();
    void metricCatalogue();
};

// A value is a family, optionally followed by a comma and a size. The size falls back to 12 when
// it is missing, 0 or not a number.
void TestConsoleRequests::fontValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");

    QTest::newRow("family only") << "Serif"
                                 << "Serif" << 12;
    QTest::newRow("family and size") << "Serif,9"
                                     << "Serif" << 9;
    QTest::newRow("size 0 means the default") << "Serif,0"
                                              << "Serif" << 12;
    // The quotes enclose the comma too, so they must not end up in either part: the family is Sans
    // Serif without a quote, and the 9 still reads as a number.
    QTest::newRow("quoted with blank") << "\"Sans Serif,9\""
                                       << "Sans Serif" << 9;
    QTest::newRow("quotes kept unless leading") << "Sans\"Serif"
                                                << "Sans\"Serif" << 12;
    QTest::newRow("size not a number") << "Serif,big"
                                       << "Serif" << 12;
    QTest::newRow("empty parts kept") << ",7"
                                      << "" << 7;
    QTest::newRow("empty") << ""
                           << "" << 12;
}

void TestConsoleRequests::fontValue()
{
    QFETCH(QString, value);
    QFETCH(QString, family);
    QFETCH(int, size);

    const ConsoleRequests::FontRequest request = ConsoleRequests::parseFontValue(value);
    QCOMPARE(request.family, family);
    QCOMPARE(request.size, size);
}

// The rows for 3 and 4 families pin the limit: 3 still asks for a restart, 4 does not.
void TestConsoleRequests::fontconfigRestart_data()
{
    QTest::addColumn<bool>("restartedBefore");
    QTest::addColumn<int>("families");
    QTest::addColumn<bool>("restart");

    QTest::newRow("few fonts") << false << 3 << true;
    QTest::newRow("no fonts") << false << 0 << true;
    QTest::newRow("enough fonts") << false << 4 << false;
    // The restarted program finds as few fonts again: it must not loop.
    QTest::newRow("few fonts after the restart") << true << 0 << false;
}

void TestConsoleRequests::fontconfigRestart()
{
    QFETCH(bool, restartedBefore);
    QFETCH(int, families);
    QFETCH(bool, restart);

    QCOMPARE(ConsoleRequests::needsFontconfigRestart(restartedBefore, families), restart);
}

// The layout is the title, a dash for each of its characters, a blank line, then the entries, with
// a newline after each and one more at the end. "Ab" with x and y gives two dashes, a blank line,
// x, a blank line, y and two blank lines.
void TestConsoleRequests::metricGroup_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty group prints nothing") << QStringList() << "Title"
                                                << "";
    QTest::newRow("one entry") << QStringList {"a\nA - d\n"} << "Title"
                               << "Title\n-----\n\na\nA - d\n\n\n";
    QTest::newRow("two entries") << QStringList {"x\n", "y\n"} << "Ab"
                                 << "Ab\n--\n\nx\n\ny\n\n\n";
}

void TestConsoleRequests::metricGroup()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QCOMPARE(ConsoleRequests::metricGroupText(entries, title), text);
}

void TestConsoleRequests::metricList_data()
{
    QTest::addColumn<QByteArray>("metrics");
    QTest::addColumn<QString>("text");

    const QString fixedOn = "The following metrics cannot be disabled\n"
                            "----------------------------------------\n\n";
    const QString fixedOff = "The following metrics cannot be enabled\n"
                             "---------------------------------------\n\n";
    const QString optional = "The following metrics can be enabled or disabled\n"
                             "------------------------------------------------\n\n";

    QTest::newRow("no metrics") << QByteArray() << "";
    // The XML order is z, b, a, c. The text puts the metric that is always on first, then the one
    // that is never on, then the optional ones, with a.yes sorted before z.opt. Only optional
    // metrics show their default state. The line break tag becomes a newline for z.opt but stays
    // as text for b.never.
    QTest::newRow("every group, in group order")
        << metricXml("z.opt", "default_no", "Opt", "first&lt;br&gt;second")
            + metricXml("b.never", "never", "Never", "n&lt;br&gt;x")
            + metricXml("a.yes", "default_yes", "Yes", "y")
            + metricXml("c.always", "always", "Always", "c")
        << fixedOn + "c.always\nAlways - c\n\n\n" + fixedOff + "b.never\nNever - n<br>x\n\n\n"
            + optional + "a.yes (enabled by default)\nYes - y\n\n"
            + "z.opt (disabled by default)\nOpt - first\nsecond\n\n\n";
    QTest::newRow("empty groups left out") << metricXml("m", "default_yes", "M", "d")
                                           << optional + "m (enabled by default)\nM - d\n\n\n";
}

void TestConsoleRequests::metricList()
{
    QFETCH(QByteArray, metrics);
    QFETCH(QString, text);

    QCOMPARE(ConsoleRequests::metricListText(catalogue(metrics)), text);
}

// The expected list holds the names missing from the catalogue, those of the enabled list first,
// in order of first appearance.
void TestConsoleRequests::unknownMetricNames_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<QStringList>("unknown");

    // A metric counts as known whatever its state: cpu is always on and mem never on, yet naming
    // them is accepted.
    QTest::newRow("all known") << "cpu,io"
                               << "mem" << QStringList();
    QTest::newRow("only commas") << ",,"
                                 << "" << QStringList();
    QTest::newRow("nothing") << ""
                             << "" << QStringList();
    QTest::newRow("unknown enabled") << "cpu,gpu"
                                     << "" << QStringList {"gpu"};
    // x is reported at its first place, cpu is known and the second x is a repeat. Then y is added
    // and the last x skipped, which leaves x, y.
    QTest::newRow("unknown in both, once each") << "x,cpu,x"
                                                << "y,x" << QStringList {"x", "y"};
    QTest::newRow("case matters") << "CPU"
                                  << "" << QStringList {"CPU"};
}

void TestConsoleRequests::unknownMetricNames()
{
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    QFETCH(QStringList, unknown);

    const MetricDefinitions definitions
        = catalogue(metricXml("cpu", "always", "", "") + metricXml("io", "default_no", "", "")
                    + metricXml("mem", "never", "", ""));
    // Shows that the setup worked. With an empty catalogue the rows "case matters" and "nothing"
    // would pass all the same.
    QCOMPARE(definitions.getAllMetrics().size(), 3);
    QCOMPARE(ConsoleRequests::unknownMetrics(definitions, enabled, disabled), unknown);
}

void TestConsoleRequests::metricCatalogue_data()
{
    QTest::addColumn<bool>("systemExists");
    QTest::addColumn<QByteArray>("systemFile");
    QTest::addColumn<bool>("userExists");
    QTest::addColumn<QByteArray>("userFile");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // a leading part of it
    QTest::addColumn<QStringList>("ids");

    const QByteArray a = "<metricdefinitions><metric id=\"a\"/></metricdefinitions>";
    const QByteArray b = "<metricdefinitions><metric id=\"b\"/></metricdefinitions>";
    QTest::newRow("system only") << true << a << false << QByteArray() << "" << true << QString()
                                 << QStringList {"a"};
    // u.xml does not clash with the system's m.xml, so both files are read and the ids add up.
    QTest::newRow("user directory added")
        << true << a << true << b << "u.xml" << true << QString() << QStringList {"a", "b"};
    // The user's file of the same name is not read: the system's came first.
    QTest::newRow("user file of the same name")
        << true << a << true << b << "m.xml" << true << QString() << QStringList {"a"};
    // A good user directory does not make up for a missing system one: the load fails and not even
    // b is left in the catalogue.
    QTest::newRow("no system directory")
        << false << QByteArray() << true << b << "u.xml" << false
        << "Tavrel Strix failed to locate the metric definition XML files.\nThe expected "
           "directory does not exist:\n"
        << QStringList();
    // A root element with version "3" makes the load fail, while the files above, which carry no
    // version, are accepted.
    QTest::newRow("bad system file")
        << true << QByteArray("<metricdefinitions version=\"3\"/>") << false << QByteArray() << ""
        << false << "Tavrel Strix failed to load metric definition XML files: " << QStringList();
}

void TestConsoleRequests::metricCatalogue()
{
    QFETCH(bool, systemExists);
    QFETCH(QByteArray, systemFile);
    QFETCH(bool, userExists);
    QFETCH(QByteArray, userFile);
    QFETCH(QString, userName);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(QStringList, ids);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Only paths so far. A row with a false flag leaves its directory uncreated, which makes the
    // missing-directory cases.
    const QString system = root.filePath("system");
    const QString user = root.filePath("user");
    if (systemExists) {
        QVERIFY(QDir().mkpath(system));
        QVERIFY(writeFile(system + "/m.xml", systemFile));
    }
    if (userExists) {
        QVERIFY(QDir().mkpath(user));
        QVERIFY(writeFile(user + '/' + userName, userFile));
    }

    MetricDefinitions definitions;
    QString text;
    QCOMPARE(ConsoleRequests::loadMetricCatalogue(system, user, &definitions, &text), ok);
    // Rows that succeed pass QString() as the message, and any text starts with that, so their
    // text is not checked.
    QVERIFY2(text.startsWith(message), qPrintable(text));
    // The path differs from run to run, so it cannot stand in the table and is looked for here.
    if (!systemExists)
        QVERIFY(text.contains(system));
    QCOMPARE(definitions.getAllMetrics().keys(), ids);
}

QTEST_GUILESS_MAIN(TestConsoleRequests)
#include "tst_consolerequests.moc"
