/*
 * Checks how EditorConfig takes settings from text, writes them back, migrates old values and
 * announces changes. Table rows give a block, key and value to eatTriplet or a value to a setter;
 * the read helper then fetches the result through the matching getter, and the written helper
 * captures what would be saved. Signal spies tell silent paths, such as loading, migrating and
 * restoring defaults, from setters that notify. The font family picked in initTestCase is shared
 * by later tests, so that function has to succeed first. The font hooks are global state too: one
 * test swaps them for counting versions and puts the usual ones back at its end.
 */
#include "common/config/confighooks.h"
#include "common/config/editorconfig.h"
#include "testing/guiapplicationtestmain.h"
#include "gui-util/terminalutils.h"

#include <QFontDatabase>
#include <QSignalSpy>
#include <QtTest>

// Settings are named in the tables by their key; "zoom" has none.
class tst_EditorConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void setDefaultsRestoresEverything();
    void codecs_data();
    void codecs();
    void otherBlocksAreLeftAlone_data();
    void otherBlocksAreLeftAlone();
    void unknownKeys_data();
    void unknownKeys();
    void writtenCouples();
    void writeLeavesOtherEntriesAlone();
    void roundTrip();
    void migration_data();
    void migration();
    void setters_data();
    void setters();
    void externalEditorExpansion();
    void preferredFamilies();
    void chosenFontIsFixedPitch();
    void familyChoiceWaitsForItsReader_data();
    void familyChoiceWaitsForItsReader();

private:
    // Filled once in initTestCase and not changed afterwards. It depends on the fonts of the
    // machine running the tests, so expectations refer to it and not to a fixed name.
    QString m_chosenFamily;
};

namespace {

// Wraps the getter for a key in a QVariant, so that one table column can hold numbers, flags and
// text. A setting added to the tables needs a branch here as well.
QVariant read(const EditorConfig &config, const QString &setting)
{
    if (setting == QLatin1String("tab size"))
        return config.getTabSize();
    if (setting == QLatin1String("lint enabled"))
        return config.getLintEnabled();
    // The false argument asks for the stored text as it is; with true, variables are expanded and
    // outer spaces trimmed, which externalEditorExpansion covers.
    if (setting == QLatin1String("external"))
        return config.getExternalEditor(false);
    if (setting == QLatin1String("show whitespace"))
        return config.getShowWhitespace();
    if (setting == QLatin1String("use fake vim"))
        return config.getUseFakeVim();
    if (setting == QLatin1String("colour scheme"))
        return config.getColourSchemeFile(false);
    if (setting == QLatin1String("autodetect colour scheme"))
        return config.getAutodetectColourScheme();
    if (setting == QLatin1String("size"))
        return config.getFontSize();
    if (setting == QLatin1String("family"))
        return config.getFontFamily();
    if (setting == QLatin1String("antialias"))
        return config.getAntiAliasCodeViewer();
    if (setting == QLatin1String("zoom"))
        return config.getFontZoom();
    // An unknown name gives an invalid variant, which differs from a row's typed value and so
    // fails the comparison in codecs. Two invalid variants compare equal, however, so roundTrip,
    // which compares one read with another, relies on its key list being spelt exactly as above.
    return QVariant();
}

// Gives the setting a value other than the one expected, so that a table
// row shows that reading changed it.
void presetOtherThan(EditorConfig &config, const QString &setting, const QVariant &expected)
{
    // The type of the expected value decides how to differ from it: a flag is inverted, so an
    // expected true is preset with "no".
    if (expected.type() == QVariant::Bool) {
        config.eatTriplet(
            setting == QLatin1String("antialias") ? EditorConfig::FONT : EditorConfig::EDITOR,
            setting, expected.toBool() ? QStringLiteral("no") : QStringLiteral("yes"));
    } else if (expected.type() == QVariant::Int) {
        // Adding 7 keeps the preset apart from the expected number whatever it is: an expected 0
        // starts from 7 and an expected -2 from 5. A row expecting 0 for unreadable text thus
        // shows that 0 was really stored.
        config.eatTriplet(setting == QLatin1String("size") ? EditorConfig::FONT
                                                           : EditorConfig::EDITOR,
                          setting, QString::number(expected.toInt() + 7));
    } else {
        config.eatTriplet(setting == QLatin1String("family") ? EditorConfig::FONT
                                                             : EditorConfig::EDITOR,
                          setting, QStringLiteral("something else"));
    }
    // QVERIFY returns from this helper alone, so the calling test carries on after a failure here;
    // the failure is still recorded against the row.
    QVERIFY(read(config, setting) != expected);
}

// Starts from an empty map, so a comparison covers exactly the entries that writeToConfigMap adds.
// Writing also reads the font family, which makes the pending default choice if no family was
// named.
ConfigMap written(const EditorConfig &config)
{
    ConfigMap map;
    config.writeToConfigMap(map);
    return map;
}

} // namespace

