/*
 * Runs the actions over a configuration with a stored mode and checks that the on/off action, the
 * menu's marks, the stored number and the announced changes agree. Mode 0 stands for percentages
 * and 1 to 7 for the time units, 1 being the automatic one; a stored number outside that range is
 * treated as 1. The action is checked exactly when the mode is not 0. A mode is announced only if
 * it differs from the stored one. The checked unit survives a switch to percentages, so switching
 * back on can return to it.
 */
#include "profiler/mainwindow/timedisplaymodeactions.h"

#include "common/config/lumconfig.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// The actions over a configuration set to a mode, with every announced
// mode recorded.
struct Fixture
{
    explicit Fixture(int configured)
    {
        // Has to come before the actions are created, because they take their starting state from
        // the configuration.
        config.setTimeDisplayMode(configured);
        actions = std::make_unique<TimeDisplayModeActions>(&config, &window);
        // Connected after construction, so the list holds only what is announced from here on.
        QObject::connect(actions.get(), &TimeDisplayModeActions::timeDisplayModeChanged,
                         [this](TimeDisplayMode::Enum mode) { announced << int(mode); });
    }

    // The entries' check marks, "P" for "&Percentages" then the checked
    // unit's mode, as the menu shows them when it opens.
    QString shownMenu()
    {
        // Emitted by hand so that the actions refresh their entries as they would for a real
        // opening, without a menu on screen.
        emit actions->menu()->aboutToShow();
        QString marks = actions->percentagesAction()->isChecked() ? QStringLiteral("P") : "";
        // Every checked unit adds its digit, so two units checked at once would show up as two
        // digits. "P4" means percentages are on while hours stay remembered.
        for (int mode = 1; mode <= 7; ++mode) {
            if (actions->unitAction(mode)->isChecked())
                marks += QString::number(mode);
        }
        return marks;
    }

    QMainWindow window;
    LUMConfig config;
    // Created in the constructor body once the mode is stored. Declared after the window and the
    // configuration, so it is destroyed before the two objects it was given pointers to.
    std::unique_ptr<TimeDisplayModeActions> actions;
    QList<int> announced;
};

} // namespace

class tst_TimeDisplayModeActions : public QObject
{
    Q_OBJECT

private slots:
    void startsFromConfiguredMode_data();
    void startsFromConfiguredMode();
    void changes_data();
    void changes();
    void menuEntries();
    void percentagesHiddenBesideButton_data();
    void percentagesHiddenBesideButton();
};

void tst_TimeDisplayModeActions::startsFromConfiguredMode_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("mode");
    // No digit follows the "P": starting from percentages leaves every unit unchecked.
    QTest::newRow("percentages") << 0 << false << "P" << 0;
    QTest::newRow("hours") << 4 << true << "4" << 4;
    QTest::newRow("automatic") << 1 << true << "1" << 1;
    QTest::newRow("milliseconds") << 7 << true << "7" << 7;
    // 9 and -1 lie on either side of the range 0 to 7, and both fall back to the automatic unit
    // instead of to percentages.
    QTest::newRow("a stored value that is no mode") << 9 << true << "1" << 1;
    QTest::newRow("a negative stored value") << -1 << true << "1" << 1;
}

void tst_TimeDisplayModeActions::startsFromConfiguredMode()
{
    QFETCH(int, configured);
    QFETCH(bool, on);
    QFETCH(QString, marks);
    QFETCH(int, mode);
    Fixture f(configured);
    QCOMPARE(f.actions->action()->isCheckable(), true);
    QCOMPARE(f.actions->action()->isChecked(), on);
    QCOMPARE(f.actions->percentagesAction()->isChecked(), !on);
    QCOMPARE(int(f.actions->mode()), mode);
    QCOMPARE(f.shownMenu(), marks);
    // Opening the menu in shownMenu() only refreshes the marks and must not announce a mode.
    QVERIFY(f.announced.isEmpty());
}

// Steps: "off" and "on" switch the action, "toggled" calls the slot with
// true, "trigger:<n>" triggers a unit entry, "check:<n>" checks one without
// triggering it, "percentages" triggers "&Percentages".
void tst_TimeDisplayModeActions::changes_data()
{
    // Each row gives the starting mode, the steps, the number stored at the end, the modes
    // announced in order and the menu's marks.
    QTest::addColumn<int>("configured");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QList<int>>("announced");
    QTest::addColumn<QString>("marks");
    QTest::newRow("off stores the percentages")
        << 4 << QStringList{"off"} << 0 << QList<int>{0} << "P4";
    // Checking the entry sets the remembered unit while percentages are still on; switching on
    // then uses it instead of the automatic one.
    QTest::newRow("on with hours checked stores hours")
        << 0 << QStringList{"check:4", "on"} << 4 << QList<int>{4} << "4";
    QTest::newRow("on with no unit checked takes the automatic unit")
        << 0 << QStringList{"on"} << 1 << QList<int>{1} << "1";
    QTest::newRow("a unit entry switches on")
        << 0 << QStringList{"trigger:6"} << 6 << QList<int>{6} << "6";
    QTest::newRow("another unit") << 4 << QStringList{"trigger:7"} << 7 << QList<int>{7} << "7";
    // The slot is called with true while mode 4 is already stored, so there is nothing to
    // announce.
    QTest::newRow("the same mode announces nothing")
        << 4 << QStringList{"toggled"} << 4 << QList<int>{} << "4";
    QTest::newRow("the same unit announces nothing")
        << 4 << QStringList{"trigger:4"} << 4 << QList<int>{} << "4";
    QTest::newRow("percentages switch off")
        << 5 << QStringList{"percentages"} << 0 << QList<int>{0} << "P5";
    // The entry works as a toggle: the first trigger goes to 0 and the second returns to the unit
    // that stayed checked, hence 0, 5.
    QTest::newRow("percentages again switch back on")
        << 5 << QStringList{"percentages", "percentages"} << 5 << QList<int>{0, 5} << "5";
    QTest::newRow("off and on keeps the unit")
        << 5 << QStringList{"off", "on"} << 5 << QList<int>{0, 5} << "5";
    // The new unit takes effect directly. The list is 0, 2 with no 3 in between, so the old unit
    // is not restored on the way.
    QTest::newRow("a unit entry while off switches on")
        << 3 << QStringList{"off", "trigger:2"} << 2 << QList<int>{0, 2} << "2";
    // The comparison is with the stored number, not with the mode in use: 9 differs from 1, so 1
    // is stored and announced although the automatic unit was already in effect.
    QTest::newRow("a stored value that is no mode is replaced")
        << 9 << QStringList{"toggled"} << 1 << QList<int>{1} << "1";
}

