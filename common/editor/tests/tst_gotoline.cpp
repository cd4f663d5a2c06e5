/*
 * Drives a line-number dialog and a tabbed navigation dock through their widgets and checks what a
 * user would see. The dialog tests put text into lineEdit(), click a button, and read the outcome
 * from the gotoLine signal, the dialog's visibility and, where refusal matters, a beep counter.
 * Each test builds its own objects on the stack, so no state passes from one to the next. QtTest
 * runs a slot once for each row made by the slot of the same name ending in _data.
 */
#include "common/editor/gotoline.h"
#include "common/editor/navigationcontainer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Replaces the virtual beep with a counter, so a refusal can be compared as a number. The
// inherited constructors let it stand in for the dialog unchanged.
class CountingGotoLine : public GotoLine
{
public:
    using GotoLine::GotoLine;
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

} // namespace

class tst_GotoLine : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void nullNameGetsDefault();
    void titleAndButton_data();
    void titleAndButton();
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
    void showAndRaise_data();
    void showAndRaise();
    void clearEmptiesField();
    void cancelHides();
    void navigationContainer();
};

void tst_GotoLine::form()
{
    GotoLine dialog(nullptr, "RunToLine", QStringLiteral("Run to Line"), QStringLiteral("&Run"));
    QCOMPARE(dialog.objectName(), QStringLiteral("RunToLine"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Run to Line"));
    QCOMPARE(dialog.goButton()->text(), QStringLiteral("&Run"));
    QVERIFY(dialog.isModal());
    // The width is practically free, but the height stops at 100 pixels.
    QCOMPARE(dialog.maximumSize(), QSize(32767, 100));
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("textLabel1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("&Line Number:"));
    // Without a buddy, the ampersand in the label would not give a shortcut that moves the focus
    // to the field.
    QCOMPARE(label->buddy(), dialog.lineEdit());
    QCOMPARE(dialog.lineEdit()->objectName(), QStringLiteral("lineEdit"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("pushButton51"));
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
    // QPushButton derives the shortcut from the ampersand in its text, so "&Cancel" gives Alt+C.
    QCOMPARE(cancel->shortcut(), QKeySequence(QStringLiteral("Alt+C")));
}

void tst_GotoLine::nullNameGetsDefault()
{
    GotoLine dialog(nullptr, nullptr, QStringLiteral("Go to Line"), QStringLiteral("&Go"));
    QCOMPARE(dialog.objectName(), QStringLiteral("GotoLine"));
    QCOMPARE(dialog.goButton()->shortcut(), QKeySequence(QStringLiteral("Alt+G")));
}

void tst_GotoLine::titleAndButton_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("goText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");

    // An empty caption and an empty button text select the dialog's own texts; the other rows must
    // come through exactly as passed.
    QTest::newRow("own texts") << "" << "" << "Go to Line" << "&Go";
    QTest::newRow("go to line") << "Go to Line" << "&Go" << "Go to Line" << "&Go";
    QTest::newRow("run to line") << "Run To Line" << "Run" << "Run To Line" << "Run";
}

// As made and after a change of language, which must not put the dialog's
// own texts over the caller's.
void tst_GotoLine::titleAndButton()
{
    QFETCH(QString, caption);
    QFETCH(QString, goText);
    QFETCH(QString, title);
    QFETCH(QString, button);
    GotoLine dialog(nullptr, "GotoLine", caption, goText);
    // The first pass checks the dialog as constructed and ends by sending the event, so the second
    // pass checks the texts after it. sendEvent() delivers at once, and no event loop is needed.
    for (const char *when : {"made", "language changed"}) {
        QVERIFY2(dialog.windowTitle() == title, when);
        QVERIFY2(dialog.goButton()->text() == button, when);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&dialog, &change);
    }
}

void tst_GotoLine::accepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::newRow("12") << "12" << 12;
    // Zero is the lowest accepted number, although showAndRaise(0) does not put it in the field.
    QTest::newRow("0") << "0" << 0;
}

void tst_GotoLine::accepts()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    CountingGotoLine dialog(nullptr, "GotoLine", QStringLiteral("Go to Line"), QStringLiteral("&Go"));
    QSignalSpy spy(&dialog, &GotoLine::gotoLine);
    dialog.showAndRaise();
    dialog.lineEdit()->setText(text);
    QTest::mouseClick(dialog.goButton(), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), line);
    // Accepting closes the dialog; it was shown first, so this cannot pass merely because it was
    // never visible.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.beeps, 0);
}