// Qt Test runs this before the other test functions and skips them if it fails, so an empty family
// stops the run here instead of upsetting later comparisons.
void tst_EditorConfig::initTestCase()
{
    // The GUI utilities judge the fonts, as start-up makes them.
    ConfigHooks::setCodeFonts({&isUsableCodeFont, &findGoodFontFamily});
    // The hooks must be in place before this search, since findGoodFont relies on them to pick and
    // judge families.
    EditorConfig config;
    config.findGoodFont();
    m_chosenFamily = config.getFontFamily();
    QVERIFY(!m_chosenFamily.isEmpty());
}

void tst_EditorConfig::defaults()
{
    EditorConfig config;
    config.setDefaults();
    QCOMPARE(config.getTabSize(), 8);
    QCOMPARE(config.getLintEnabled(), true);
    // Asks for null and not just empty: with no external editor set, the default is a null string.
    QVERIFY(config.getExternalEditor(false).isNull());
    QCOMPARE(config.getFontZoom(), 100);
    QCOMPARE(config.getShowWhitespace(), false);
    QCOMPARE(config.getUseFakeVim(), false);
    QCOMPARE(config.getColourSchemeFile(false), QStringLiteral(":default.xml"));
    QCOMPARE(config.getAutodetectColourScheme(), true);
    QCOMPARE(config.getFontSize(), 13);
    // A separate object must arrive at the same family as the one in initTestCase, as both choose
    // from the same installed fonts by default.
    QCOMPARE(config.getFontFamily(), m_chosenFamily);
    QCOMPARE(config.getAntiAliasCodeViewer(), true);
}

// Moves the settings away from their defaults, restores them and compares with an object that only
// ever had defaults.
void tst_EditorConfig::setDefaultsRestoresEverything()
{
    EditorConfig fresh;
    fresh.setDefaults();
    EditorConfig config;
    config.setTabSize(3);
    config.setLintEnabled(false);
    config.setExternalEditor(QStringLiteral("vi"));
    config.setFontZoom(250);
    config.setShowWhitespace(true);
    config.setUseFakeVim(true);
    config.setColourSchemeFile(QString());
    config.setAutodetectColourScheme(false);
    config.setFontSize(30);
    config.setFontFamily(QStringLiteral("Nothing Installed"));
    config.setAntiAliasCodeViewer(false);
    // The spies are attached after the setters have run, because those emit signals of their own;
    // what is counted from here on comes from setDefaults.
    QSignalSpy keyed(&config, qOverload<const QString &>(&EditorConfig::editorConfigChanged));
    QSignalSpy unkeyed(&config, qOverload<>(&EditorConfig::editorConfigChanged));
    config.setDefaults();
    QCOMPARE(written(config), written(fresh));
    // Zoom and vi emulation are not part of the written map, so the comparison above cannot cover
    // them and the getters are asked directly.
    QCOMPARE(config.getFontZoom(), 100);
    QCOMPARE(config.getUseFakeVim(), false);
    QCOMPARE(keyed.count(), 0);
    QCOMPARE(unkeyed.count(), 0);
}

