/*
 * Checks the parts of FileDialog that work without a window: the key made from a caption, the
 * tables of remembered folders, the local switches and the suffix taken from a filter, and also
 * isThresholdPercentage(). Most tests are table-driven: a method ending in _data supplies the rows
 * and its partner runs once for each. Tables and switches are static and there is no init() here,
 * so the tests that change them put them back themselves.
 */
#include "common/widgets/filedialog.h"
#include "common/config/memorythreshold.h"

#include <QtTest>

class TestFileDialogState : public QObject
{
    Q_OBJECT

private slots:
    void directoryKey_data();
    void directoryKey();
    void tablesAreSharedAndSeparate();
    void localSwitches();
    void suffixFromFilter_data();
    void suffixFromFilter();
    void thresholdPercentage_data();
    void thresholdPercentage();
};

void TestFileDialogState::directoryKey_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");

    QTest::newRow("choose") << "Choose Application"
                            << "application";
    QTest::newRow("save") << "Save Session"
                          << "session";
    QTest::newRow("open") << "Open Core File"
                          << "core file";
    // "Open" is taken off last, so a "Save" behind it is part of the name.
    QTest::newRow("only first verb") << "Open Save As"
                                     << "save as";
    // One verb can follow another: "Choose " goes first, then "Open ".
    QTest::newRow("choose then open") << "Choose Open Foo"
                                      << "foo";
    QTest::newRow("save then open") << "Save Open Foo"
                                    << "foo";
    QTest::newRow("open lower case") << "Open foo"
                                     << "foo";
    // A verb counts only together with the blank after it; otherwise the caption is just put in
    // lower case.
    QTest::newRow("choose needs its blank") << "Choosefoo"
                                            << "choosefoo";
    QTest::newRow("verb needs its blank") << "Opener"
                                          << "opener";
    // The verbs are matched with their capital letter, before the text is put in lower case, so
    // this caption keeps its first word.
    QTest::newRow("lower-case verb kept") << "choose input"
                                          << "choose input";
    QTest::newRow("no verb") << "Working Directory"
                             << "working directory";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileDialogState::directoryKey()
{
    QFETCH(QString, caption);
    QFETCH(QString, key);
    QCOMPARE(FileDialog::directoryKey(caption), key);
}

// Each call must hand out the same table, or the inserted value would not be found by the next
// call. Using one key on both sides shows that the two tables do not mix.
void TestFileDialogState::tablesAreSharedAndSeparate()
{
    FileDialog::localDirectories().clear();
    FileDialog::remoteDirectories().clear();
    FileDialog::localDirectories().insert(QStringLiteral("application"), QStringLiteral("/l"));
    FileDialog::remoteDirectories().insert(QStringLiteral("application"), QStringLiteral("/r"));
    QCOMPARE(FileDialog::localDirectories().value(QStringLiteral("application")),
             QStringLiteral("/l"));
    QCOMPARE(FileDialog::remoteDirectories().value(QStringLiteral("application")),
             QStringLiteral("/r"));
    FileDialog::localDirectories().clear();
    QVERIFY(FileDialog::localDirectories().isEmpty());
    // Clearing the local table has left the remote entry in place.
    QCOMPARE(FileDialog::remoteDirectories().size(), 1);
    FileDialog::remoteDirectories().clear();
}

void TestFileDialogState::suffixFromFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("one pattern") << "Comma Separated Values (*.csv)"
                                 << "csv";
    QTest::newRow("first of two") << "Text (*.txt *.text)"
                                  << "txt";
    QTest::newRow("first of two, semicolon") << "Text (*.txt;*.text)"
                                             << "txt";
    // A pattern without an extension gives a null string, not merely an empty one.
    QTest::newRow("all") << "All (*)" << QString();
    // With several filters there is no single suffix to choose, even though the first one has a
    // pattern with an extension.
    QTest::newRow("several filters") << "Text (*.txt);;All (*)" << QString();
    QTest::newRow("no pattern") << "Text" << QString();
    QTest::newRow("empty") << "" << QString();
    // Everything after "*." counts, not just the part behind the last dot.
    QTest::newRow("double extension") << "Archives (*.tar.gz)"
                                      << "tar.gz";
    QTest::newRow("unclosed") << "Odd (*.abc"
                              << "ab";
    QTest::newRow("bare parenthesis") << "Odd (" << QString();
}

void TestFileDialogState::suffixFromFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    const QString got = FileDialog::suffixFromFilter(filter);
    QCOMPARE(got, suffix);
    // QString treats null and empty as equal, so QCOMPARE alone would not notice an empty string
    // returned in place of a null one.
    QCOMPARE(got.isNull(), suffix.isNull());
}

void TestFileDialogState::localSwitches()
{
    // These are the start values of the program, so no test that runs earlier may change the
    // switches without restoring them.
    QVERIFY(FileDialog::allFilesLocal());
    QVERIFY(!FileDialog::sourcesLocal());
    // Both switches are set to the opposite of their start value, which shows that neither follows
    // the other. The start values are put back at the end.
    FileDialog::setSourcesLocal(true);
    FileDialog::setAllFilesLocal(false);
    QVERIFY(!FileDialog::allFilesLocal());
    QVERIFY(FileDialog::sourcesLocal());
    FileDialog::setSourcesLocal(false);
    QVERIFY(!FileDialog::sourcesLocal());
    FileDialog::setAllFilesLocal(true);
}

// The rows sit on both sides of each limit: 1 to 99 is a percentage, while 0, 100 and negative
// values are not.
void TestFileDialogState::thresholdPercentage_data()
{
    QTest::addColumn<qlonglong>("threshold");
    QTest::addColumn<bool>("percentage");

    QTest::newRow("negative") << qlonglong(-5) << false;
    QTest::newRow("0") << qlonglong(0) << false;
    QTest::newRow("1") << qlonglong(1) << true;
    QTest::newRow("50") << qlonglong(50) << true;
    QTest::newRow("99") << qlonglong(99) << true;
    QTest::newRow("100") << qlonglong(100) << false;
    QTest::newRow("1000000") << qlonglong(1000000) << false;
}

void TestFileDialogState::thresholdPercentage()
{
    QFETCH(qlonglong, threshold);
    QFETCH(bool, percentage);
    QCOMPARE(isThresholdPercentage(threshold), percentage);
}

// Creates a QCoreApplication only, so a test that needs a widget cannot be added here.
QTEST_GUILESS_MAIN(TestFileDialogState)
#include "tst_filedialogstate.moc"
