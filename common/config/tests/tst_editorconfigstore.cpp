// The code editor's settings inside the settings store: read from the files,
// written at the user level, unknown keys warned about, older files repaired,
// and changes announced through the store.
#include "common/config/configfile.h"
#include "common/config/confighooks.h"
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "testing/guiapplicationtestmain.h"
#include "common/portal/localportal.h"
#include "gui-util/terminalutils.h"

#include "configblocktest.h"
#include "configstoretest.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using configstoretest::readMap;
using configstoretest::writeText;

namespace {

// Builds the top of a settings file for a given format version and ends with a blank line, so a
// block can be appended directly. The version affects the result: olderFilesRepaired() reads the
// same couples under 10 and 18 and gets different values.
QString header(int version)
{
    return QStringLiteral("Config File\n\n[version]\nversion = %1\n\n").arg(version);
}

} // namespace

// The base class supplies the store and its files. One object runs all the tests, so init() and
// cleanup() have to give each test a fresh directory and store.
class tst_EditorConfigStore : public QObject, public configstoretest::StoreFiles
{
    Q_OBJECT

public slots:
    // Public because Qt Test runs private slots as tests. It is connected by its text in SLOT(),
    // so a change of name or argument must be repeated in changesAnnounced(), where the compiler
    // would not notice a mismatch.
    void heard(const QString &key) { mHeard.append(key); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readsFromTheFiles();
    void unknownKeysWarned();
    void writtenAtTheUserLevel();
    void lineBreakDoesNotInject();
    void olderFilesRepaired_data();
    void olderFilesRepaired();
    void changesAnnounced();

private:
    // Asks mConfig on each call, so a test that calls newStore() midway sees the new store's
    // settings. A pointer kept from before that call would not.
    EditorConfig *editor() { return mConfig->getEditorConfig(); }

    QStringList mHeard;
};

void tst_EditorConfigStore::initTestCase()
{
    // The GUI utilities judge the fonts, as start-up makes them.
    ConfigHooks::setCodeFonts({&isUsableCodeFont, &findGoodFontFamily});
    QVERIFY(setUpPortal());
}

void tst_EditorConfigStore::cleanupTestCase()
{
    tearDownPortal();
}

void tst_EditorConfigStore::init()
{
    QVERIFY(makeDirectory());
    // The list belongs to the test object, so without this it would carry keys over from one test
    // to the next.
    mHeard.clear();
    newStore();
}

void tst_EditorConfigStore::cleanup()
{
    dropStoreAndDirectory();
}

void tst_EditorConfigStore::readsFromTheFiles()
{
    // Flags here ignore case: "No" gives false and "TRUE" gives true. The blocks of job start-up
    // are stricter and read "TRUE" as no.
    QVERIFY(writeText(userFile(),
                      header(66)
                          + "[editor]\ntab size = 4\nlint enabled = No\n"
                            "external = gvim +%l %f\nshow whitespace = TRUE\n"
                            "use fake vim = yes\ncolour scheme = :plain\n"
                            "autodetect colour scheme = no\n\n"
                            "[fonts]\nsize = 11\nantialias = no\n"));
    QVERIFY(writeText(systemFile(), header(66) + "[editor]\ntab size = 2\n"));
    configblocktest::WarningLog warnings;
    QVERIFY(newStore()->read());
    QCOMPARE(warnings.take(), QStringList());

    // The system file is read last and wins.
    QCOMPARE(editor()->getTabSize(), 2);
    QVERIFY(!editor()->getLintEnabled());
    QCOMPARE(editor()->getExternalEditor(false), QStringLiteral("gvim +%l %f"));
    QVERIFY(editor()->getShowWhitespace());
    QVERIFY(editor()->getUseFakeVim());
    QCOMPARE(editor()->getColourSchemeFile(false), QStringLiteral(":plain"));
    QVERIFY(!editor()->getAutodetectColourScheme());
    QCOMPARE(editor()->getFontSize(), 11);
    QVERIFY(!editor()->getAntiAliasCodeViewer());
}

void tst_EditorConfigStore::unknownKeysWarned()
{
    QVERIFY(writeText(userFile(),
                      header(66)
                          + "[editor]\ntab size = 3\nzoom = 150\n\n"
                            "[fonts]\nweight = bold\n"));
    QVERIFY(writeText(systemFile(), header(66)));
    configblocktest::WarningLog warnings;
    QVERIFY(newStore()->read());
    QCOMPARE(editor()->getTabSize(), 3);
    // The zoom can be set through the editor but is not a key of the file, so the 150 is reported
    // and the value stays at 100.
    QCOMPARE(editor()->getFontZoom(), 100);
    QStringList got = warnings.take();
    // Both lists are sorted, so the test does not depend on the order in which the blocks are
    // read.
    got.sort();
    QStringList expected {configblocktest::unrecognisedKey("editor", "zoom"),
                          configblocktest::unrecognisedKey("fonts", "weight")};
    expected.sort();
    QCOMPARE(got, expected);
}

void tst_EditorConfigStore::writtenAtTheUserLevel()
{
    editor()->setTabSize(5);
    editor()->setExternalEditor(QStringLiteral("emacsclient +%l %f"));
    editor()->setColourSchemeFile(QStringLiteral("mine.XML"));
    editor()->setAutodetectColourScheme(false);
    // An installed family: one that is not would be replaced on reading.
    const QString family = editor()->getFontFamily();
    QVERIFY(!family.isEmpty());
    editor()->setFontSize(15);
    editor()->setUseFakeVim(true);
    editor()->setFontZoom(130);
    QVERIFY(mConfig->writeSettings());

    const ConfigMap system = readMap(systemFile());
    const ConfigMap user = readMap(userFile());
    // Because the system file wins on reading, a copy of these blocks there would override what
    // the user saved.
    QVERIFY(!system.contains(EditorConfig::EDITOR));
    QVERIFY(!system.contains(EditorConfig::FONT));
    const ConfigCouples editorBlock = user.value(EditorConfig::EDITOR);
    // The list is complete: lint and whitespace are written although this test never set them,
    // while "use fake vim" is left out although it was just set to true.
    QCOMPARE(editorBlock.keys(),
             (QStringList {"autodetect colour scheme", "colour scheme", "external", "lint enabled",
                           "show whitespace", "tab size"}));
    QCOMPARE(editorBlock.value("tab size"), QStringLiteral("5"));
    QCOMPARE(editorBlock.value("colour scheme"), QStringLiteral("mine.XML"));
    QCOMPARE(user.value(EditorConfig::FONT),
             (ConfigCouples {{"antialias", "yes"}, {"family", family}, {"size", "15"}}));

    // A new store has nothing in memory, so these values can only come from the files. Fake vim
    // and the zoom, set to true and 130 above, are back to false and 100.
    QVERIFY(newStore()->read());
    QCOMPARE(editor()->getTabSize(), 5);
    QCOMPARE(editor()->getExternalEditor(false), QStringLiteral("emacsclient +%l %f"));
    QCOMPARE(editor()->getColourSchemeFile(false), QStringLiteral("mine.XML"));
    QVERIFY(!editor()->getAutodetectColourScheme());
    QCOMPARE(editor()->getFontFamily(), family);
    QCOMPARE(editor()->getFontSize(), 15);
    QVERIFY(!editor()->getUseFakeVim());
    QCOMPARE(editor()->getFontZoom(), 100);
}

// A value holding a line break must not bring couples or blocks of its own
// into the file.
void tst_EditorConfigStore::lineBreakDoesNotInject()
{
    configblocktest::WarningLog warnings;
    // Written raw, this value would open a second [fonts] block with size 99. The size set below
    // is 12, so reading 99 would show that the text had escaped from its value.
    editor()->setExternalEditor(QStringLiteral("vi\n[fonts]\nsize = 99"));
    editor()->setColourSchemeFile(QStringLiteral("x\r\n[editor]\ntab size = 1"));
    editor()->setFontSize(12);
    QVERIFY(mConfig->writeSettings());
    warnings.take();

    QVERIFY(newStore()->read());
    QCOMPARE(editor()->getFontSize(), 12);
    // The tab size was not set in this test, so 8 is the default. A 1 would come from the couple
    // hidden in the colour scheme.
    QCOMPARE(editor()->getTabSize(), 8);
    QVERIFY(!editor()->getExternalEditor(false).contains(QLatin1String("size")));
    QVERIFY(!editor()->getColourSchemeFile(false).contains(QLatin1String("tab size")));
}

void tst_EditorConfigStore::olderFilesRepaired_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("external");