// The type held in "expected" matters as well as its value: it selects the kind of preset made
// before the row is read, so numbers, flags and text must be given as such.
void tst_EditorConfig::codecs_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("expected");

    const QString editor = EditorConfig::EDITOR;
    const QString fonts = EditorConfig::FONT;
    QTest::newRow("tab size") << editor << "tab size"
                              << "4" << QVariant(4);
    QTest::newRow("tab size zero") << editor << "tab size"
                                   << "0" << QVariant(0);
    // There is no range check on reading: zero and negative sizes are stored as given.
    QTest::newRow("tab size negative") << editor << "tab size"
                                       << "-2" << QVariant(-2);
    // Text that is not wholly a decimal number gives 0, not the default of 8 and not the earlier
    // value. "12x" does not count as 12, nor "0x10" as 16.
    QTest::newRow("tab size not a number") << editor << "tab size"
                                           << "wide" << QVariant(0);
    QTest::newRow("tab size trailing text") << editor << "tab size"
                                            << "12x" << QVariant(0);
    QTest::newRow("tab size hexadecimal") << editor << "tab size"
                                          << "0x10" << QVariant(0);
    QTest::newRow("tab size empty") << editor << "tab size"
                                    << "" << QVariant(0);
    // The value exceeds the largest 32-bit int, 2147483647, and is expected to become 0 rather
    // than be clamped or wrapped.
    QTest::newRow("tab size too large") << editor << "tab size"
                                        << "99999999999" << QVariant(0);
    QTest::newRow("lint yes") << editor << "lint enabled"
                              << "yes" << QVariant(true);
    // "yes" and "true" are accepted in any mix of case. Other text, including "1", "on" and the
    // empty string, reads as false without being reported as an error.
    QTest::newRow("lint YES") << editor << "lint enabled"
                              << "YES" << QVariant(true);
    QTest::newRow("lint True") << editor << "lint enabled"
                               << "True" << QVariant(true);
    QTest::newRow("lint no") << editor << "lint enabled"
                             << "no" << QVariant(false);
    QTest::newRow("lint 1") << editor << "lint enabled"
                            << "1" << QVariant(false);
    QTest::newRow("lint empty") << editor << "lint enabled"
                                << "" << QVariant(false);
    QTest::newRow("whitespace tRuE") << editor << "show whitespace"
                                     << "tRuE" << QVariant(true);
    QTest::newRow("whitespace No") << editor << "show whitespace"
                                   << "No" << QVariant(false);
    QTest::newRow("fake vim Yes") << editor << "use fake vim"
                                  << "Yes" << QVariant(true);
    QTest::newRow("fake vim on") << editor << "use fake vim"
                                 << "on" << QVariant(false);
    // Outer spaces, quotes and the %l and %f markers must survive loading, since the stored text
    // is what gets written back.
    QTest::newRow("external unchanged") << editor << "external"
                                        << " emacs +%l '%f' " << QVariant(" emacs +%l '%f' ");
    // Variables stay unexpanded in the stored value; expanding them on load would write the
    // expanded path back to the file.
    QTest::newRow("external with variable") << editor << "external"
                                            << "$HOME/bin/ed" << QVariant("$HOME/bin/ed");
    QTest::newRow("scheme built-in") << editor << "colour scheme"
                                     << ":plain" << QVariant(":plain");
    QTest::newRow("scheme user, upper-case extension") << editor << "colour scheme"
                                                       << "mine.XML" << QVariant("mine.XML");
    QTest::newRow("scheme absolute") << editor << "colour scheme"
                                     << "/opt/s.xml" << QVariant("/opt/s.xml");
    QTest::newRow("scheme empty") << editor << "colour scheme"
                                  << "" << QVariant("");
    QTest::newRow("autodetect TRUE") << editor << "autodetect colour scheme"
                                     << "TRUE" << QVariant(true);
    QTest::newRow("autodetect off") << editor << "autodetect colour scheme"
                                    << "off" << QVariant(false);
    QTest::newRow("font size") << fonts << "size"
                               << "10" << QVariant(10);
    QTest::newRow("font size not a number") << fonts << "size"
                                            << "big" << QVariant(0);
    // A fraction is not cut down to 10; it fails as a whole number and gives 0.
    QTest::newRow("font size fraction") << fonts << "size"
                                        << "10.5" << QVariant(0);
    QTest::newRow("family") << fonts << "family"
                            << "DejaVu Sans Mono" << QVariant("DejaVu Sans Mono");
    // Loading keeps the name whether or not the family is installed. Replacing an unusable family
    // is left to migrateSettings, which codecs does not call.
    QTest::newRow("family not installed") << fonts << "family"
                                          << "Courier New" << QVariant("Courier New");
    QTest::newRow("antialias yEs") << fonts << "antialias"
                                   << "yEs" << QVariant(true);
    QTest::newRow("antialias No") << fonts << "antialias"
                                  << "No" << QVariant(false);
}

void tst_EditorConfig::codecs()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QVariant, expected);

    EditorConfig config;
    config.setDefaults();
    // Done before the spies exist, so they observe just the one eatTriplet call under test.
    presetOtherThan(config, key, expected);
    QSignalSpy keyed(&config, qOverload<const QString &>(&EditorConfig::editorConfigChanged));
    QSignalSpy unkeyed(&config, qOverload<>(&EditorConfig::editorConfigChanged));
    QSignalSpy unknown(&config, &EditorConfig::unrecognised);
    // True means that the block and key were taken, not that the value made sense: rows with
    // unreadable numbers expect true as well.
    QVERIFY(config.eatTriplet(block, key, value));
    QCOMPARE(read(config, key), expected);
    QCOMPARE(keyed.count(), 0);
    QCOMPARE(unkeyed.count(), 0);
    QCOMPARE(unknown.count(), 0);
}

