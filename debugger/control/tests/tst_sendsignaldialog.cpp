/*
 * Checks which signal number and which target the dialog hands back, and how its labels follow the
 * session's focus. Each test starts from init(), which builds a session of four ranks and an empty
 * current group; tests that need members add them before constructing the dialog. The signal list
 * depends on the current portal, so SignalsHost takes that place with a list of chosen length, and
 * must do so before the dialog is built. The number is read by getSignal(), the target by
 * getTarget().
 */
#include "debugger/control/sendsignaldialog.h"

#include "common/launch/systeminfo.h"
#include "common/portal/portal.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/fakeportal.h"

#include <QComboBox>
#include <QDataStream>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// The choice of a signal and its target, over a session of four ranks.
class TestSendSignalDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void labelsFollowTheFocus_data();
    void labelsFollowTheFocus();
    void groupNameIsShownAsWritten();
    void otherTakesTheSpinBox();
    void listedItemsAreNumberedByPlace();
    void buttonsChooseTheTarget_data();
    void buttonsChooseTheTarget();
    void keyDShowsTheDebuggersButton();
    void helpNamesItsPage();
    void hostListGivesTheClassicSignals_data();
    void hostListGivesTheClassicSignals();

private:
    // Declared before the group, so that the group is destroyed first if cleanup() has not already
    // done so.
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<VProcessGroup> mGroup;
};

namespace {

// A host whose system information lists this many signals; the current
// portal while it lives.
class SignalsHost : public FakePortal
{
public:
    explicit SignalsHost(int count)
    {
        // SystemInfo is filled by streaming: the fields are written by hand in the order
        // operator>> reads them, then read back. A field added to or moved in that format has to
        // be matched here.
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The count goes ahead of the elements as a quint32, the form in which QDataStream
            // stores a list.
            out << QStringList() << true << false << false << false << false
                << SystemInfo::X86_64 << quint32(count);
            // Names count from 1, so SIGX3 stands in place 2 and should be offered as signal 3.
            for (int n = 1; n <= count; ++n)
                out << Signal(QStringLiteral("SIGX%1").arg(n), QString(), QStringLiteral("stop"));
            out << QString() << QString();
        }
        SystemInfo info;
        QDataStream in(bytes);
        in >> info;
        initObjects();
        answer(QStringLiteral("getSystemInfo"), QVariant::fromValue(info));
        Portal::setRemote(this, false);
    }
    ~SignalsHost() override
    {
        // Step down first, so the current portal never points at an object being taken apart.
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }
};

} // namespace

void TestSendSignalDialog::hostListGivesTheClassicSignals_data()
{
    QTest::addColumn<int>("hostSignals");
    QTest::addColumn<int>("items");
    // The items are the listed signals, at most 31, plus "Other": 40 gives 31 + 1 = 32, 5 gives 6,
    // 0 gives 1.
    QTest::newRow("40: the 31 classic ones") << 40 << 32;
    QTest::newRow("short list") << 5 << 6;
    QTest::newRow("none: only Other") << 0 << 1;
}

void TestSendSignalDialog::hostListGivesTheClassicSignals()
{
    QFETCH(int, hostSignals);
    QFETCH(int, items);
    // Declared ahead of the dialog, so it is the current portal during construction and outlives
    // it.
    SignalsHost host(hostSignals);
    SendSignalDialog dialog(nullptr, mGroup.get());
    auto *combo = dialog.findChild<QComboBox *>("signalCombo");
    QCOMPARE(combo->count(), items);
    QCOMPARE(combo->itemText(items - 1), QStringLiteral("Other"));
    if (items > 1) {
        // One arg() fills both %1 places: with 32 items, index 30 reads "31 - SIGX31".
        QCOMPARE(combo->itemText(items - 2),
                 QStringLiteral("%1 - SIGX%1").arg(items - 1));
        combo->setCurrentIndex(2);
        QCOMPARE(dialog.getSignal(), 3);
    }
    combo->setCurrentIndex(items - 1);
    dialog.findChild<QSpinBox *>("signalSpin")->setValue(64);
    QCOMPARE(dialog.getSignal(), 64);
    // The dialog is never shown here, so isVisible() would be false; isVisibleTo() tells whether
    // the box would appear with it.
    QCOMPARE(dialog.findChild<QSpinBox *>("signalSpin")->isVisibleTo(&dialog), true);
}

void TestSendSignalDialog::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
    mGroup = std::make_unique<VProcessGroup>(QStringLiteral("Workers"), Qt::red);
    VProcessGroup::setCurrent(mGroup.get());
    Morphable::setFocusMode(FocusGroup);
}

void TestSendSignalDialog::cleanup()
{
    // The focus mode is static and would carry over into the next test. The group goes before the
    // session it was made in.
    Morphable::setFocusMode(FocusGroup);
    mGroup.reset();
    mFixture.reset();
}

void TestSendSignalDialog::labelsFollowTheFocus_data()
{
    // The focus is a FocusMode as an int: 0 group, 1 process, 2 thread. Only group focus counts
    // members, and the plural depends on that count; with the other two, a group of four still
    // gets the singular button.
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("button");
    QTest::newRow("group of four") << 0 << "0-3" << "Workers (4 processes)" << "Send to processes";
    QTest::newRow("group of one") << 0 << "2" << "Workers (1 process)" << "Send to process";
    QTest::newRow("process") << 1 << "0-3" << "Process 0" << "Send to process";
    QTest::newRow("thread") << 2 << "0-3" << "Process 0" << "Send to process";
}

