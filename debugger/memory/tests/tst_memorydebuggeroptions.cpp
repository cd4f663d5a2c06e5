// The memory debugging options of a run: what it was opened for, help, and
// its answer.
#include "debugger/memory/memorydebuggeroptions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_MemoryDebuggerOptions : public QObject
{
    Q_OBJECT

private slots:
    void showsItsRanks();
    void buttons_data();
    void buttons();
};

void tst_MemoryDebuggerOptions::showsItsRanks()
{
    CompactSet<int> ranks;
    ranks.insertRange(Range<int>(0, 4));
    ranks.insertRange(Range<int>(8, 9));
    MemoryDebuggerOptions dialog(ranks, nullptr, true, false);
    QCOMPARE(dialog.ranks(), ranks);
    QVERIFY(dialog.isGpuEnabled());
    QVERIFY(!dialog.isPreloadAvailable());
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("ranksLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Processes: 0-3,8"));
}

void tst_MemoryDebuggerOptions::buttons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("helpPages");
    QTest::newRow("ok") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted) << 0;
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected) << 0;
    QTest::newRow("help") << int(QDialogButtonBox::Help) << -1 << 1;
}

void tst_MemoryDebuggerOptions::buttons()
{
    QFETCH(int, button);
    QFETCH(int, result);
    QFETCH(int, helpPages);
    MemoryDebuggerOptions dialog(CompactSet<int>(), nullptr, false, true);
    QSignalSpy help(&dialog, &MemoryDebuggerOptions::launchAssistant);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    auto *box = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    box->button(QDialogButtonBox::StandardButton(button))->click();
    QCOMPARE(help.size(), helpPages);
    if (helpPages)
        QVERIFY(help.first().first().toString().endsWith(QLatin1String(".html")));
    if (result < 0) {
        QVERIFY(finished.isEmpty());
        QVERIFY(dialog.isVisible());
    } else {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), result);
    }
}

QTEST_MAIN(tst_MemoryDebuggerOptions)
#include "tst_memorydebuggeroptions.moc"