// Each key here is valid in one of the object's own blocks, so a row can be refused only because
// of its block name.
void tst_EditorConfig::otherBlocksAreLeftAlone_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");

    QTest::newRow("profiler block") << "lum metrics"
                                    << "tab size";
    // Block names match exactly, including case and the plural of the fonts block.
    QTest::newRow("block case") << "Editor"
                                << "tab size";
    QTest::newRow("font block singular") << "font"
                                         << "size";
    QTest::newRow("empty block") << ""
                                 << "family";
}

// A foreign block gives false and no unrecognised signal, which lets a caller offer the couple
// elsewhere. An unknown key in an own block is the opposite case: true, with the signal.
void tst_EditorConfig::otherBlocksAreLeftAlone()
{
    QFETCH(QString, block);
    QFETCH(QString, key);

    EditorConfig config;
    config.setDefaults();
    const ConfigMap before = written(config);
    QSignalSpy unknown(&config, &EditorConfig::unrecognised);
    QVERIFY(!config.eatTriplet(block, key, QStringLiteral("3")));
    QCOMPARE(unknown.count(), 0);
    QCOMPARE(written(config), before);
}

// These rows use the object's own blocks with keys it does not accept there.
void tst_EditorConfig::unknownKeys_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("key case") << EditorConfig::EDITOR << "Tab Size"
                              << "4";
    // The zoom has a getter and a setter but no stored form, so even this plausible key is
    // reported and the zoom stays at 100.
    QTest::newRow("zoom is not stored") << EditorConfig::EDITOR << "zoom"
                                        << "150";
    // Keys are looked up within their block: a valid font key is unknown among the editor
    // settings, and the next row shows the reverse.
    QTest::newRow("font key in editor block") << EditorConfig::EDITOR << "family"
                                              << "Mono";
    QTest::newRow("editor key in fonts block") << EditorConfig::FONT << "tab size"
                                               << "4";
    QTest::newRow("family case") << EditorConfig::FONT << "Family"
                                 << "Mono";
    QTest::newRow("unknown font key") << EditorConfig::FONT << "weight"
                                      << "bold";
    QTest::newRow("empty key, null value") << EditorConfig::FONT << "" << QString();
}

void tst_EditorConfig::unknownKeys()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, value);

    EditorConfig config;
    config.setDefaults();
    const ConfigMap before = written(config);
    QSignalSpy unknown(&config, &EditorConfig::unrecognised);
    QSignalSpy keyed(&config, qOverload<const QString &>(&EditorConfig::editorConfigChanged));
    QVERIFY(config.eatTriplet(block, key, value));
    QCOMPARE(unknown.count(), 1);
    // The signal hands on block, key and value unchanged and in that order, so a listener can
    // report the exact entry.
    QCOMPARE(unknown.at(0), (QVariantList {block, key, value}));
    QCOMPARE(written(config), before);
    // Needs its own check, because a changed zoom would not show in the written map.
    QCOMPARE(config.getFontZoom(), 100);
    QCOMPARE(keyed.count(), 0);
}

