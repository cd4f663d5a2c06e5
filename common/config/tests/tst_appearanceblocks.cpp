/*
 * Checks how the window, appearance, directory and history blocks pass between couples of text and
 * a KIVConfig. Most tests are tables: a data function lists the rows and the test hands them to a
 * shared check from configblocktest. The others fill a ScratchStore through setters, eat or
 * eatTriplet and compare the getters with the text from writeAll or levelMap. Where a row holds a
 * couple to read, it is spelled "block|key|value". The file dialog directories are reached through
 * static functions and outlive a store, so they are emptied before each test.
 */
#include "configblocktest.h"

#include "common/config/filedialogdirectories.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "testing/zorvaneglobalsfixture.h"

using namespace configblocktest;

// The blocks of the working environment: each couple read, every block
// written again and the written text compared, with the warnings logged.
class TestAppearanceBlocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultsAreWritten_data();
    void defaultsAreWritten();
    void codecs_data();
    void codecs();
    void unrecognisedKeys_data();
    void unrecognisedKeys();
    void layoutLines();
    void directories();
    void histories();
    void windowSizeText();
    void levels_data();
    void levels();
    void historiesThroughTheStore();
    void iconMarker_data();
    void iconMarker();
};

// Qt Test runs this before each test function and before each row of a table. A new ScratchStore
// does not give new directories, so without the clearing the exact key lists in directories()
// would also hold the "a" and "r" that levels() sets.
void TestAppearanceBlocks::init()
{
    FileDialogDirectories::local().clear();
    FileDialogDirectories::remote().clear();
}

// Each row names a couple and the text expected for it from a store that has read nothing. These
// texts are what an untouched installation puts in its files, so changing a default means changing
// its row.
void TestAppearanceBlocks::defaultsAreWritten_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");

    QTest::newRow("style") << "appearance"
                           << "style"
                           << "Default";
    QTest::newRow("override font") << "appearance"
                                   << "override font"
                                   << "no";
    QTest::newRow("fixed width") << "appearance"
                                 << "output viewer uses fixed width font"
                                 << "yes";
    QTest::newRow("dirs mode") << "file index"
                               << "application dirs mode"
                               << "auto";
    QTest::newRow("version control") << "version control"
                                     << "information enabled"
                                     << "no";
    // With no size or layout set yet, both couples are expected as empty text rather than as a
    // made-up size such as "0,0".
    QTest::newRow("size") << "window layout"
                          << "size"
                          << "";
    QTest::newRow("layout") << "window layout"
                            << "layout"
                            << "";
    QTest::newRow("current line width") << "window layout"
                                        << "current line variables name width"
                                        << "170";
    QTest::newRow("local width") << "window layout"
                                 << "local variables name width"
                                 << "170";
    QTest::newRow("evaluate width") << "window layout"
                                    << "evaluate variables name width"
                                    << "170";
    QTest::newRow("icon") << "install"
                          << "icon"
                          << "no";
}

void TestAppearanceBlocks::defaultsAreWritten()
{
    checkDefaultWritten();
}

// The value is quoted as it was read, capitals included, although the mode itself is matched in
// any case.
static QString ignoring(const QString &value)
{
    return QStringLiteral(
               "Ignoring unexpected value '%1' for 'application dirs mode' in config file.")
        .arg(value);
}