    // Both rows read the same command, so only the version decides whether it is kept. They show
    // the two outcomes, not the exact version where the behaviour changes.
    QTest::newRow("version 10 drops xdg-open") << 10 << "";
    QTest::newRow("version 18 keeps it") << 18 << "/usr/bin/xdg-open";
}

void tst_EditorConfigStore::olderFilesRepaired()
{
    QFETCH(int, version);
    QFETCH(QString, external);

    QVERIFY(writeText(userFile(),
                      header(version)
                          + "[editor]\nexternal = /usr/bin/xdg-open\n\n"
                            "[fonts]\nfamily = No Such Family\nsize = 9\n"));
    QVERIFY(writeText(systemFile(), header(66)));
    configblocktest::WarningLog warnings;
    QVERIFY(newStore()->read());
    QCOMPARE(editor()->getExternalEditor(false), external);
    // A family that is not installed is chosen afresh, at the default size.
    QVERIFY(editor()->getFontFamily() != QLatin1String("No Such Family"));
    // The 9 in the file is given up together with its family, even though it is a valid size by
    // itself.
    QCOMPARE(editor()->getFontSize(), 13);
}

void tst_EditorConfigStore::changesAnnounced()
{
    // One listener names a whole block and the other a single key. Nothing listens for the fonts,
    // so the size and antialias changes below must not reach heard().
    mConfig->addConfigListener(EditorConfig::EDITOR, this, SLOT(heard(QString)));
    mConfig->addConfigListener(QStringLiteral("lint enabled"), this, SLOT(heard(QString)));
    QSignalSpy changed(mConfig.get(), &KIVConfig::changed);

    editor()->setTabSize(4);
    editor()->setFontSize(10);
    editor()->setLintEnabled(false);
    editor()->setColourSchemeFile(QStringLiteral(":plain"));
    editor()->setAntiAliasCodeViewer(false);
    editor()->setExternalEditor(QStringLiteral("vi"));
    // Announcements arrive through the event loop, not inside the setters, so the loop has to run
    // before anything is compared.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    mHeard.sort();
    // Six setters lead to one call per listener and one changed() signal, because changes made
    // before the loop runs are gathered. Sorting removes any dependence on which listener is
    // called first.
    QCOMPARE(mHeard, (QStringList {EditorConfig::EDITOR, QStringLiteral("lint enabled")}));
    QCOMPARE(changed.count(), 1);
}

// The font checks need a GUI application, so a main without one would not do here.
GUI_APPLICATION_TEST_MAIN(tst_EditorConfigStore)
#include "tst_editorconfigstore.moc"