void tst_EditorConfig::writtenCouples()
{
    EditorConfig config;
    config.setDefaults();
    // Naming a family keeps the expected map independent of the fonts installed on the machine.
    config.setFontFamily(QStringLiteral("DejaVu Sans Mono"));
    // The zoom and vi emulation are moved off their defaults so that their absence below cannot be
    // put down to default values being left out.
    config.setFontZoom(150);
    config.setUseFakeVim(true);

    ConfigMap expected;
    expected[QStringLiteral("editor")] = ConfigCouples {
        {QStringLiteral("tab size"), QStringLiteral("8")},
        {QStringLiteral("lint enabled"), QStringLiteral("yes")},
        {QStringLiteral("external"), QString()},
        {QStringLiteral("show whitespace"), QStringLiteral("no")},
        {QStringLiteral("colour scheme"), QStringLiteral(":default.xml")},
        {QStringLiteral("autodetect colour scheme"), QStringLiteral("yes")},
    };
    expected[QStringLiteral("fonts")] = ConfigCouples {
        {QStringLiteral("size"), QStringLiteral("13")},
        {QStringLiteral("family"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("antialias"), QStringLiteral("yes")},
    };
    const ConfigMap map = written(config);
    // Comparing whole maps also catches extra blocks or keys, not just wrong values.
    QCOMPARE(map, expected);
    // vi emulation and the zoom are never written.
    QVERIFY(!map.value(EditorConfig::EDITOR).contains(QStringLiteral("use fake vim")));
    // QString equality treats null and empty alike, so the map comparison cannot tell them apart
    // and null is tested here. That the key exists at all is already settled by that comparison; a
    // missing key would give a null value too.
    QVERIFY(map.value(EditorConfig::EDITOR).value(QStringLiteral("external")).isNull());
}

// The map starts with three kinds of entry: a foreign block, an unknown key in an own block and an
// outdated value of a known key. Writing must merge into the map, replacing just the last, where
// "2" becomes the default "8"; clearing a block first would lose the unknown key.
void tst_EditorConfig::writeLeavesOtherEntriesAlone()
{
    EditorConfig config;
    config.setDefaults();
    ConfigMap map;
    map[QStringLiteral("lum metrics")][QStringLiteral("cpu")] = QStringLiteral("yes");
    map[EditorConfig::EDITOR][QStringLiteral("from a newer release")] = QStringLiteral("kept");
    map[EditorConfig::EDITOR][QStringLiteral("tab size")] = QStringLiteral("2");
    config.writeToConfigMap(map);
    QCOMPARE(map.value(QStringLiteral("lum metrics")).value(QStringLiteral("cpu")),
             QStringLiteral("yes"));
    QCOMPARE(map.value(EditorConfig::EDITOR).value(QStringLiteral("from a newer release")),
             QStringLiteral("kept"));
    QCOMPARE(map.value(EditorConfig::EDITOR).value(QStringLiteral("tab size")),
             QStringLiteral("8"));
}

void tst_EditorConfig::roundTrip()
{
    EditorConfig config;
    config.setDefaults();
    config.setTabSize(3);
    config.setLintEnabled(false);
    // Quotes, an equals sign and percent markers are included because they are the characters most
    // easily damaged on the way through text.
    config.setExternalEditor(QStringLiteral("gvim --remote-silent +%l \"%f\" = x"));
    config.setShowWhitespace(true);
    config.setColourSchemeFile(QStringLiteral("mine.XML"));
    config.setAutodetectColourScheme(false);
    config.setFontSize(17);
    config.setFontFamily(QStringLiteral("Some Family"));
    config.setAntiAliasCodeViewer(false);
    const ConfigMap map = written(config);

    EditorConfig copy;
    copy.setDefaults();
    QSignalSpy unknown(&copy, &EditorConfig::unrecognised);
    // Couples are fed in the map's own order, so the result must not depend on the order in which
    // the settings were changed.
    for (auto block = map.cbegin(); block != map.cend(); ++block) {
        for (auto couple = block->cbegin(); couple != block->cend(); ++couple)
            QVERIFY(copy.eatTriplet(block.key(), couple.key(), couple.value()));
    }
    // Shows that each key the writer produces is also one the reader knows.
    QCOMPARE(unknown.count(), 0);
    QCOMPARE(written(copy), map);
    // Compares the typed values too, in addition to the text form checked above.
    for (const char *setting :
         {"tab size", "lint enabled", "external", "show whitespace", "colour scheme",
          "autodetect colour scheme", "size", "family", "antialias"})
        QCOMPARE(read(copy, QLatin1String(setting)), read(config, QLatin1String(setting)));
}

void tst_EditorConfig::migration_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("external");
    QTest::addColumn<QString>("familyAfter");
    QTest::addColumn<int>("sizeAfter");
    QTest::addColumn<QString>("externalAfter");

    // "good" stands for a usable installed family, "chosen" for the family
    // findGoodFont chooses.
    const QString xdg = QStringLiteral("/usr/bin/xdg-open");
    // Clearing xdg-open applies up to version 17 and stops at 18, so these rows sit on both sides
    // of that limit. The family and size are left alone by it.
    QTest::newRow("v10 xdg-open cleared") << 10 << "good" << 9 << xdg << "good" << 9 << "";
    QTest::newRow("v17 bare xdg-open cleared") << 17 << "good" << 9 << "xdg-open"
                                               << "good" << 9 << "";
    QTest::newRow("v18 xdg-open kept") << 18 << "good" << 9 << xdg << "good" << 9 << xdg;
    QTest::newRow("v60 xdg-open kept") << 60 << "good" << 9 << xdg << "good" << 9 << xdg;
    // The file name must be exactly xdg-open, with or without a directory. A longer name, or a
    // command with arguments as in the next row, is kept.
    QTest::newRow("v10 other name kept") << 10 << "good" << 9 << "/usr/bin/xdg-open-x"
                                         << "good" << 9 << "/usr/bin/xdg-open-x";
    QTest::newRow("v10 with arguments kept") << 10 << "good" << 9 << "xdg-open %f"
                                             << "good" << 9 << "xdg-open %f";
    QTest::newRow("v0 xdg-open cleared") << 0 << "good" << 9 << xdg << "good" << 9 << "";
    // At version 0 and below, the spellings "Fixed" and "fixed" are replaced while the size stays
    // at 9. "FIXED" is not matched, and a missing family is kept as well.
    QTest::newRow("v0 Fixed replaced, size kept") << 0 << "Fixed" << 9 << "vi"
                                                  << "chosen" << 9 << "vi";
    QTest::newRow("v0 fixed replaced, size kept") << 0 << "fixed" << 9 << "vi"
                                                  << "chosen" << 9 << "vi";
    QTest::newRow("v-1 Fixed replaced") << -1 << "Fixed" << 9 << "vi"
                                        << "chosen" << 9 << "vi";
    QTest::newRow("v0 FIXED kept") << 0 << "FIXED" << 9 << "vi"
                                   << "FIXED" << 9 << "vi";
    QTest::newRow("v0 missing family kept") << 0 << "No Such Family" << 9 << "vi"
                                            << "No Such Family" << 9 << "vi";
    // From the later versions tested here, an unusable family is replaced and the size reset to 13
    // along with it, whether it was smaller (9) or larger (20).
    QTest::newRow("v5 missing family replaced, size 13") << 5 << "No Such Family" << 9 << "vi"
                                                         << "chosen" << 13 << "vi";
    QTest::newRow("v40 missing family replaced, size 13") << 40 << "No Such Family" << 20 << "vi"
                                                          << "chosen" << 13 << "vi";
    // Family names are compared with case, so an upper-case spelling of a good family counts as
    // missing and is replaced.
    QTest::newRow("v40 family case differs") << 40 << "upper good" << 9 << "vi"
                                             << "chosen" << 13 << "vi";
    // The size is reset only together with the family: a usable family keeps its size of 20.
    QTest::newRow("v66 good family kept") << 66 << "good" << 20 << "vi"
                                          << "good" << 20 << "vi";
}