// The couples in "read" are taken in order, then the text written for the block and key is
// compared. The "warnings" column is the whole expected log, so an empty list also demands that
// nothing was reported.
void TestAppearanceBlocks::codecs_data()
{
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("icon yes") << QStringList {"install|icon|yes"} << "install"
                              << "icon"
                              << "yes" << none;
    // A word other than the expected one does not raise a warning here: "on" simply counts as no.
    QTest::newRow("icon on") << QStringList {"install|icon|on"} << "install"
                             << "icon"
                             << "no" << none;
    QTest::newRow("size") << QStringList {"window layout|size|1024,768"} << "window layout"
                          << "size"
                          << "1024,768" << none;
    QTest::newRow("width") << QStringList {"window layout|local variables name width|250"}
                           << "window layout"
                           << "local variables name width"
                           << "250" << none;
    // Text that is not a number becomes 0, as a failed Qt conversion gives, and replaces the
    // default of 170 without a warning.
    QTest::newRow("width text") << QStringList {"window layout|evaluate variables name width|wide"}
                                << "window layout"
                                << "evaluate variables name width"
                                << "0" << none;
    QTest::newRow("style") << QStringList {"appearance|style|Fusion"} << "appearance"
                           << "style"
                           << "Fusion" << none;
    QTest::newRow("family") << QStringList {"appearance|family|DejaVu Sans"} << "appearance"
                            << "family"
                            << "DejaVu Sans" << none;
    QTest::newRow("font size") << QStringList {"appearance|size|11"} << "appearance"
                               << "size"
                               << "11" << none;
    // The font size follows the same rule as the widths: "big" is read as 0 and written back as
    // "0".
    QTest::newRow("font size text") << QStringList {"appearance|size|big"} << "appearance"
                                    << "size"
                                    << "0" << none;
    // "true" is understood as well as "yes", but the writer knows one spelling, so the file
    // changes from "true" to "yes".
    QTest::newRow("override font") << QStringList {"appearance|override font|true"} << "appearance"
                                   << "override font"
                                   << "yes" << none;
    QTest::newRow("version control")
        << QStringList {"version control|information enabled|yes"} << "version control"
        << "information enabled"
        << "yes" << none;

    QTest::newRow("mode all") << QStringList {"file index|application dirs mode|all"}
                              << "file index"
                              << "application dirs mode"
                              << "all" << none;
    // The mode is matched without regard to case and written in lower case, so "None" comes back
    // as "none".
    QTest::newRow("mode none") << QStringList {"file index|application dirs mode|None"}
                               << "file index"
                               << "application dirs mode"
                               << "none" << none;
    QTest::newRow("mode auto/none")
        << QStringList {"file index|application dirs mode|AUTO/NONE"} << "file index"
        << "application dirs mode"
        << "auto/none" << none;
    // Nothing was read before the bad value, so the default "auto" is still there. This row alone
    // cannot tell a kept value from a reset to the default; the next one can.
    QTest::newRow("mode unexpected")
        << QStringList {"file index|application dirs mode|Sometimes"} << "file index"
        << "application dirs mode"
        << "auto" << QStringList {ignoring("Sometimes")};
    // The first couple sets "none" and the second is refused. The result is "none" and not "auto",
    // which shows that a refused value leaves the earlier one untouched.
    QTest::newRow("mode unexpected keeps") << QStringList {"file index|application dirs mode|none",
                                                           "file index|application dirs mode|x"}
                                           << "file index"
                                           << "application dirs mode"
                                           << "none" << QStringList {ignoring("x")};
}

void TestAppearanceBlocks::codecs()
{
    checkCodec();
}

// "reported" tells whether reading the key has to log a warning.
void TestAppearanceBlocks::unrecognisedKeys_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("reported");

    QTest::newRow("install") << "install"
                             << "bogus" << true;
    QTest::newRow("window layout") << "window layout"
                                   << "bogus" << true;
    QTest::newRow("appearance") << "appearance"
                                << "bogus" << true;
    QTest::newRow("file index") << "file index"
                                << "bogus" << true;
    QTest::newRow("version control") << "version control"
                                     << "bogus" << true;
    // In the directory blocks the key is the name of a directory and may be any text, so no key
    // there can be unknown.
    QTest::newRow("local directories any") << "local directories"
                                           << "anything at all" << false;
    QTest::newRow("remote directories any") << "remote directories"
                                            << "x" << false;
    QTest::newRow("directories any") << "directories"
                                     << "x" << false;
}

void TestAppearanceBlocks::unrecognisedKeys()
{
    checkUnrecognised();
}

void TestAppearanceBlocks::layoutLines()
{
    // The layout is text of several lines but a couple holds one, so line ends are written as
    // bars: "one\ntwo\nthree" becomes "one|two|three". Reading turns the bars into line ends
    // again.
    ScratchStore store;
    store.config->setDockWindows(QStringLiteral("one\ntwo\nthree"));
    const QString written = writeAll(*store.config)["window layout"]["layout"];
    QCOMPARE(written, QStringLiteral("one|two|three"));

    // A second store is used so that the lines can only have come from the written text, not from
    // what the first store still holds.
    ScratchStore reader;
    // The value has bars of its own, giving "window layout|layout|one|two|three". The comparison
    // below holds only if all that follows the second bar stays together as the value.
    eat(*reader.config, {"window layout|layout|" + written});
    QCOMPARE(reader.config->getDockWindows(), QStringLiteral("one\ntwo\nthree"));
}

