/*
 * Exercises a LoadLumFilePage: its memory check, its baseline column, its console text and its
 * cancel button. Memory figures come from a function handed to the page, so results do not depend
 * on the machine running the test. Settings travel through environment variables, which must be
 * set and the cache discarded before the page is built. Most checks call performMemoryCheck()
 * directly and count paused signals, while one waits for the page's own timer. The progress
 * objects belong to the tests, and the last test deletes them while the page is still in use.
 */
#include "profiler/mainwindow/loadlumfilepage.h"

#include "common/tasks/progressobject.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/progresswidget.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// The variables that cleanup() removes after every test. One set by a new test has to be added
// here or it leaks into the next.
const char *const Settings[] = {"LUM_DISABLE_LUM_MEMORY_CHECK", "LUM_MEMORY_CHECK_THRESHOLD",
                                "LUM_DEBUG_LUM_MEMORY_CHECK"};

// A machine of 1000 MiB with a share of it in use.
std::function<QPair<quint64, quint64>()> memoryInUse(double percent)
{
    // Both figures are bytes, and the pair is available memory first, then the total. For 25
    // percent, 250 MiB are used and the pair is 750 MiB and 1000 MiB.
    const quint64 total = quint64(1000) << 20;
    const quint64 used = quint64(double(total) * percent / 100.0);
    // Captured by value, because the page calls the function after this one has returned.
    return [=] { return qMakePair(total - used, total); };
}

} // namespace

class TestLoadLumFilePage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void threshold_data();
    void threshold();
    void disableFlag_data();
    void disableFlag();
    void continueStopsPausing();
    void memoryDebugLabel();
    void noMemoryTotal();
    void baselineColumn();
    void baselineConsoleTextStaysOut();
    void cancelReachesTheTreeBuild();
    void progressDeletedMidLoad();
};

void TestLoadLumFilePage::cleanup()
{
    for (const char *name : Settings)
        qunsetenv(name);
    // Dropped after the variables are gone, so that the next test does not read cached values.
    discardEnvCache();
}

void TestLoadLumFilePage::threshold_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<double>("used");
    QTest::addColumn<bool>("pauses");

    QTest::newRow("90, above") << QByteArray("90") << 90.5 << true;
    // The comparison is strict: use equal to the threshold does not pause.
    QTest::newRow("90, at") << QByteArray("90") << 90.0 << false;
    QTest::newRow("90, below") << QByteArray("90") << 80.0 << false;
    // A value with a percent sign is not read as 90 but replaced by 95. 92 tells the two apart,
    // since it would pause at 90.
    QTest::newRow("90% is 95") << QByteArray("90%") << 92.0 << false;
    QTest::newRow("90% is 95, above") << QByteArray("90%") << 96.0 << true;
    QTest::newRow("empty is 95") << QByteArray("") << 92.0 << false;
    // A null array means that the variable is not set at all; threshold() tests for that with
    // isNull().
    QTest::newRow("unset is 95") << QByteArray() << 95.5 << true;
    // Any use is above a negative threshold, so even 1 percent pauses.
    QTest::newRow("negative pauses always") << QByteArray("-5") << 1.0 << true;
}

void TestLoadLumFilePage::threshold()
{
    QFETCH(QByteArray, setting);
    QFETCH(double, used);
    QFETCH(bool, pauses);

    if (!setting.isNull())
        qputenv("LUM_MEMORY_CHECK_THRESHOLD", setting);
    discardEnvCache();
    LoadLumFilePage page(nullptr, false);
    page.setMemoryStatsSource(memoryInUse(used));
    QSignalSpy paused(&page, &LoadLumFilePage::paused);
    // Called directly, with no event loop running in between, so the timer cannot add a second
    // signal to the count.
    page.performMemoryCheck();
    QCOMPARE(paused.count(), pauses ? 1 : 0);
    if (pauses)
        QCOMPARE(paused.first().first().toString(),
                 QStringLiteral("System memory low. Would you like to continue loading the "
                                "profile?"));
}