void tst_EditorConfig::migration()
{
    QFETCH(int, version);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(QString, external);
    QFETCH(QString, familyAfter);
    QFETCH(int, sizeAfter);
    QFETCH(QString, externalAfter);

    // Turns the table's placeholders into the family found on this machine; other names pass
    // through unchanged.
    auto expand = [this](const QString &name) {
        if (name == QLatin1String("good") || name == QLatin1String("chosen"))
            return m_chosenFamily;
        if (name == QLatin1String("upper good"))
            return m_chosenFamily.toUpper();
        return name;
    };
    // The row needs an upper-case name that is not installed. If one exists, or the chosen name
    // has no lower-case letters to change, the name would be usable and the expected replacement
    // would not happen.
    if (family == QLatin1String("upper good")
        && QFontDatabase().families().contains(expand(family)))
        QSKIP("The chosen family has an upper-case twin");

    EditorConfig config;
    config.setDefaults();
    // The old values go in through eatTriplet, as a file's would, and before migrateSettings,
    // which works on what has been loaded.
    config.eatTriplet(EditorConfig::FONT, QStringLiteral("family"), expand(family));
    config.eatTriplet(EditorConfig::FONT, QStringLiteral("size"), QString::number(size));
    config.eatTriplet(EditorConfig::EDITOR, QStringLiteral("external"), external);
    QSignalSpy keyed(&config, qOverload<const QString &>(&EditorConfig::editorConfigChanged));
    config.migrateSettings(version);
    QCOMPARE(config.getFontFamily(), expand(familyAfter));
    QCOMPARE(config.getFontSize(), sizeAfter);
    // For cleared rows the expectation is an empty string; a null one passes as well, as QString
    // compares them equal.
    QCOMPARE(config.getExternalEditor(false), externalAfter);
    QCOMPARE(keyed.count(), 0);
}

void tst_EditorConfig::setters_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key"); // null: announced without a key; "-": not at all

    QTest::newRow("tab size") << "tab size" << QVariant(4) << "editor";
    // Family and size are announced under "editor" although they are stored in the fonts block, so
    // the signal's key is not the block name of the setting.
    QTest::newRow("family") << "family" << QVariant("Mono X") << "editor";
    QTest::newRow("size") << "size" << QVariant(22) << "editor";
    QTest::newRow("zoom") << "zoom" << QVariant(140) << "editor";
    // The zoom setter stores what it is given, without a range check.
    QTest::newRow("zoom unchecked") << "zoom" << QVariant(-5) << "editor";
    QTest::newRow("whitespace") << "show whitespace" << QVariant(true) << "editor";
    QTest::newRow("fake vim") << "use fake vim" << QVariant(true) << "editor";
    // Lint is announced under its own key, so a listener can tell it from the general "editor"
    // changes.
    QTest::newRow("lint") << "lint enabled" << QVariant(false) << "lint enabled";
    QTest::newRow("antialias") << "antialias" << QVariant(false) << QString();
    QTest::newRow("scheme") << "colour scheme" << QVariant(":plain") << QString();
    QTest::newRow("autodetect") << "autodetect colour scheme" << QVariant(false) << QString();
    QTest::newRow("external") << "external" << QVariant("nano") << "-";
    // 8 is already the default, yet one signal is expected: setters announce the call, not a
    // difference in value.
    QTest::newRow("same value again") << "tab size" << QVariant(8) << "editor";
}

