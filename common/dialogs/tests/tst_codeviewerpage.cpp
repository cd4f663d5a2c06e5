// The Code Viewer and Appearance pages: the editor settings, the colour
// scheme list, the Look & Feel list and the application font.
#include "optionsfixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStyleFactory>
#include <QtTest>

namespace {

QByteArray scheme(const char *name)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<style-scheme version=\"1.0\" name=\"") + name
        + "\">\n  <style name=\"Text\" foreground=\"#000000\"/>\n</style-scheme>\n";
}

} // namespace

class tst_CodeViewerPage : public QObject
{
    Q_OBJECT

private slots:
    void editorSettingsRoundTrip();
    void fieldRanges();
    void fontNameIsExact();
    void colourSchemeList();
    void unknownSchemeSelectsClassic();
    void autodetectDisablesListButStores();
    void malformedSchemeFiles();
    void unknownAppearanceStoresEmpty_data();
    void unknownAppearanceStoresEmpty();
    void defaultFontIsShown();
    void overrideGroupEnablesFontRows();
    void externalEditorChooserIsLocal();
};

void tst_CodeViewerPage::editorSettingsRoundTrip()
{
    OptionsFixture f;
    EditorConfig *editor = f.config->getEditorConfig();
    editor->setTabSize(3);
    editor->setFontSize(15);
    editor->setExternalEditor(QStringLiteral("$EDITOR +%line %file"));
    editor->setLintEnabled(false);
    editor->setShowWhitespace(true);
    auto dialog = f.makeDialog();
    f.settleAppearance(dialog.get());
    QCOMPARE(dialog->getTabSize(), 3);
    QCOMPARE(dialog->getFontSize(), 15);
    QCOMPARE(child<QLineEdit>(dialog.get(), "editor")->text(),
             QStringLiteral("$EDITOR +%line %file"));
    QVERIFY(!child<QCheckBox>(dialog.get(), "lintCheckBox")->isChecked());
    QVERIFY(child<QCheckBox>(dialog.get(), "showWhitespaceCheckBox")->isChecked());

    QSignalSpy keyed(editor, qOverload<const QString &>(&EditorConfig::editorConfigChanged));
    dialog->setTabSize(0);
    child<QCheckBox>(dialog.get(), "lintCheckBox")->setChecked(true);
    child<QLineEdit>(dialog.get(), "editor")->setText(QStringLiteral("gvim"));
    dialog->okClicked();
    QCOMPARE(editor->getTabSize(), 0);
    QVERIFY(editor->getLintEnabled());
    QCOMPARE(editor->getExternalEditor(false), QStringLiteral("gvim"));
    QVERIFY(!keyed.isEmpty());
    QVERIFY(infoBoxes(dialog.get()).isEmpty());
}

void tst_CodeViewerPage::fieldRanges()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    dialog->setFontSize(40);
    QCOMPARE(dialog->getFontSize(), 36);
    dialog->setFontSize(2);
    QCOMPARE(dialog->getFontSize(), 6);
    dialog->setTabSize(-4);
    QCOMPARE(dialog->getTabSize(), 0);
    dialog->setTabSize(99);
    QCOMPARE(dialog->getTabSize(), 20);
    // A stored size out of range comes back within it.
    f.config->getEditorConfig()->setFontSize(500);
    dialog->setCurrentValues();
    QCOMPARE(dialog->getFontSize(), 36);
}

void tst_CodeViewerPage::fontNameIsExact()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    auto *fonts = child<QFontComboBox>(dialog.get(), "fontName");
    if (fonts->count() == 0)
        QSKIP("No fixed-width font is installed (package fonts-dejavu-core)");
    const QString family = fonts->itemText(0);
    dialog->setFontName(family);
    QCOMPARE(dialog->getFontName(), family);
    dialog->setFontName(family.toUpper() == family ? family.toLower() : family.toUpper());
    QCOMPARE(fonts->currentIndex(), -1);
    QVERIFY(dialog->getFontName().isEmpty());
    dialog->setFontName(family);
    dialog->okClicked();
    QCOMPARE(f.config->getEditorConfig()->getFontFamily(), family);
}