void TestLoadLumFilePage::disableFlag_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("timer");
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("yes") << QByteArray("yes") << false;
    QTest::newRow("no") << QByteArray("no") << true;
    QTest::newRow("0") << QByteArray("0") << true;
}

void TestLoadLumFilePage::disableFlag()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, timer);
    qputenv("LUM_DISABLE_LUM_MEMORY_CHECK", setting);
    discardEnvCache();
    LoadLumFilePage page(nullptr, false);
    // When the check is disabled the page makes no timer, so the pointer is null and must not be
    // followed.
    QCOMPARE(page.memoryCheckTimer() != nullptr, timer);
    if (timer) {
        QCOMPARE(page.memoryCheckTimer()->interval(), 1000);
        QVERIFY(page.memoryCheckTimer()->isActive());
    }
    page.setMemoryStatsSource(memoryInUse(99));
    QSignalSpy paused(&page, &LoadLumFilePage::paused);
    // With the check disabled, a direct call at 99 percent use does not pause either.
    page.performMemoryCheck();
    QCOMPARE(paused.count(), timer ? 1 : 0);
}

void TestLoadLumFilePage::continueStopsPausing()
{
    LoadLumFilePage page(nullptr, false);
    page.setMemoryStatsSource(memoryInUse(99));
    QSignalSpy paused(&page, &LoadLumFilePage::paused);
    // Nothing calls the check here: the pause has to come from the 1000 ms timer, and 3000 ms
    // leaves room for a slow machine.
    QVERIFY(paused.wait(3000));
    page.requestContinue();
    // Counted after the wait, as the number of earlier pauses is not fixed. What matters is that
    // none is added.
    const int before = paused.count();
    page.performMemoryCheck();
    // Longer than the timer interval, so a pause at the next tick would be seen.
    QVERIFY(!paused.wait(1500));
    QCOMPARE(paused.count(), before);
}

void TestLoadLumFilePage::memoryDebugLabel()
{
    qputenv("LUM_DEBUG_LUM_MEMORY_CHECK", "1");
    discardEnvCache();
    LoadLumFilePage page(nullptr, false);
    page.setMemoryStatsSource(memoryInUse(25));
    // The label is still updated after the user has chosen to continue, although pausing has
    // stopped.
    page.requestContinue();
    page.performMemoryCheck();
    auto *label = page.findChild<QLabel *>(QStringLiteral("memoryDebugLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("System memory used: 250 MB / 1000 MB (25.0%)"));
}

void TestLoadLumFilePage::noMemoryTotal()
{
    qputenv("LUM_DEBUG_LUM_MEMORY_CHECK", "1");
    // With a threshold of 0 the smallest use would pause, so a count of 0 proves that both odd
    // readings count as no use.
    qputenv("LUM_MEMORY_CHECK_THRESHOLD", "0");
    discardEnvCache();
    LoadLumFilePage page(nullptr, false);
    QSignalSpy paused(&page, &LoadLumFilePage::paused);
    page.setMemoryStatsSource([] { return qMakePair(quint64(0), quint64(0)); });
    page.performMemoryCheck();
    // More available than the total (a racing read) counts as nothing used.
    page.setMemoryStatsSource([] { return qMakePair(quint64(2) << 20, quint64(1) << 20); });
    page.performMemoryCheck();
    QCOMPARE(paused.count(), 0);
    // The second reading has 2 MiB available out of 1 MiB. Subtracting these unsigned numbers
    // would wrap to a huge use; the label shows 0 instead.
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("memoryDebugLabel"))->text(),
             QStringLiteral("System memory used: 0 MB / 1 MB (0.0%)"));
}

