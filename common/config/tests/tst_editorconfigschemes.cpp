/*
 * Tests how EditorConfig turns a scheme name into a file path, lists the scheme files, loads and
 * caches a color scheme, and tells a dark palette from a light one. QtTest calls init() before
 * each test function and each data row, so every run starts from newly written style files, an
 * interactive command line and a light palette, and cleanup() puts the shared state back. The
 * tables hold placeholders that expand() turns into real paths inside the test functions. Warnings
 * are part of the expected result: a WarningCatcher records them, and the tests compare the
 * recorded list with the expected one.
 */
#include "common/config/classiccolorscheme.h"
#include "common/config/editorconfig.h"
#include "common/config/tests/configstoretest.h"
#include "testing/guiapplicationtestmain.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDir>
#include <QPalette>
#include <QtTest>

#include <memory>

namespace {

// Collects the warnings logged while it lives.
class WarningCatcher
{
public:
    // The list is set as the target before the handler goes in, so handle() has somewhere to write
    // from its first call. There is one shared target, so catchers must not overlap: the inner
    // one's destructor would clear it for the outer one too.
    WarningCatcher()
    {
        s_warnings = &m_warnings;
        m_previous = qInstallMessageHandler(&WarningCatcher::handle);
    }
    ~WarningCatcher()
    {
        qInstallMessageHandler(m_previous);
        s_warnings = nullptr;
    }
    // The static pointer refers to this object's own list, and the destructor reinstalls the
    // previous handler, so a copy would undo the installation a second time.
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList warnings() const { return m_warnings; }

private:
    // Static because qInstallMessageHandler() takes a plain function pointer; the current catcher
    // is reached through s_warnings. Messages of other types are dropped, not passed on to the
    // previous handler.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg && s_warnings)
            s_warnings->append(message);
    }

    // Null while no catcher exists.
    static QStringList *s_warnings;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

QStringList *WarningCatcher::s_warnings = nullptr;

// Builds a minimal scheme whose display name differs from its file name, so a test can tell which
// file was loaded. The name is inserted unescaped and must not contain XML special characters.
// Every scheme gives style 14 the color #102030, which colorScheme() looks for as proof that the
// contents were read.
QByteArray schemeText(const char *name)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<style-scheme name=\"") + name
        + "\">\n  <style id=\"14\" foreground=\"#102030\"/>\n</style-scheme>\n";
}

// Replaces an existing file, because WriteOnly alone truncates; cache() relies on this to change a
// scheme in place. The directory must already exist. A short write or an error (-1) differs from
// the size and gives false.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

// Placeholders in the tables: "<B>" is the installation's styles directory,
// "<U>" the user's, "<S>" a scratch directory, and "<F>" the fallback file.
class tst_EditorConfigSchemes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void resolve_data();
    void resolve();
    void quietWithoutUser_data();
    void quietWithoutUser();
    void schemeFileSetting();
    void list();
    void listWithoutDirectories();
    void colorScheme_data();
    void colorScheme();
    void failedLoadWarnsOnce();
    void cache_data();
    void cache();
    void darkTheme_data();
    void darkTheme();

private:
    QString expand(const QString &text) const;
    void setDark(bool dark);

    // ArgParser::commandLine points at this member during each test, so it has to outlive the test
    // functions.
    configstoretest::TestArgParser m_parser;
    ArgParser *m_savedParser = nullptr;
    // The starting point for every test palette, so that changes from one test don't add up in the
    // next.
    QPalette m_savedPalette;
    std::unique_ptr<ZorvaneGlobalsFixture> m_fixture;
    // Both directories end in a slash, so file names are appended to them directly. They are set
    // in init() and are empty before it first runs.
    QString m_builtin;
    QString m_user;
};

// Runs once before the first test, while the application's palette and parser pointer are still
// untouched.
void tst_EditorConfigSchemes::initTestCase()
{
    m_savedParser = ArgParser::commandLine;
    m_savedPalette = QGuiApplication::palette();
}

void tst_EditorConfigSchemes::cleanupTestCase()
{
    ArgParser::commandLine = m_savedParser;
}