void tst_EditorConfig::setters()
{
    QFETCH(QString, setting);
    QFETCH(QVariant, value);
    QFETCH(QString, key);

    EditorConfig config;
    config.setDefaults();
    QSignalSpy keyed(&config, qOverload<const QString &>(&EditorConfig::editorConfigChanged));
    QSignalSpy unkeyed(&config, qOverload<>(&EditorConfig::editorConfigChanged));
    // The spies are already attached, and setDefaults ran before them, so the counts below belong
    // to this one setter call.
    if (setting == QLatin1String("tab size"))
        config.setTabSize(value.toInt());
    else if (setting == QLatin1String("family"))
        config.setFontFamily(value.toString());
    else if (setting == QLatin1String("size"))
        config.setFontSize(value.toInt());
    else if (setting == QLatin1String("zoom"))
        config.setFontZoom(value.toInt());
    else if (setting == QLatin1String("show whitespace"))
        config.setShowWhitespace(value.toBool());
    else if (setting == QLatin1String("use fake vim"))
        config.setUseFakeVim(value.toBool());
    else if (setting == QLatin1String("lint enabled"))
        config.setLintEnabled(value.toBool());
    else if (setting == QLatin1String("antialias"))
        config.setAntiAliasCodeViewer(value.toBool());
    else if (setting == QLatin1String("colour scheme"))
        config.setColourSchemeFile(value.toString());
    else if (setting == QLatin1String("autodetect colour scheme"))
        config.setAutodetectColourScheme(value.toBool());
    else if (setting == QLatin1String("external"))
        config.setExternalEditor(value.toString());
    else
        QFAIL("no such setter");

    QCOMPARE(read(config, setting), value);
    // Both overloads are counted in each case, so a setter emitting the wrong one, or both, fails.
    // The null test that follows depends on the row holding QString() and not an empty literal.
    if (key == QLatin1String("-")) {
        QCOMPARE(keyed.count(), 0);
        QCOMPARE(unkeyed.count(), 0);
    } else if (key.isNull()) {
        QCOMPARE(keyed.count(), 0);
        QCOMPARE(unkeyed.count(), 1);
    } else {
        QCOMPARE(keyed.count(), 1);
        QCOMPARE(keyed.at(0).at(0).toString(), key);
        QCOMPARE(unkeyed.count(), 0);
    }
}

void tst_EditorConfig::externalEditorExpansion()
{
    qputenv("H4_EDITOR_HOME", "/opt/editor");
    EditorConfig config;
    config.setExternalEditor(QStringLiteral("  ${H4_EDITOR_HOME}/bin/ed +%l "));
    QCOMPARE(config.getExternalEditor(false), QStringLiteral("  ${H4_EDITOR_HOME}/bin/ed +%l "));
    // With expansion on, the variable becomes /opt/editor and the outer spaces go, giving
    // "/opt/editor/bin/ed +%l"; the %l marker stays for a later step.
    QCOMPARE(config.getExternalEditor(true), QStringLiteral("/opt/editor/bin/ed +%l"));
    qunsetenv("H4_EDITOR_HOME");
}

void tst_EditorConfig::preferredFamilies()
{
    // The later a family stands, the more it is preferred: Courier New wins
    // whenever it is installed and usable.
    const QStringList preferred = EditorConfig::preferredFontFamilies();
    // The order is compared as well as the names, as it decides which family wins. The two Lucida
    // typewriter spellings are separate entries because the lookup among installed families heeds
    // case.
    QCOMPARE(preferred,
             (QStringList {"Bitstream Terminal", "Monospace", "Typewriter", "FreeMono",
                           "Lucidatypewriter", "LucidaTypewriter", "Consolas", "Lucida Console",
                           "Courier New"}));
}