void TestLoadLumFilePage::baselineColumn()
{
    // Declared outside the block so that both outlive the page that follows them.
    ProgressObject main(QStringLiteral("Loading"), QStringLiteral("Loading run.lum"));
    ProgressObject baseline(QStringLiteral("Loading"), QStringLiteral("Loading old.lum"));
    {
        LoadLumFilePage page(nullptr, false);
        auto *column = page.findChild<QWidget *>(QStringLiteral("baselineColumn"));
        // The page itself is not shown, so isVisible() would be false either way. isHidden() tells
        // whether the column was hidden explicitly.
        QVERIFY(column->isHidden());
        page.setLoadFileProgress(&main, nullptr);
        QVERIFY(column->isHidden());
        page.setLoadFileProgress(&main, &baseline);
        QVERIFY(!column->isHidden());
    }
    {
        // A new page, because the column of the first is already showing. Here the tree progress
        // alone has to reveal it.
        LoadLumFilePage page(nullptr, false);
        MultiSamplePSVModelProgress mainTrees;
        MultiSamplePSVModelProgress baselineTrees;
        page.setMultiSamplePSVModelProgress(&mainTrees, nullptr);
        auto *column = page.findChild<QWidget *>(QStringLiteral("baselineColumn"));
        QVERIFY(column->isHidden());
        page.setMultiSamplePSVModelProgress(&mainTrees, &baselineTrees);
        QVERIFY(!column->isHidden());
    }
}

void TestLoadLumFilePage::baselineConsoleTextStaysOut()
{
    LoadLumFilePage page(nullptr, false);
    ProgressObject main(QStringLiteral("Loading"), QStringLiteral("Loading run.lum"));
    ProgressObject baseline(QStringLiteral("Loading"), QStringLiteral("Loading old.lum"));
    page.setLoadFileProgress(&main, &baseline);
    main.receiveConsoleText(QStringLiteral("main text"));
    baseline.receiveConsoleText(QStringLiteral("baseline text"));
    auto *text = page.findChild<QTextEdit *>(QStringLiteral("consoleText"));
    // Polls with the event loop running, so the text may be added to the view with a delay.
    QTRY_VERIFY(text->toPlainText().contains(QStringLiteral("main text")));
    QVERIFY(!text->toPlainText().contains(QStringLiteral("baseline text")));
    // The baseline column's source search never follows anything.
    const auto widgets = page.findChild<QWidget *>(QStringLiteral("baselineColumn"))
                                 ->findChildren<ProgressWidget *>();
    // The index used below relies on this count and on the order in which the widgets are found.
    QCOMPARE(widgets.size(), 4);
    page.setSearchForSourcesProgress(&main);
    QVERIFY(!widgets.at(1)->progressObject());
}

void TestLoadLumFilePage::cancelReachesTheTreeBuild()
{
    LoadLumFilePage page(nullptr, false);
    MultiSamplePSVModelProgress mainTrees;
    MultiSamplePSVModelProgress baselineTrees;
    page.setMultiSamplePSVModelProgress(&mainTrees, &baselineTrees);
    QSignalSpy cancels(&page, &LoadLumFilePage::requestCancelLoadLumFile);
    QVERIFY(!page.cancelled());
    // Clicking the button covers the whole path: the page marks itself cancelled, emits one
    // request and cancels the tree builds of both columns.
    page.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QVERIFY(page.cancelled());
    QCOMPARE(cancels.count(), 1);
    QVERIFY(mainTrees.isCancelled());
    QVERIFY(baselineTrees.isCancelled());
}

void TestLoadLumFilePage::progressDeletedMidLoad()
{
    LoadLumFilePage page(nullptr, false);
    auto trees = std::make_unique<MultiSamplePSVModelProgress>();
    auto file = std::make_unique<ProgressObject>(QStringLiteral("Loading"),
                                                 QStringLiteral("Loading run.lum"));
    page.setLoadFileProgress(file.get(), nullptr);
    page.setMultiSamplePSVModelProgress(trees.get(), nullptr);
    // The page still refers to both objects when they are deleted. cancel() is called afterwards,
    // so it has to cope with neither being left.
    trees.reset();
    file.reset();
    page.cancel();
    QVERIFY(page.cancelled());
}

QTEST_MAIN(TestLoadLumFilePage)
#include "tst_loadlumfilepage.moc"