void TestAppearanceBlocks::directories()
{
    ScratchStore store;
    // A couple in "directories" sets both sides, while "local directories" and "remote
    // directories" each set one. That is why "application" is found as "/old" on both sides, but
    // "core file" has no remote directory.
    eat(*store.config,
        {"directories|application|/old", "local directories|core file|/cores",
         "remote directories|session|/remote/s"});
    QCOMPARE(KIVConfig::getLocalDirectory("application"), QStringLiteral("/old"));
    QCOMPARE(KIVConfig::getRemoteDirectory("application"), QStringLiteral("/old"));
    QCOMPARE(KIVConfig::getLocalDirectory("core file"), QStringLiteral("/cores"));
    QCOMPARE(KIVConfig::getRemoteDirectory("core file"), QString());
    QCOMPARE(KIVConfig::getRemoteDirectory("session"), QStringLiteral("/remote/s"));

    // Entries set elsewhere in the program are written too; "directories"
    // itself never is.
    KIVConfig::setLocalDirectory(QStringLiteral("input file"), QStringLiteral("/in"));
    // Since "directories" was spread over both sides on reading, its "application" entry has to
    // appear in the local and in the remote block. Nothing is lost by leaving the old block out.
    const ConfigMap map = writeAll(*store.config);
    QVERIFY(!map.contains("directories"));
    QCOMPARE(map.value("local directories").keys(),
             (QStringList {"application", "core file", "input file"}));
    QCOMPARE(map.value("remote directories").keys(), (QStringList {"application", "session"}));
}

void TestAppearanceBlocks::histories()
{
    ScratchStore store;
    const QStringList blocks = KIVConfig::historyBlocks();
    QCOMPARE(blocks.size(), 6);
    for (const QString &block : blocks) {
        // A history must exist for each listed block, start empty and have room for 16 items.
        RecentlyUsedItemsModel *history = store.config->historyForBlock(block);
        QVERIFY2(history, qPrintable(block));
        QCOMPARE(history->capacity(), 16);
        QVERIFY(history->items().isEmpty());
    }
    // These compare pointers: the lookup by block name has to return the very object the getter
    // returns, or items read from a file would not reach the rest of the program.
    QCOMPARE(store.config->historyForBlock("recently used executables"),
             store.config->getRecentlyUsedExecutables());
    QCOMPARE(store.config->historyForBlock("recently used find in files"),
             store.config->getRecentlyUsedFindInFiles());
    // A block that is not among the six histories gives null, so a caller has to test the result
    // before using it.
    QVERIFY(!store.config->historyForBlock("recently used gdbserver hosts"));
    QVERIFY(!store.config->historyForBlock("attach list"));
}

void TestAppearanceBlocks::windowSizeText()
{
    ScratchStore store;
    // Width comes first and a comma separates the two, the same form as the "1024,768" row in
    // codecs_data().
    store.config->setWindowSize(QSize(800, 600));
    QCOMPARE(store.config->getWindowSize(), QStringLiteral("800,600"));
}

// The three flags say at which levels a block is written. Where the block has no fixed keys, the
// key column names an entry that levels() has put there beforehand, such as "a", "r" or "item1".
void TestAppearanceBlocks::levels_data()
{
    addLevelColumns();
    //                                                                session user  system
    QTest::newRow("install") << "install"
                             << "" << false << true << false;
    QTest::newRow("window layout") << "window layout"
                                   << "" << false << true << false;
    QTest::newRow("appearance") << "appearance"
                                << "" << false << true << false;
    QTest::newRow("file index") << "file index"
                                << "" << false << true << false;
    QTest::newRow("version control") << "version control"
                                     << "" << false << true << false;
    QTest::newRow("local directories") << "local directories"
                                       << "a" << false << true << false;
    // The two directory blocks part ways here: the local one goes to the user level, the remote
    // one to the system level together with the histories.
    QTest::newRow("remote directories") << "remote directories"
                                        << "r" << false << false << true;
    // This block is understood on reading but not written at any level, as its entries go out
    // under the local and remote names.
    QTest::newRow("directories never") << "directories"
                                       << "" << false << false << false;
    QTest::newRow("executables") << "recently used executables"
                                 << "item1" << false << false << true;
    QTest::newRow("arguments") << "recently used arguments"
                               << "" << false << false << true;
    QTest::newRow("mpi arguments") << "recently used mpi arguments"
                                   << "" << false << false << true;
    QTest::newRow("input files") << "recently used input files"
                                 << "" << false << false << true;
    QTest::newRow("working directories") << "recently used working directories"
                                         << "" << false << false << true;
    QTest::newRow("find in files") << "recently used find in files"
                                   << "" << false << false << true;
    // This block and "attach list" are the two for which historyForBlock() gives null, and neither
    // is written at any level.
    QTest::newRow("gdbserver hosts never") << "recently used gdbserver hosts"
                                           << "" << false << false << false;
    QTest::newRow("attach list never") << "attach list"
                                       << "" << false << false << false;
}