void tst_CodeViewerPage::colourSchemeList()
{
    OptionsFixture f;
    const QString dir = f.userStylesDir();
    writeFile(dir + QStringLiteral("/b-dark.xml"), scheme("Night Sky"));
    writeFile(dir + QStringLiteral("/a-light.xml"), scheme("Paper"));
    f.config->getEditorConfig()->setColourSchemeFile(QStringLiteral("b-dark.xml"));
    f.config->getEditorConfig()->setAutodetectColourScheme(false);
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "colourScheme");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QStringLiteral("Paper"));
    QCOMPARE(list->itemData(0).toString(), QStringLiteral("a-light.xml"));
    QCOMPARE(list->itemText(1), QStringLiteral("Night Sky"));
    QCOMPARE(list->itemText(2), QStringLiteral("Zorvane Classic"));
    QCOMPARE(list->currentText(), QStringLiteral("Night Sky"));
    QVERIFY(list->isEnabled());
    list->setCurrentIndex(0);
    dialog->okClicked();
    QCOMPARE(f.config->getEditorConfig()->getColourSchemeFile(false),
             QStringLiteral("a-light.xml"));
    list->setCurrentIndex(2);
    dialog->okClicked();
    QCOMPARE(f.config->getEditorConfig()->getColourSchemeFile(false), QString());

    // Every load shows the files as they are now.
    writeFile(dir + QStringLiteral("/a-light.xml"), scheme("Paper White"));
    QVERIFY(QFile::remove(dir + QStringLiteral("/b-dark.xml")));
    writeFile(dir + QStringLiteral("/c-new.xml"), scheme("Fresh"));
    dialog->setCurrentValues();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QStringLiteral("Paper White"));
    QCOMPARE(list->itemText(1), QStringLiteral("Fresh"));
    QCOMPARE(list->currentText(), QStringLiteral("Zorvane Classic"));
}

void tst_CodeViewerPage::unknownSchemeSelectsClassic()
{
    OptionsFixture f;
    writeFile(f.userStylesDir() + QStringLiteral("/paper.xml"), scheme("Paper"));
    f.config->getEditorConfig()->setColourSchemeFile(QStringLiteral(":gone.xml"));
    auto dialog = f.makeDialog();
    QCOMPARE(child<QComboBox>(dialog.get(), "colourScheme")->currentText(),
             QStringLiteral("Zorvane Classic"));
    dialog->okClicked();
    QCOMPARE(f.config->getEditorConfig()->getColourSchemeFile(false), QString());
}

void tst_CodeViewerPage::autodetectDisablesListButStores()
{
    OptionsFixture f;
    writeFile(f.userStylesDir() + QStringLiteral("/paper.xml"), scheme("Paper"));
    f.config->getEditorConfig()->setAutodetectColourScheme(true);
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "colourScheme");
    auto *autodetect = child<QCheckBox>(dialog.get(), "autodetectColourScheme");
    QVERIFY(autodetect->isChecked());
    QVERIFY(!list->isEnabled());
    QVERIFY(!child<QLabel>(dialog.get(), "labelColourScheme")->isEnabled());
    list->setCurrentIndex(list->findText(QStringLiteral("Paper")));
    dialog->okClicked();
    QCOMPARE(f.config->getEditorConfig()->getColourSchemeFile(false), QStringLiteral("paper.xml"));
    QVERIFY(f.config->getEditorConfig()->getAutodetectColourScheme());
    autodetect->setChecked(false);
    QVERIFY(list->isEnabled());
    QVERIFY(child<QLabel>(dialog.get(), "labelColourScheme")->isEnabled());
}

void tst_CodeViewerPage::malformedSchemeFiles()
{
    OptionsFixture f;
    const QString dir = f.userStylesDir();
    writeFile(dir + QStringLiteral("/a.xml"), "<style-scheme name=\"Broken");
    writeFile(dir + QStringLiteral("/b.xml"), QByteArray("\0\x01\x02garbage", 10));
    writeFile(dir + QStringLiteral("/c.xml"), "<other name=\"Not a scheme\"/>");
    writeFile(dir + QStringLiteral("/d.xml"), scheme("Good"));
    f.config->getEditorConfig()->setColourSchemeFile(QStringLiteral("b.xml"));
    auto dialog = f.makeDialog();
    auto *list = child<QComboBox>(dialog.get(), "colourScheme");
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->itemText(3), QStringLiteral("Good"));
    QCOMPARE(list->itemText(1), QString());
    QCOMPARE(list->itemText(2), QString());
    QCOMPARE(list->currentData().toString(), QStringLiteral("b.xml"));
}