void tst_EditorConfigSchemes::init()
{
    // Set again for every run because quietWithoutUser() turns it off, and the warnings expected
    // elsewhere depend on it.
    m_parser.setInteractive(true);
    ArgParser::commandLine = &m_parser;
    m_fixture = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(m_fixture->isValid());
    m_builtin = m_fixture->globals()->resourcesPath() + QLatin1String("/styles/");
    m_user = m_fixture->globals()->localConfigDir() + QLatin1String("/styles/");
    QVERIFY(QDir().mkpath(m_builtin));
    QVERIFY(QDir().mkpath(m_user));
    QVERIFY(QDir().mkpath(m_fixture->scratchPath() + QLatin1String("/elsewhere")));
    QVERIFY(writeFile(m_builtin + QLatin1String("default.xml"), schemeText("Default")));
    // The same file name exists in both directories with different display names, "Inkpot" here
    // and "My Inkpot" for the user, so a mix-up of the two shows.
    QVERIFY(writeFile(m_builtin + QLatin1String("vim-inkpot.xml"), schemeText("Inkpot")));
    QVERIFY(writeFile(m_builtin + QLatin1String("plain.xml"), schemeText("Plain")));
    // Has no .xml extension, so list() expects it to be left out, like notes.txt below.
    QVERIFY(writeFile(m_builtin + QLatin1String("README"), "not a scheme"));
    QVERIFY(writeFile(m_user + QLatin1String("mine.XML"), schemeText("Mine")));
    QVERIFY(writeFile(m_user + QLatin1String("vim-inkpot.xml"), schemeText("My Inkpot")));
    // Cut off inside a tag, so it is found and listed like any other file but fails to parse when
    // loaded.
    QVERIFY(
        writeFile(m_user + QLatin1String("broken.xml"), "<style-scheme name=\"Broken\"><style"));
    QVERIFY(writeFile(m_user + QLatin1String("notes.txt"), "text"));
    // A directory with a scheme-like name, which must not show up in the list.
    QVERIFY(QDir().mkpath(m_user + QLatin1String("folder.xml")));
    QVERIFY(writeFile(m_fixture->scratchPath() + QLatin1String("/elsewhere/s.xml"),
                      schemeText("Elsewhere")));
    // Makes the automatic choice independent of the desktop's own palette.
    setDark(false);
}

void tst_EditorConfigSchemes::cleanup()
{
    QGuiApplication::setPalette(m_savedPalette);
    m_fixture.reset();
    ArgParser::commandLine = m_savedParser;
}

// Can be used only between init() and cleanup(), since it needs the fixture and its directories.
// QtTest runs the _data functions before init(), which is why the tables carry placeholders. For
// example, "<B>plain.xml" becomes the built-in directory, slash included, followed by plain.xml.
QString tst_EditorConfigSchemes::expand(const QString &text) const
{
    QString result = text;
    result.replace(QLatin1String("<F>"), m_builtin + QLatin1String("default.xml"));
    result.replace(QLatin1String("<B>"), m_builtin);
    result.replace(QLatin1String("<U>"), m_user);
    result.replace(QLatin1String("<S>"), m_fixture->scratchPath() + QLatin1Char('/'));
    return result;
}

// Sets window and text together, because darkness is judged from the pair: dark puts 20 behind
// 230, light puts 240 behind 10.
void tst_EditorConfigSchemes::setDark(bool dark)
{
    QPalette palette = m_savedPalette;
    palette.setColor(QPalette::Window, dark ? QColor(20, 20, 20) : QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(10, 10, 10));
    QGuiApplication::setPalette(palette);
}

// A leading colon selects the built-in directory, a plain name the user's, and an absolute path is
// taken as it is. An empty warning column means that nothing may be logged.
void tst_EditorConfigSchemes::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("warning");

    QTest::newRow("built-in") << ":plain"
                              << "<B>plain.xml"
                              << "";
    QTest::newRow("built-in with extension") << ":plain.xml"
                                             << "<B>plain.xml"
                                             << "";
    QTest::newRow("built-in default") << ":default.xml"
                                      << "<B>default.xml"
                                      << "";
    // The extension is recognized in any case, so no second one is added and the name doesn't
    // become mine.XML.xml.
    QTest::newRow("user, upper-case extension kept") << "mine.XML"
                                                     << "<U>mine.XML"
                                                     << "";
    QTest::newRow("user and built-in of one name: user") << "vim-inkpot"
                                                         << "<U>vim-inkpot.xml"
                                                         << "";
    QTest::newRow("user and built-in of one name: built-in") << ":vim-inkpot"
                                                             << "<B>vim-inkpot.xml"
                                                             << "";
    QTest::newRow("absolute") << "<S>elsewhere/s.xml"
                              << "<S>elsewhere/s.xml"
                              << "";
    // A name without an extension gets a lower-case .xml, so "mine" is looked up as mine.xml and
    // doesn't match mine.XML.
    QTest::newRow("user, extension case differs")
        << "mine"
        << "<F>"
        << "Editor style file mine.xml not found in <U>. Using fallback.";
    QTest::newRow("built-in missing")
        << ":missing"
        << "<F>"
        << "Editor style file missing.xml not found in <B>. Using fallback.";
    // The colon limits the search to the built-in directory; the user's file of that name is not
    // used instead.
    QTest::newRow("built-in named like a user file")
        << ":mine.XML"
        << "<F>"
        << "Editor style file mine.XML not found in <B>. Using fallback.";
    QTest::newRow("absolute missing") << "/no/such/dir/s.xml"
                                      << "<F>"
                                      << "Editor style file /no/such/dir/s.xml does not exist on "
                                         "the local filesystem. Using fallback.";
}

