// The focus choice: its form and submenu, what the user's choice does to the
// program-wide mode, what a mode set elsewhere does to it, and how it follows
// group mode, per-thread stepping and the paradigm's words.
#include "debugger/mainwindow/focuscontrol.h"

#include "common/config/tests/paradigmfixture.h"

#include "common/config/nomenclature.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/morphable.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Installed by init() so that code asking for the current tool finds one whose logic counts as
// initialised, without a real start-up.
class ReadyTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel KIV"); }
};

// Counts the focus broadcasts every view hears.
class FocusProbe : public Morphable
{
public:
    // Modes in order of arrival with repeats kept, so comparing the whole list shows both which
    // mode was broadcast and that it came once.
    QList<FocusMode> heard;

protected:
    void morphToFocus(FocusMode mode) override { heard << mode; }
};

// The control with its submenu added to a menu of its own.
struct Shown
{
    Shown()
    {
        control = std::make_unique<FocusControl>();
        menuAction = control->addTo(&menu);
    }
    QRadioButton *button(FocusMode mode) const
    {
        // Indexed by the mode's value, so the order must match the enum: group 0, process 1,
        // thread 2.
        static const char *const names[]
            = {"groupRadioButton", "processRadioButton", "threadRadioButton"};
        return control->findChild<QRadioButton *>(QLatin1String(names[mode]));
    }
    // Relies on the submenu listing its entries in the same order as the enum; position stands for
    // mode.
    QAction *entry(FocusMode mode) const { return menuAction->menu()->actions().at(mode); }
    // "G" for the checked mode's button, the checked entry in brackets.
    QString checked() const
    {
        // Walks the modes in order and appends "b" and the number for a checked button, then "m"
        // and the number for a checked entry. Process chosen on both sides gives "b1m1"; a form on
        // process beside a submenu on thread would give "b1m2", so one comparison catches both a
        // wrong mode and a disagreement.
        QString shown;
        for (FocusMode mode : {FocusGroup, FocusProcess, FocusThread}) {
            if (button(mode)->isChecked())
                shown += QStringLiteral("b%1").arg(int(mode));
            if (entry(mode)->isChecked())
                shown += QStringLiteral("m%1").arg(int(mode));
        }
        return shown;
    }

    // Declared before the control so that it is destroyed after it: members go in reverse order,
    // and the control has been added to this menu.
    QMenu menu;
    std::unique_ptr<FocusControl> control;
    QAction *menuAction = nullptr;
};

// Takes the message from the first argument of each recorded signal and keeps the order, so a
// repeated entry shows up as a longer list.
QStringList focusLog(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts << arguments.at(0).value<LogMessage>().text();
    return texts;
}

} // namespace

// Lets a QVariant hold the mode, which the data columns, QFETCH and the spies' arguments all need.
// It specialises a Qt template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FocusMode)

class TestFocusControl : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test, and around each row of a test that
    // has a _data() function.
    void init();
    void cleanup();
    void formAndSubmenu();
    void userChoiceBecomesTheMode_data();
    void userChoiceBecomesTheMode();
    void reclickingTheCheckedChoiceAnnouncesNothing();
    void modeSetElsewhereShowsWithoutLooping();
    void losingThreadSteppingFallsBack_data();
    void losingThreadSteppingFallsBack();
    void groupChoiceOnlyInGroupMode();
    void paradigmWords();

private:
    ReadyTool tool;
};

void TestFocusControl::init()
{
    // A signal spy copies arguments by their run-time type, so the type must be registered before
    // any spy on focusChanged is made.
    qRegisterMetaType<FocusMode>();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    // The modes are static and outlive each test, so they are put into a known state here.
    // Delivering the changes now, before a control or probe exists, keeps them out of what the
    // tests record.
    Morphable::setInitialModes(false);
    Morphable::setFocusMode(FocusGroup);
    Morphable::setSchedulerLockingSupported(true);
    Morphable::updateNow();
}