void tst_TimeDisplayModeActions::changes()
{
    QFETCH(int, configured);
    QFETCH(QStringList, steps);
    QFETCH(int, stored);
    QFETCH(QList<int>, announced);
    QFETCH(QString, marks);
    Fixture f(configured);
    for (const QString &step : steps) {
        // Takes the number after the colon, 6 for "trigger:6". Steps without a colon give 0, which
        // they do not use.
        const int unit = step.section(QLatin1Char(':'), 1).toInt();
        // setChecked() sends toggled but not triggered, so the action has to respond to its state
        // changing and not just to a user's click.
        if (step == QLatin1String("off"))
            f.actions->action()->setChecked(false);
        else if (step == QLatin1String("on"))
            f.actions->action()->setChecked(true);
        else if (step == QLatin1String("toggled"))
            f.actions->timeDisplayModeButtonToggled(true);
        else if (step == QLatin1String("percentages"))
            f.actions->percentagesAction()->trigger();
        else if (step.startsWith(QLatin1String("trigger:")))
            f.actions->unitAction(unit)->trigger();
        else if (step.startsWith(QLatin1String("check:")))
            f.actions->unitAction(unit)->setChecked(true);
    }
    QCOMPARE(f.config.getTimeDisplayMode(), stored);
    QCOMPARE(f.announced, announced);
    QCOMPARE(f.actions->action()->isChecked(), stored != 0);
    QCOMPARE(f.shownMenu(), marks);
}

void tst_TimeDisplayModeActions::menuEntries()
{
    Fixture f(0);
    QStringList texts;
    for (QAction *entry : f.actions->menu()->actions())
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    // After the percentages the units stand in the order of their modes: &Hours is the fourth unit
    // and mode 4, M&illiseconds the seventh and mode 7.
    QCOMPARE(texts, (QStringList{"&Percentages", "&Auto", "-", "&Weeks", "&Days", "&Hours",
                                 "&Minutes", "&Seconds", "M&illiseconds"}));
    QCOMPARE(f.actions->action()->menu(), f.actions->menu());
    QCOMPARE(f.actions->menu()->parent(), &f.window);
    QCOMPARE(f.actions->action()->text(), QStringLiteral("Time display mode"));
    // Numbers outside 1 to 7 give null. That includes 0, since percentages have an entry of their
    // own.
    QVERIFY(!f.actions->unitAction(0));
    QVERIFY(!f.actions->unitAction(8));
    QVERIFY(f.actions->percentagesAction()->isCheckable());
    for (int mode = 1; mode <= 7; ++mode)
        QVERIFY(f.actions->unitAction(mode)->isCheckable());
}

void tst_TimeDisplayModeActions::percentagesHiddenBesideButton_data()
{
    QTest::addColumn<bool>("toolBar");
    QTest::addColumn<bool>("onToolBar");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("visible");
    // The entry is hidden only if the button can be seen on the tool bar; each of the first three
    // rows lacks one of the conditions for that.
    QTest::newRow("no tool bar") << false << false << false << true;
    QTest::newRow("not on the tool bar") << true << false << true << true;
    QTest::newRow("a hidden tool bar") << true << true << false << true;
    QTest::newRow("a shown button") << true << true << true << false;
}

void tst_TimeDisplayModeActions::percentagesHiddenBesideButton()
{
    QFETCH(bool, toolBar);
    QFETCH(bool, onToolBar);
    QFETCH(bool, shown);
    QFETCH(bool, visible);
    Fixture f(4);
    // The bar is added to the window in every row. In the "no tool bar" row the actions are simply
    // not told about it.
    QToolBar *bar = f.window.addToolBar(QStringLiteral("Metrics"));
    if (onToolBar)
        bar->addAction(f.actions->action());
    if (toolBar)
        f.actions->setMetricsToolBar(bar);
    if (shown)
        f.window.show();
    // Called for its refresh and not for its result. It comes after the window is shown, because
    // the entry's visibility is worked out when the menu is about to open.
    f.shownMenu();
    QCOMPARE(f.actions->percentagesAction()->isVisible(), visible);
}

QTEST_MAIN(tst_TimeDisplayModeActions)
#include "tst_timedisplaymodeactions.moc"
