// Changing the ranks of an attached job: the attach button follows the rank
// editor, and the two results (the new attach list and the ranks that stay
// suspended) follow the chosen ranks within the job.
#include "common/dialogs/changeattachedprocesses.h"
#include "common/dialogs/tests/sessiondialogfixture.h"
#include "common/widgets/rankswidget.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// A session attached to the given ranks.
struct AttachedSession
{
    explicit AttachedSession(const QList<int> &ranks)
    {
        VProcess::resize(ranks.size());
        for (int i = 0; i < ranks.size(); ++i) {
            auto *master = new VMaster(QStringLiteral("0.%1").arg(i));
            master->setRank(ranks.at(i), false);
            VProcess::at(i)->setVMaster(master);
        }
    }
    ~AttachedSession() { VProcess::destroy(); }
};

AttachList job(int size, bool withRanks)
{
    AttachList list;
    for (int i = 0; i < size; ++i)
        list << ProcessListItem(100 + i, 99, "solver", "/opt/bin/solver", "node1", "node1:99",
                                withRanks ? i : ProcessListItem::noRank);
    return list;
}

void typeRanks(ChangeAttachedProcesses &dialog, const QString &text)
{
    dialog.mRanksWidget->findChild<QLineEdit *>("mSubsetEdit")->setText(text);
}

QList<int> pids(const AttachList &list)
{
    QList<int> found;
    for (const ProcessListItem &item : list)
        found << item.getPid();
    return found;
}
} // namespace

class TestChangeAttachedProcesses : public QObject
{
    Q_OBJECT

private slots:
    void attachButton_data();
    void attachButton();
    void entriesWithoutRank();
    void unchangedKeepsEverything();
    void subsetNarrowsBoth();
    void keys();
};

void TestChangeAttachedProcesses::attachButton_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one") << "2" << "&Attach to 1 process" << true;
    QTest::newRow("three") << "0-2" << "&Attach to 3 processes" << true;
    QTest::newRow("outside the job dropped") << "1,7" << "&Attach to 1 process" << true;
    QTest::newRow("not a rank list") << "1-" << "&Attach to..." << false;
    QTest::newRow("letters") << "x" << "&Attach to..." << false;
}

void TestChangeAttachedProcesses::attachButton()
{
    QFETCH(QString, ranks);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    SessionDialogFixture fixture;
    fixture.config->setEntireJobAttachList(job(4, true));
    AttachedSession session({0, 1, 2, 3});
    ChangeAttachedProcesses dialog(nullptr, "change", true);
    QCOMPARE(dialog.objectName(), QStringLiteral("change"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.mAttachButton->text(), QStringLiteral("&Attach to 4 processes"));
    QCOMPARE(dialog.mCurrentlyAttached->text(), QStringLiteral("0-3"));
    typeRanks(dialog, ranks);
    QCOMPARE(dialog.mAttachButton->text(), text);
    QCOMPARE(dialog.mAttachButton->isEnabled(), enabled);
}

void TestChangeAttachedProcesses::entriesWithoutRank()
{
    SessionDialogFixture fixture;
    fixture.config->setEntireJobAttachList(job(3, false));
    AttachedSession session({0, 1, 2});
    ChangeAttachedProcesses dialog;
    QCOMPARE(dialog.mRanksWidget->validRanks().toString(false), QStringLiteral("0-2"));
    typeRanks(dialog, "1");
    QCOMPARE(pids(dialog.newAttachList()), QList<int> {101});
}

void TestChangeAttachedProcesses::unchangedKeepsEverything()
{
    SessionDialogFixture fixture;
    fixture.config->setEntireJobAttachList(job(4, true));
    AttachedSession session({0, 1, 2, 3});
    ChangeAttachedProcesses dialog;
    dialog.mAttachButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.processesToSuspend().toString(false), QStringLiteral("0-3"));
    QCOMPARE(pids(dialog.newAttachList()), (QList<int> {100, 101, 102, 103}));
}

void TestChangeAttachedProcesses::subsetNarrowsBoth()
{
    SessionDialogFixture fixture;
    fixture.config->setEntireJobAttachList(job(4, true));
    AttachedSession session({0, 1, 2, 3});
    ChangeAttachedProcesses dialog;
    typeRanks(dialog, "1,3");
    QCOMPARE(dialog.processesToSuspend().toString(false), QStringLiteral("1,3"));
    QCOMPARE(pids(dialog.newAttachList()), (QList<int> {101, 103}));
}

void TestChangeAttachedProcesses::keys()
{
    SessionDialogFixture fixture;
    fixture.config->setEntireJobAttachList(job(4, true));
    AttachedSession session({0, 1, 2, 3});
    {
        ChangeAttachedProcesses dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(dialog.mAttachButton->isDefault());
        QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
        // A shortcut presses the button the animated way, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 5000);
    }
    ChangeAttachedProcesses dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    typeRanks(dialog, "bad");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isHidden());
    QSignalSpy help(&dialog, &ChangeAttachedProcesses::launchAssistant);
    dialog.helpPushButton->click();
    QCOMPARE(help.value(0).value(0).toString(),
             QStringLiteral("kiv/get_started_kiv/attaching_to_running_programs.html"
                            "#automatically-detected-jobs"));
}

QTEST_MAIN(TestChangeAttachedProcesses)
#include "tst_changeattachedprocesses.moc"