void tst_GotoLine::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << "-3";
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
}

void tst_GotoLine::refuses()
{
    QFETCH(QString, text);
    CountingGotoLine dialog(nullptr, "GotoLine", QStringLiteral("Go to Line"), QStringLiteral("&Go"));
    QSignalSpy spy(&dialog, &GotoLine::gotoLine);
    dialog.showAndRaise();
    dialog.lineEdit()->setText(text);
    // Clears any selection, so that the one compared at the end must come from the refusal. In the
    // "empty" row both sides are empty, and the beep carries the check.
    dialog.lineEdit()->deselect();
    QTest::mouseClick(dialog.goButton(), Qt::LeftButton);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(dialog.beeps, 1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.lineEdit()->selectedText(), text);
}

void tst_GotoLine::showAndRaise_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("shown");
    // -100 is only a marker: the test calls showAndRaise() without an argument for it. The other
    // rows pass their number on.
    QTest::newRow("none") << -100 << "17";
    QTest::newRow("zero") << 0 << "17";
    QTest::newRow("negative") << -2 << "17";
    QTest::newRow("42") << 42 << "42";
}

void tst_GotoLine::showAndRaise()
{
    QFETCH(int, line);
    QFETCH(QString, shown);
    GotoLine dialog(nullptr, "GotoLine", QStringLiteral("Go to Line"), QStringLiteral("&Go"));
    // Text from an earlier use. It must survive a line of 0 or less, while 42 replaces it.
    dialog.lineEdit()->setText(QStringLiteral("17"));
    if (line == -100)
        dialog.showAndRaise();
    else
        dialog.showAndRaise(line);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.lineEdit()->text(), shown);
    // The whole text is selected, so typing replaces it.
    QCOMPARE(dialog.lineEdit()->selectedText(), shown);
}

void tst_GotoLine::clearEmptiesField()
{
    GotoLine dialog(nullptr, "GotoLine", QStringLiteral("Go to Line"), QStringLiteral("&Go"));
    dialog.showAndRaise(5);
    dialog.clear();
    QVERIFY(dialog.lineEdit()->text().isEmpty());
}

void tst_GotoLine::cancelHides()
{
    GotoLine dialog(nullptr, "GotoLine", QStringLiteral("Go to Line"), QStringLiteral("&Go"));
    QSignalSpy spy(&dialog, &GotoLine::gotoLine);
    dialog.showAndRaise(5);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton51")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(spy.size(), 0);
    // Cancelling sends no line and leaves the typed text in place.
    QCOMPARE(dialog.lineEdit()->text(), QStringLiteral("5"));
}

void tst_GotoLine::navigationContainer()
{
    NavigationContainer dock;
    QCOMPARE(dock.windowTitle(), QStringLiteral("Project Navigator"));
    auto *tabs = dock.findChild<QTabWidget *>(QStringLiteral("NavigationTab"));
    QVERIFY(tabs);
    // Declared after the dock and so destroyed before it. A widget still held by a parent then
    // detaches itself, where the parent would otherwise delete a stack object.
    QWidget page;
    QWidget stranger;
    dock.addNavigation(&page, QStringLiteral("Files"), true);
    dock.addNavigation(&page, QStringLiteral("Other"), false);
    // Adding the same page again changes nothing: there is still one tab, and the first label
    // wins.
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Files"));
    // The true given when the page was added does not make it enabled; that takes
    // enableNavigation().
    QVERIFY(!dock.isNavigationEnabled(&page));
    dock.enableNavigation(&page, true);
    QVERIFY(dock.isNavigationEnabled(&page));
    QVERIFY(!dock.isNavigationEnabled(&stranger));
    // A widget that was never added is ignored by both calls, and the page's tab goes only with
    // its own removal.
    dock.enableNavigation(&stranger, true);
    dock.delNavigation(&stranger);
    dock.delNavigation(&page);
    QCOMPARE(tabs->count(), 0);
    QVERIFY(!dock.isNavigationEnabled(&page));
}

QTEST_MAIN(tst_GotoLine)
#include "tst_gotoline.moc"