void TestFocusControl::cleanup()
{
    // Runs after a failed test too, which may have stopped with group mode off. Group mode comes
    // back before group focus, because leaving group mode moves the focus to the process.
    Morphable::setGroupMode(true);
    Morphable::setFocusMode(FocusGroup);
    Morphable::setSchedulerLockingSupported(true);
    Morphable::updateNow();
    // Cleared last, so that the tool is still in place while the update above reaches its
    // listeners.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void TestFocusControl::formAndSubmenu()
{
    Shown shown;
    FocusControl &control = *shown.control;
    QCOMPARE(control.objectName(), QStringLiteral("Focus Control"));
    QCOMPARE(control.windowTitle(), QStringLiteral("Focus Control"));
    QCOMPARE(control.findChild<QLabel *>(QStringLiteral("textLabel1"))->text(),
             QStringLiteral("Focus on current:"));
    auto *group = control.findChild<QButtonGroup *>(QStringLiteral("invisibleButtonGroup"));
    // Exclusive means that checking one button unchecks the others, which is why checked()
    // normally shows a single "b" number.
    QVERIFY(group->exclusive());
    const QStringList texts {"Group", "Process", "Thread"};
    const QStringList entries {"&Group", "&Process", "&Thread"};
    for (FocusMode mode : {FocusGroup, FocusProcess, FocusThread}) {
        // The ids are the mode values themselves, so an id and a mode convert into each other
        // without a table.
        QCOMPARE(group->id(shown.button(mode)), int(mode));
        QCOMPARE(shown.button(mode)->text(), texts.at(mode));
        QCOMPARE(shown.entry(mode)->text(), entries.at(mode));
        QVERIFY(shown.entry(mode)->isCheckable());
    }
    QCOMPARE(shown.menuAction->text(), QStringLiteral("&Focus On Current"));
    QCOMPARE(shown.menuAction->menu()->actions().size(), 3);
    QCOMPARE(shown.checked(), QStringLiteral("b0m0"));
    QCOMPARE(control.focus(), FocusGroup);
    // This is the text for a back end with per-thread stepping, as init() sets it;
    // losingThreadSteppingFallsBack() covers the other text.
    QCOMPARE(shown.button(FocusThread)->toolTip(),
             QStringLiteral("Attempt to synchronise threads when stepping"));

    // A plain form is named for its class when nobody names it.
    FocusControlBase base;
    QCOMPARE(base.objectName(), QStringLiteral("FocusControlBase"));
}

void TestFocusControl::userChoiceBecomesTheMode_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<FocusMode>("mode");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("logged");

    // Group has no row because each test starts in it, and choosing it would be no change. The
    // button and entry rows expect the same results, since both ways must end in the same state.
    QTest::newRow("process button") << false << FocusProcess << "b1m1"
                                    << "Focus on current process";
    QTest::newRow("thread button") << false << FocusThread << "b2m2"
                                   << "Focus on current thread";
    QTest::newRow("process entry") << true << FocusProcess << "b1m1"
                                   << "Focus on current process";
    QTest::newRow("thread entry") << true << FocusThread << "b2m2"
                                  << "Focus on current thread";
}

void TestFocusControl::userChoiceBecomesTheMode()
{
    QFETCH(bool, fromMenu);
    QFETCH(FocusMode, mode);
    QFETCH(QString, checked);
    QFETCH(QString, logged);

    Shown shown;
    FocusProbe probe;
    // The probe and the spies come after the control, so nothing that happens during its
    // construction is counted.
    QSignalSpy announced(shown.control.get(), &FocusControlBase::focusChanged);
    QSignalSpy log(Logbook::instance(), &Logbook::messageLogged);
    if (fromMenu)
        shown.entry(mode)->trigger();
    else
        QTest::mouseClick(shown.button(mode), Qt::LeftButton);
    // Compared before any updateNow(): the choice must reach both the form and the program-wide
    // mode at once, while the broadcast to the views may wait.
    QCOMPARE(shown.checked(), checked);
    QCOMPARE(Morphable::getFocusMode(), mode);
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.at(0).at(0).value<FocusMode>(), mode);

    // The broadcast comes back to the control, which shows it already.
    Morphable::updateNow();
    // Gives anything queued by the first update a chance to run. A control that answered its own
    // broadcast with a new change would push the counts below past one.
    QCoreApplication::processEvents();
    Morphable::updateNow();
    QCOMPARE(announced.size(), 1);
    QCOMPARE(focusLog(log), QStringList {logged});
    QCOMPARE(probe.heard, QList<FocusMode> {mode});
    QCOMPARE(shown.checked(), checked);
}