void TestAppearanceBlocks::levels()
{
    ScratchStore store;
    // These three entries are the ones the rows look for. The first item of a history is written
    // under "item1", since the numbering starts at 1.
    KIVConfig::setLocalDirectory(QStringLiteral("a"), QStringLiteral("/a"));
    KIVConfig::setRemoteDirectory(QStringLiteral("r"), QStringLiteral("/r"));
    store.config->getRecentlyUsedExecutables()->addItem(QStringLiteral("/bin/app"));
    checkLevels(*store.config);
}

void TestAppearanceBlocks::historiesThroughTheStore()
{
    ScratchStore store;
    WarningLog warnings;
    // The number in the key is a position counted from 1, so "item3" belongs at index 2. The list
    // is empty, so the two places before it are filled with empty strings to keep "/c" in its
    // position.
    store.config->eatTriplet(KIVConfig::Level::System, QStringLiteral("recently used executables"),
                             QStringLiteral("item3"), QStringLiteral("/c"));
    QCOMPARE(warnings.take(), QStringList());
    QCOMPARE(store.config->getRecentlyUsedExecutables()->items(), (QStringList {"", "", "/c"}));
    // The empty places are written too. Leaving them out would move "/c" to "item1" the next time
    // the file is read.
    const ConfigCouples written
        = levelMap(*store.config, KIVConfig::Level::System).value("recently used executables");
    QCOMPARE(written.keys(), (QStringList {"item1", "item2", "item3"}));
    QCOMPARE(written.value("item3"), QStringLiteral("/c"));

    // A key in a history block has to be "item" with a number. "last" has no position, so it is
    // reported as unrecognised.
    store.config->eatTriplet(KIVConfig::Level::System, QStringLiteral("recently used executables"),
                             QStringLiteral("last"), QStringLiteral("/x"));
    QCOMPARE(warnings.take(), QStringList {unrecognisedKey("recently used executables", "last")});
}

// Either marker file alone is enough, and both together change nothing. The last row has the name
// without its leading dot, which must not count.
void TestAppearanceBlocks::iconMarker_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("created");

    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("installed") << QStringList{".installed"} << true;
    QTest::newRow("kiv.pro") << QStringList{"kiv.pro"} << true;
    QTest::newRow("both") << QStringList{".installed", "kiv.pro"} << true;
    QTest::newRow("other") << QStringList{"installed"} << false;
}

void TestAppearanceBlocks::iconMarker()
{
    QFETCH(QStringList, files);
    QFETCH(bool, created);

    // The fixture supplies the installation directory in which the markers are made, so it has to
    // stand before the store looks for them.
    ZorvaneGlobalsFixture globals;
    QVERIFY(globals.isValid());
    for (const QString &name : files) {
        // Opening for writing creates an empty file, and the file is closed at the end of each
        // turn. What counts is therefore that the file exists, not what is in it.
        QFile marker(QDir(globals.installPath()).filePath(name));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    ScratchStore store;
    // The flag starts as the opposite of the expected result, so the test can pass only if
    // setAppearanceDefaults() really sets it. With no marker it starts as true and has to become
    // false.
    store.config->setIconCreated(!created);
    store.config->setAppearanceDefaults();
    QCOMPARE(store.config->isIconCreated(), created);
}

// Runs with a QCoreApplication, so nothing tested here may need a screen, fonts or widgets. Style
// and font family are handled as plain text. The moc output is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestAppearanceBlocks)
#include "tst_appearanceblocks.moc"