void tst_EditorConfig::chosenFontIsFixedPitch()
{
    // The latest preferred family that is installed and usable; without
    // one, a fixed-pitch family of the scoring pass.
    QFontDatabase db;
    const QStringList families = db.families();
    EditorConfig config;
    QString expected;
    // Later matches overwrite earlier ones: if Monospace and Consolas are both usable, expected
    // ends as Consolas.
    for (const QString &preferred : EditorConfig::preferredFontFamilies()) {
        if (families.contains(preferred) && config.checkFont(preferred))
            expected = preferred;
    }
    if (!expected.isEmpty()) {
        QCOMPARE(m_chosenFamily, expected);
    } else {
        // Without a usable preferred family the exact result is not predicted, just that it is
        // fixed-pitch; and that can be asked only if such a family is installed.
        bool anyFixed = false;
        for (const QString &family : families)
            anyFixed = anyFixed || db.isFixedPitch(family);
        if (!anyFixed)
            QSKIP("No fixed-pitch family installed (install fonts-dejavu-core)");
        QVERIFY2(db.isFixedPitch(m_chosenFamily), qPrintable(m_chosenFamily));
    }
    QVERIFY(config.checkFont(m_chosenFamily));
    // The size setting is left as it was.
    config.setFontSize(21);
    // Searching again must give the same family and leave the size of 21 alone, so the search may
    // not store the size it tries fonts at.
    config.findGoodFont();
    QCOMPARE(config.getFontSize(), 21);
    QCOMPARE(config.getFontFamily(), m_chosenFamily);
}

void tst_EditorConfig::familyChoiceWaitsForItsReader_data()
{
    // What names a family after the defaults: a file's couple, a setter or
    // nothing; then the reader is the getter or a written file. A named
    // family is a usable installed one, which the migration keeps; an
    // unusable one is replaced as the migration rows show.
    QTest::addColumn<QString>("namedBy");
    QTest::addColumn<bool>("readByWriting");
    // How often the family search is expected to run: not at all once a family is named, and once
    // when the default has to be found.
    QTest::addColumn<int>("scans");

    QTest::newRow("file names the family") << "file" << false << 0;
    QTest::newRow("file names the family, written") << "file" << true << 0;
    QTest::newRow("setter names the family") << "setter" << false << 0;
    QTest::newRow("nothing named, read") << "" << false << 1;
    QTest::newRow("nothing named, written") << "" << true << 1;
}

// Finding a font is put off until someone needs the family. The test counts hook calls before the
// first reader, where there must be none, and again after repeated reads.
void tst_EditorConfig::familyChoiceWaitsForItsReader()
{
    QFETCH(QString, namedBy);
    QFETCH(bool, readByWriting);
    QFETCH(int, scans);

    int calls = 0;
    int checks = 0;
    QList<int> sizes;
    // The replacements count their calls and pass them on to the real functions, so the results
    // stay the same. They are installed before the object is made, so that calls from setDefaults
    // would be counted too.
    ConfigHooks::setCodeFonts({[&checks](const QString &family, int size) {
                                   ++checks;
                                   return isUsableCodeFont(family, size);
                               },
                               [&calls, &sizes](const QStringList &preferred, int size,
                                                int smoothSize) {
                                   ++calls;
                                   sizes << size;
                                   return findGoodFontFamily(preferred, size, smoothSize);
                               }});
    EditorConfig config;
    config.setDefaults();
    // A file's size does not change the size the default family is chosen at.
    config.eatTriplet(EditorConfig::FONT, QStringLiteral("size"), QStringLiteral("21"));
    if (namedBy == QLatin1String("setter"))
        config.setFontFamily(m_chosenFamily);
    else if (namedBy == QLatin1String("file"))
        config.eatTriplet(EditorConfig::FONT, QStringLiteral("family"), m_chosenFamily);
    config.migrateSettings(66);
    // Restoring defaults, loading couples, the setter and the migration have all run by now, and
    // none of them may have searched for or judged a font.
    QCOMPARE(calls, 0);
    QCOMPARE(checks, 0);

    if (readByWriting)
        QCOMPARE(written(config).value(EditorConfig::FONT).value(QStringLiteral("family")),
                 m_chosenFamily);
    QCOMPARE(config.getFontFamily(), m_chosenFamily);
    // The second read must use the remembered answer; a new search would raise the count checked
    // next.
    QCOMPARE(config.getFontFamily(), m_chosenFamily);
    QCOMPARE(calls, scans);
    // A named family is judged once, by its first reader; a chosen one is
    // judged as it is chosen.
    if (!scans)
        QCOMPARE(checks, 1);
    QCOMPARE(config.getFontSize(), 21);
    // The search ran at the default size, although the loaded size is 21, so the default family
    // does not vary with a file's size setting.
    if (scans)
        QCOMPARE(sizes, QList<int>({EditorConfig::DefaultFontSize}));
    // The counting hooks refer to local variables of this function, so they must be replaced
    // before it returns.
    ConfigHooks::setCodeFonts({&isUsableCodeFont, &findGoodFontFamily});
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
GUI_APPLICATION_TEST_MAIN(tst_EditorConfig)
#include "tst_editorconfig.moc"