void TestFocusControl::reclickingTheCheckedChoiceAnnouncesNothing()
{
    Shown shown;
    QSignalSpy announced(shown.control.get(), &FocusControlBase::focusChanged);
    QSignalSpy log(Logbook::instance(), &Logbook::messageLogged);
    // The control starts on group, so the click and the trigger both repeat the current choice.
    QTest::mouseClick(shown.button(FocusGroup), Qt::LeftButton);
    shown.entry(FocusGroup)->trigger();
    Morphable::updateNow();
    QVERIFY(announced.isEmpty());
    QVERIFY(log.isEmpty());
    QCOMPARE(shown.checked(), QStringLiteral("b0m0"));

    QTest::mouseClick(shown.button(FocusProcess), Qt::LeftButton);
    Morphable::updateNow();
    QTest::mouseClick(shown.button(FocusProcess), Qt::LeftButton);
    shown.entry(FocusProcess)->trigger();
    Morphable::updateNow();
    // The spies have run since the start of the test, so the single announcement and log entry
    // belong to the first click on Process; the repeats before and after it added nothing.
    QCOMPARE(announced.size(), 1);
    QCOMPARE(log.size(), 1);
    // A triggered entry that was checked stays checked: the mode is shown.
    QCOMPARE(shown.checked(), QStringLiteral("b1m1"));
}

void TestFocusControl::modeSetElsewhereShowsWithoutLooping()
{
    Shown shown;
    // Nothing links the two controls except the program-wide mode, so both showing thread proves
    // that each listens for itself.
    Shown second;
    FocusProbe probe;
    QSignalSpy announced(shown.control.get(), &FocusControlBase::focusChanged);
    QSignalSpy log(Logbook::instance(), &Logbook::messageLogged);

    Morphable::setFocusMode(FocusThread);
    Morphable::updateNow();
    QCOMPARE(shown.checked(), QStringLiteral("b2m2"));
    QCOMPARE(second.checked(), QStringLiteral("b2m2"));
    // Other listeners of the control still learn what it shows now.
    QCOMPARE(announced.size(), 1);
    // No second broadcast and no second logbook entry.
    QCoreApplication::processEvents();
    Morphable::updateNow();
    QCOMPARE(probe.heard, QList<FocusMode> {FocusThread});
    QCOMPARE(focusLog(log), QStringList {QStringLiteral("Focus on current thread")});
    QCOMPARE(Morphable::getFocusMode(), FocusThread);
}

void TestFocusControl::losingThreadSteppingFallsBack_data()
{
    QTest::addColumn<FocusMode>("before");
    QTest::addColumn<FocusMode>("after");

    // Thread focus alone depends on per-thread stepping. The other two rows guard against a
    // fallback that moves every mode to process.
    QTest::newRow("thread falls back to process") << FocusThread << FocusProcess;
    QTest::newRow("process stays") << FocusProcess << FocusProcess;
    QTest::newRow("group stays") << FocusGroup << FocusGroup;
}