void tst_EditorConfigSchemes::resolve()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, warning);

    EditorConfig config;
    WarningCatcher catcher;
    QCOMPARE(config.getColourSchemeFileFullPath(expand(name)), expand(path));
    // Compares whole lists, so an extra or repeated warning fails the row as well.
    QCOMPARE(catcher.warnings(), warning.isEmpty() ? QStringList() : QStringList(expand(warning)));
}

void tst_EditorConfigSchemes::quietWithoutUser_data()
{
    QTest::addColumn<bool>("noParser");

    QTest::newRow("offline run") << false;
    QTest::newRow("no command line") << true;
}

// Repeats lookups that would warn in an interactive run and expects the same fallbacks in silence.
// Both rows use a non-interactive parser; the second also removes the parser altogether.
void tst_EditorConfigSchemes::quietWithoutUser()
{
    QFETCH(bool, noParser);

    m_parser.setInteractive(false);
    if (noParser)
        ArgParser::commandLine = nullptr;
    // With the fallback file gone, the lookups below still return its path, since it is handed out
    // without regard to whether it exists. Loading then fails, which leads to the classic scheme.
    QVERIFY(QFile::remove(m_builtin + QLatin1String("default.xml")));
    EditorConfig config;
    config.setAutodetectColourScheme(false);
    config.setColourSchemeFile(QStringLiteral(":missing"));
    WarningCatcher catcher;
    QCOMPARE(config.getColourSchemeFileFullPath(QStringLiteral("/no/such.xml")),
             expand(QStringLiteral("<F>")));
    QCOMPARE(config.getColourSchemeFileFullPath(QStringLiteral(":missing")),
             expand(QStringLiteral("<F>")));
    QCOMPARE(*config.getColorScheme(), TextEditor::ColorScheme(ClassicColorScheme()));
    QCOMPARE(catcher.warnings(), QStringList());
}

// With false the setting comes back as it was stored; with true it comes back as a full path.
void tst_EditorConfigSchemes::schemeFileSetting()
{
    EditorConfig config;
    WarningCatcher catcher;
    QCOMPARE(config.getColourSchemeFile(false), QStringLiteral(":default.xml"));
    QCOMPARE(config.getColourSchemeFile(true), expand(QStringLiteral("<B>default.xml")));
    config.setColourSchemeFile(QStringLiteral("mine.XML"));
    QCOMPARE(config.getColourSchemeFile(false), QStringLiteral("mine.XML"));
    QCOMPARE(config.getColourSchemeFile(true), expand(QStringLiteral("<U>mine.XML")));
    // An empty setting stays empty even when a full path is asked for: neither the fallback nor a
    // warning applies.
    config.setColourSchemeFile(QString());
    QCOMPARE(config.getColourSchemeFile(true), QString());
    QCOMPARE(catcher.warnings(), QStringList());
}

// Each key is a name that can be stored as the setting, with a colon for built-in files, so both
// vim-inkpot.xml files fit in one map. broken.xml is listed because the contents don't matter
// here.
void tst_EditorConfigSchemes::list()
{
    QMap<QString, QString> expected;
    expected.insert(QStringLiteral(":default.xml"), expand(QStringLiteral("<B>default.xml")));
    expected.insert(QStringLiteral(":plain.xml"), expand(QStringLiteral("<B>plain.xml")));
    expected.insert(QStringLiteral(":vim-inkpot.xml"), expand(QStringLiteral("<B>vim-inkpot.xml")));
    expected.insert(QStringLiteral("broken.xml"), expand(QStringLiteral("<U>broken.xml")));
    expected.insert(QStringLiteral("mine.XML"), expand(QStringLiteral("<U>mine.XML")));
    expected.insert(QStringLiteral("vim-inkpot.xml"), expand(QStringLiteral("<U>vim-inkpot.xml")));
    const QMap<QString, QString> list = EditorConfig().getColourSchemeList();
    QCOMPARE(list, expected);
    // A colon sorts before letters, so the built-in files come ahead of the user files used here.
    QCOMPARE(list.firstKey(), QStringLiteral(":default.xml"));
}