void tst_CodeViewerPage::unknownAppearanceStoresEmpty_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("storedStyle");
    QTest::addColumn<QString>("storedFamily");
    QTest::newRow("unknown style")
        << QStringLiteral("NoSuchStyle") << QString() << QString() << QString();
    QTest::newRow("style of another case")
        << QStringLiteral("default") << QString() << QString() << QString();
    QTest::newRow("unknown font") << QStringLiteral("Default")
                                  << QStringLiteral("No Such Font Family")
                                  << QStringLiteral("Default") << QString();
}

void tst_CodeViewerPage::unknownAppearanceStoresEmpty()
{
    QFETCH(QString, style);
    QFETCH(QString, family);
    QFETCH(QString, storedStyle);
    QFETCH(QString, storedFamily);
    OptionsFixture f;
    f.config->setStyle(style);
    f.config->setGlobalFontName(family.isEmpty() ? QStringLiteral("No Such Font Family") : family);
    auto dialog = f.makeDialog();
    auto *styles = child<QComboBox>(dialog.get(), "styleComboBox");
    QCOMPARE(styles->itemText(0), QStringLiteral("Default"));
    QCOMPARE(styles->count(), 1 + QStyleFactory::keys().size());
    dialog->setCurrentValues();
    QCOMPARE(styles->currentText(), storedStyle);
    QCOMPARE(child<QFontComboBox>(dialog.get(), "globalFontName")->currentIndex(), -1);
    dialog->okClicked();
    QCOMPARE(f.config->getStyle(), storedStyle);
    QCOMPARE(f.config->getGlobalFontName(), storedFamily);
    QCOMPARE(infoBoxes(dialog.get()).size(), 1);
}

// Out of the box the font chooser shows the family the program's font is
// drawn in, and OK with nothing changed changes no appearance.
void tst_CodeViewerPage::defaultFontIsShown()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    dialog->setCurrentValues();
    auto *fonts = child<QFontComboBox>(dialog.get(), "globalFontName");
    QVERIFY(fonts->currentIndex() >= 0);
    QCOMPARE(fonts->currentText(), QFontInfo(QGuiApplication::font()).family());
    const QString stored = f.config->getGlobalFontName();
    dialog->okClicked();
    QCOMPARE(f.config->getGlobalFontName(), stored);
    QVERIFY(infoBoxes(dialog.get()).isEmpty());
}

void tst_CodeViewerPage::overrideGroupEnablesFontRows()
{
    OptionsFixture f;
    f.config->setGlobalFontSize(150);
    auto dialog = f.makeDialog();
    auto *group = child<QGroupBox>(dialog.get(), "OverrideSystemFontSettings");
    QVERIFY(group->isCheckable());
    QVERIFY(!group->isChecked());
    QVERIFY(group->focusPolicy() & Qt::TabFocus);
    QVERIFY(!child<QSpinBox>(dialog.get(), "globalFontSize")->isEnabled());
    QCOMPARE(child<QSpinBox>(dialog.get(), "globalFontSize")->value(), 99);
    group->setChecked(true);
    QVERIFY(child<QSpinBox>(dialog.get(), "globalFontSize")->isEnabled());
    QVERIFY(child<QFontComboBox>(dialog.get(), "globalFontName")->isEnabled());
    dialog->okClicked();
    QVERIFY(f.config->isOverrideSystemFontSettings());
    QCOMPARE(f.config->getGlobalFontSize(), 99);
}

void tst_CodeViewerPage::externalEditorChooserIsLocal()
{
    OptionsFixture f;
    auto dialog = f.makeDialog();
    f.chosenFiles = QStringList {QStringLiteral("/usr/bin/emacs")};
    child<QPushButton>(dialog.get(), "reqEditor")->click();
    QCOMPARE(f.asked.first().title, QStringLiteral("Choose Editor"));
    QVERIFY(f.asked.first().directory.isEmpty());
    QVERIFY(!f.asked.first().remote);
    QCOMPARE(child<QLineEdit>(dialog.get(), "editor")->text(), QStringLiteral("/usr/bin/emacs"));
    child<QPushButton>(dialog.get(), "reqEditor")->click();
    QCOMPARE(f.asked.at(1).directory, QStringLiteral("/usr/bin"));
    QCOMPARE(child<QLineEdit>(dialog.get(), "editor")->text(), QStringLiteral("/usr/bin/emacs"));
}

QTEST_MAIN(tst_CodeViewerPage)
#include "tst_codeviewerpage.moc"