void TestFocusControl::losingThreadSteppingFallsBack()
{
    QFETCH(FocusMode, before);
    QFETCH(FocusMode, after);

    Shown shown;
    // Delivered before support is withdrawn, so the control is known to show the starting mode
    // when the fallback happens.
    Morphable::setFocusMode(before);
    Morphable::updateNow();
    QCOMPARE(shown.control->focus(), before);

    Morphable::setSchedulerLockingSupported(false);
    Morphable::updateNow();
    QCOMPARE(Morphable::getFocusMode(), after);
    // The program-wide mode has already fallen back; this second update lets the broadcast of the
    // new mode reach the control before its display is compared.
    Morphable::updateNow();
    QCOMPARE(shown.control->focus(), after);
    // QString::arg() replaces both places marked %1, so process (1) gives "b1m1" and group (0)
    // gives "b0m0".
    QCOMPARE(shown.checked(), QStringLiteral("b%1m%1").arg(int(after)));
    QVERIFY(!shown.button(FocusThread)->isEnabled());
    QVERIFY(!shown.entry(FocusThread)->isEnabled());
    QCOMPARE(shown.button(FocusThread)->toolTip(),
             QStringLiteral("The debug interface does not support per-thread stepping"));

    // Clicking the disabled choice changes nothing.
    QTest::mouseClick(shown.button(FocusThread), Qt::LeftButton);
    QCOMPARE(Morphable::getFocusMode(), after);

    // Regaining support enables the choice again but does not restore thread focus: the row that
    // began on thread stays on process.
    Morphable::setSchedulerLockingSupported(true);
    Morphable::updateNow();
    QVERIFY(shown.button(FocusThread)->isEnabled());
    QVERIFY(shown.entry(FocusThread)->isEnabled());
    QCOMPARE(shown.button(FocusThread)->toolTip(),
             QStringLiteral("Attempt to synchronise threads when stepping"));
    QCOMPARE(Morphable::getFocusMode(), after);
}

void TestFocusControl::groupChoiceOnlyInGroupMode()
{
    Shown shown;
    // The form is never shown here, so isVisible() would be false for every button. isHidden()
    // reports whether the button itself was hidden, while an action carries a visible flag of its
    // own.
    QVERIFY(!shown.button(FocusGroup)->isHidden());
    QVERIFY(shown.entry(FocusGroup)->isVisible());

    Morphable::setGroupMode(false);
    Morphable::updateNow();
    QVERIFY(shown.button(FocusGroup)->isHidden());
    QVERIFY(!shown.entry(FocusGroup)->isVisible());
    // Leaving group mode moved the focus to the process.
    QCOMPARE(shown.checked(), QStringLiteral("b1m1"));
    QVERIFY(!shown.button(FocusProcess)->isHidden());

    // A control made outside group mode starts without the choice.
    Shown late;
    QVERIFY(late.button(FocusGroup)->isHidden());
    QVERIFY(!late.entry(FocusGroup)->isVisible());

    Morphable::setGroupMode(true);
    Morphable::updateNow();
    QVERIFY(!shown.button(FocusGroup)->isHidden());
    QVERIFY(shown.entry(FocusGroup)->isVisible());
}

void TestFocusControl::paradigmWords()
{
    Shown shown;
    {
        // Confined to this block so that its end closes the UPC session before changed() is
        // emitted a second time.
        ParadigmSession upc;
        upc.upc = true;
        // The control rereads its words on this signal, so the test emits it by hand once the
        // paradigm is set.
        emit Singleton<Nomenclature>::instance()->changed();
        QCOMPARE(shown.button(FocusProcess)->text(), QStringLiteral("UPC Thread"));
        QCOMPARE(shown.entry(FocusProcess)->text(), QStringLiteral("&UPC Thread"));
        // Compared with what Nomenclature answers rather than a fixed text, so this check follows
        // the wording there.
        QCOMPARE(shown.button(FocusThread)->text(), Nomenclature::thread(true, false, false, true));
        QCOMPARE(shown.entry(FocusThread)->text(),
                 QLatin1Char('&') + Nomenclature::thread(true, false, false, true));
        // The group texts are the control's own.
        QCOMPARE(shown.button(FocusGroup)->text(), QStringLiteral("Group"));
        QCOMPARE(shown.entry(FocusGroup)->text(), QStringLiteral("&Group"));
    }
    emit Singleton<Nomenclature>::instance()->changed();
    QCOMPARE(shown.button(FocusProcess)->text(), QStringLiteral("Process"));
    QCOMPARE(shown.entry(FocusProcess)->text(), QStringLiteral("&Process"));
}

// Supplies a main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFocusControl)
#include "tst_focuscontrol.moc"