void TestSendSignalDialog::labelsFollowTheFocus()
{
    QFETCH(int, focus);
    QFETCH(QString, members);
    QFETCH(QString, label);
    QFETCH(QString, button);
    mGroup->addProcesses(ranks(members));
    mGroup->setCurrentProcessByIndex(ProcessIndex(0));
    Morphable::setFocusMode(FocusMode(focus));
    SendSignalDialog dialog(nullptr, mGroup.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Send a Signal"));
    QCOMPARE(dialog.findChild<QLabel *>("groupLabel")->text(), label);
    QCOMPARE(dialog.findChild<QPushButton *>("sendToProcessesButton")->text(), button);
    QCOMPARE(dialog.getTarget(), QStringLiteral("process"));
}

// A group's name is shown as written, never read as markup.
void TestSendSignalDialog::groupNameIsShownAsWritten()
{
    // A tag, an entity and a line break: with QLabel's automatic format this could be taken for
    // rich text and lose characters.
    VProcessGroup group(QStringLiteral("<b>a&amp;\nb"), Qt::red);
    group.addProcesses(ranks("0-1"));
    group.setCurrentProcessByIndex(ProcessIndex(0));
    Morphable::setFocusMode(FocusGroup);
    SendSignalDialog dialog(nullptr, &group);
    auto *label = dialog.findChild<QLabel *>("groupLabel");
    QCOMPARE(label->text(), QStringLiteral("<b>a&amp;\nb (2 processes)"));
    QCOMPARE(int(label->textFormat()), int(Qt::PlainText));
}

void TestSendSignalDialog::otherTakesTheSpinBox()
{
    SendSignalDialog dialog(nullptr, mGroup.get());
    dialog.show();
    auto *combo = dialog.findChild<QComboBox *>("signalCombo");
    auto *spin = dialog.findChild<QSpinBox *>("signalSpin");
    QCOMPARE(combo->itemText(combo->count() - 1), QStringLiteral("Other"));
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 127);
    combo->setCurrentIndex(combo->count() - 1);
    QVERIFY(spin->isVisible());
    spin->setValue(64);
    QCOMPARE(dialog.getSignal(), 64);
    // The host's list may be empty, leaving "Other" alone and nothing to switch to.
    if (combo->count() > 1) {
        combo->setCurrentIndex(0);
        QVERIFY(!spin->isVisible());
    }
}

void TestSendSignalDialog::listedItemsAreNumberedByPlace()
{
    SendSignalDialog dialog(nullptr, mGroup.get());
    auto *combo = dialog.findChild<QComboBox *>("signalCombo");
    // At most the 31 classic signals, then "Other".
    QVERIFY(combo->count() <= 32);
    // The bound leaves out the last item, "Other", which has no number of its own.
    for (int i = 0; i + 1 < combo->count(); ++i) {
        QVERIFY(combo->itemText(i).startsWith(QStringLiteral("%1 - ").arg(i + 1)));
        combo->setCurrentIndex(i);
        QCOMPARE(dialog.getSignal(), i + 1);
    }
    // With "Other" as the sole item, the spin box must show without any change of the selection.
    if (combo->count() == 1)
        QVERIFY(dialog.findChild<QSpinBox *>("signalSpin")->isVisibleTo(&dialog));
}

void TestSendSignalDialog::buttonsChooseTheTarget_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("target");
    QTest::newRow("processes") << "sendToProcessesButton" << int(QDialog::Accepted) << "process";
    QTest::newRow("debuggers") << "sendToDebuggersButton" << int(QDialog::Accepted) << "debugger";
    QTest::newRow("cancel") << "cancelButton" << int(QDialog::Rejected) << "process";
}

void TestSendSignalDialog::buttonsChooseTheTarget()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(QString, target);
    SendSignalDialog dialog(nullptr, mGroup.get());
    dialog.show();
    // The key is pressed in all three rows, so bringing out the debuggers button must neither
    // change the target nor close the dialog: "processes" and "cancel" still give "process".
    QTest::keyClick(&dialog, Qt::Key_D);
    dialog.findChild<QPushButton *>(button)->click();
    QCOMPARE(dialog.result(), result);
    QCOMPARE(dialog.getTarget(), target);
}

void TestSendSignalDialog::keyDShowsTheDebuggersButton()
{
    SendSignalDialog dialog(nullptr, mGroup.get());
    dialog.show();
    auto *debuggers = dialog.findChild<QPushButton *>("sendToDebuggersButton");
    QVERIFY(!debuggers->isVisible());
    QTest::keyClick(&dialog, Qt::Key_D, Qt::ShiftModifier);
    QVERIFY(debuggers->isVisible());
    QVERIFY(dialog.isVisible());
}

void TestSendSignalDialog::helpNamesItsPage()
{
    SendSignalDialog dialog(nullptr, mGroup.get());
    QSignalSpy help(&dialog, &SendSignalDialog::launchAssistant);
    dialog.findChild<QPushButton *>("helpPushButton")->click();
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("kiv/controlling_program_execution/signal_handling.html#send-signals"));
}

QTEST_MAIN(TestSendSignalDialog)
#include "tst_sendsignaldialog.moc"