void tst_EditorConfigSchemes::listWithoutDirectories()
{
    QVERIFY(QDir(m_builtin).removeRecursively());
    QVERIFY(QDir(m_user).removeRecursively());
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    QCOMPARE(EditorConfig().getColourSchemeList(), (QMap<QString, QString>()));
}

void tst_EditorConfigSchemes::colorScheme_data()
{
    QTest::addColumn<bool>("autodetect");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("removeDefault");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("warnings");

    const QString classic = QStringLiteral("Zorvane Classic");
    QTest::newRow("automatic, light")
        << true << ":plain" << false << false << "Default" << QStringList();
    // Automatic mode ignores the chosen file, and a dark palette selects the built-in "Inkpot",
    // not the user's "My Inkpot".
    QTest::newRow("automatic, dark, whatever the file")
        << true << ":plain" << true << false << "Inkpot" << QStringList();
    QTest::newRow("chosen built-in")
        << false << ":plain" << false << false << "Plain" << QStringList();
    QTest::newRow("chosen built-in, dark palette")
        << false << ":plain" << true << false << "Plain" << QStringList();
    QTest::newRow("chosen user file")
        << false << "mine.XML" << false << false << "Mine" << QStringList();
    QTest::newRow("chosen absolute")
        << false << "<S>elsewhere/s.xml" << false << false << "Elsewhere" << QStringList();
    // No choice leads straight to the classic scheme, whereas a name that can't be found leads to
    // the default file first.
    QTest::newRow("none chosen: classic, quietly")
        << false << "" << false << false << classic << QStringList();
    QTest::newRow("missing file: the default")
        << false << ":missing" << false << false << "Default"
        << QStringList {"Editor style file missing.xml not found in <B>. Using fallback."};
    // The file is found, so the lookup is silent; the failed load goes to the classic scheme
    // without trying the default file.
    QTest::newRow("broken file: classic")
        << false << "broken" << false << false << classic
        << QStringList {"Error in editor style file <U>broken.xml. Falling back to KIV-classic."};
    // Both fallbacks in turn: gone.xml is not found, so the default's path is used; that file is
    // missing too, so loading fails and the classic scheme results. The warnings must come in that
    // order.
    QTest::newRow("missing file and missing default: classic")
        << false << "gone" << false << true << classic
        << QStringList {"Editor style file gone.xml not found in <U>. Using fallback.",
                        "Error in editor style file <F>. Falling back to KIV-classic."};
    QTest::newRow("automatic without the default: classic")
        << true << "" << false << true << classic
        << QStringList {"Editor style file default.xml not found in <B>. Using fallback.",
                        "Error in editor style file <F>. Falling back to KIV-classic."};
}

void tst_EditorConfigSchemes::colorScheme()
{
    QFETCH(bool, autodetect);
    QFETCH(QString, file);
    QFETCH(bool, dark);
    QFETCH(bool, removeDefault);
    QFETCH(QString, name);
    QFETCH(QStringList, warnings);

    if (removeDefault)
        QVERIFY(QFile::remove(m_builtin + QLatin1String("default.xml")));
    setDark(dark);
    // Checks the precondition of the automatic rows, so a wrong palette verdict isn't mistaken for
    // a wrong scheme choice.
    QCOMPARE(EditorConfig::isDarkTheme(), dark);
    EditorConfig config;
    config.setAutodetectColourScheme(autodetect);
    config.setColourSchemeFile(expand(file));
    WarningCatcher catcher;
    const TextEditor::ColorScheme *scheme = config.getColorScheme();
    QVERIFY(scheme);
    QCOMPARE(scheme->displayName(), name);
    // The classic scheme doesn't come from one of the written files, so it is compared as a whole;
    // the others are checked by the color that schemeText() gives style 14.
    if (name == QLatin1String("Zorvane Classic"))
        QCOMPARE(*scheme, TextEditor::ColorScheme(ClassicColorScheme()));
    else
        QCOMPARE(scheme->formatFor(TextEditor::TextStyle(14)).foreground(),
                 QColor(0x10, 0x20, 0x30));
    QStringList expected;
    for (const QString &warning : warnings)
        expected << expand(warning);
    QCOMPARE(catcher.warnings(), expected);
}

// The result of a failed load is cached too: the second call returns the same pointer and adds no
// warning.
void tst_EditorConfigSchemes::failedLoadWarnsOnce()
{
    EditorConfig config;
    config.setAutodetectColourScheme(false);
    config.setColourSchemeFile(QStringLiteral("broken"));
    WarningCatcher catcher;
    const TextEditor::ColorScheme *first = config.getColorScheme();
    const TextEditor::ColorScheme *second = config.getColorScheme();
    QCOMPARE(second, first);
    QCOMPARE(catcher.warnings().size(), 1);
}

// "Two" means the action dropped the cache and the file was read again; "One" means the cached
// scheme survived. Setting or reading an unchanged value still counts as a reason to drop it.
void tst_EditorConfigSchemes::cache_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("nameAfter");

    QTest::newRow("same scheme file set again") << "set file"
                                                << "Two";
    QTest::newRow("automatic choice set again") << "set autodetect"
                                                << "Two";
    QTest::newRow("scheme file read") << "read file"
                                      << "Two";
    QTest::newRow("automatic choice read") << "read autodetect"
                                           << "Two";
    QTest::newRow("defaults") << "defaults"
                              << "Default";
    QTest::newRow("tab size kept the cache") << "tab size"
                                             << "One";
    QTest::newRow("font read kept the cache") << "read font"
                                              << "One";
    // cache() turns automatic choice off, so this row covers a palette change under a fixed scheme
    // file.
    QTest::newRow("palette change kept the cache") << "dark palette"
                                                   << "One";
}

void tst_EditorConfigSchemes::cache()
{
    QFETCH(QString, action);
    QFETCH(QString, nameAfter);

    const QString path = m_user + QLatin1String("cached.xml");
    QVERIFY(writeFile(path, schemeText("One")));
    EditorConfig config;
    // Without this the palette would decide and the cached.xml setting would have no effect.
    config.setAutodetectColourScheme(false);
    config.setColourSchemeFile(QStringLiteral("cached"));
    QCOMPARE(config.getColorScheme()->displayName(), QStringLiteral("One"));
    QVERIFY(writeFile(path, schemeText("Two")));
    // The file now says "Two", so getting "One" proves that the scheme comes from the cache;
    // without this check the rows expecting "Two" would prove little.
    QCOMPARE(config.getColorScheme()->displayName(), QStringLiteral("One"));

    if (action == QLatin1String("set file"))
        config.setColourSchemeFile(QStringLiteral("cached"));
    else if (action == QLatin1String("set autodetect"))
        config.setAutodetectColourScheme(false);
    else if (action == QLatin1String("read file"))
        config.eatTriplet(EditorConfig::EDITOR, QStringLiteral("colour scheme"),
                          QStringLiteral("cached"));
    else if (action == QLatin1String("read autodetect"))
        config.eatTriplet(EditorConfig::EDITOR, QStringLiteral("autodetect colour scheme"),
                          QStringLiteral("no"));
    else if (action == QLatin1String("defaults"))
        config.setDefaults();
    else if (action == QLatin1String("tab size"))
        config.setTabSize(2);
    else if (action == QLatin1String("read font"))
        config.eatTriplet(EditorConfig::FONT, QStringLiteral("size"), QStringLiteral("9"));
    else if (action == QLatin1String("dark palette"))
        setDark(true);
    else
        QFAIL("no such action");
    // After setDefaults() the cached.xml choice is gone, and under the light palette the result is
    // "Default".
    QCOMPARE(config.getColorScheme()->displayName(), nameAfter);
}

void tst_EditorConfigSchemes::darkTheme_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("dark");

    QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::black) << false;
    QTest::newRow("white on black") << QColor(Qt::black) << QColor(Qt::white) << true;
    // The window must be darker than the text to count as dark; a tie is light.
    QTest::newRow("equal lightness") << QColor(128, 128, 128) << QColor(128, 128, 128) << false;
    // Strong colors instead of greys: by HSL lightness the blue is 40 and the yellow 127, so the
    // window is the darker of the two.
    QTest::newRow("dark blue under yellow") << QColor(0, 0, 80) << QColor(Qt::yellow) << true;
}

void tst_EditorConfigSchemes::darkTheme()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(bool, dark);

    // Sets the row's exact colors, which setDark() can't do; cleanup() restores the palette even
    // if the comparison fails.
    QPalette palette = m_savedPalette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    QGuiApplication::setPalette(palette);
    QCOMPARE(EditorConfig::isDarkTheme(), dark);
}

GUI_APPLICATION_TEST_MAIN(tst_EditorConfigSchemes)
#include "tst_editorconfigschemes.moc"
