#include "debugger/session/tests/sessionfixture.h"

#include "debugger/session/commandnames.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/tests/cpcvalues.h"
#include "debugger/variables/kivcpcwidget.h"

#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList rowTexts(const QList<CPCVariableData> &rows)
{
    QStringList texts;
    for (const CPCVariableData &row : rows)
        texts << row.value + QLatin1Char(':') + row.processSet.toString();
    return texts;
}

QPushButton *button(KIVCPCWidget *widget, const char *name)
{
    return widget->findChild<QPushButton *>(QLatin1String(name));
}

// A session of four processes, all in the current group.
struct Job
{
    Job()
        : all(QStringLiteral("All"), Qt::gray)
    {
        all.addProcesses(ranks("0-3"));
        all.setCurrentProcessByIndex(0);
    }
    SessionFixture fixture {4};
    VProcessGroup all;
};

} // namespace

class tst_CPCActor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void windowFollowsTheMode();
    void progressInPercent_data();
    void progressInPercent();
    void showAndHide();
    void interactionTurnsTheInputsOff();
    void comparesAcrossTheGroup();
    void blankExpressionComparesNothing();
    void comparesAcrossTheThreads();
    void ranksFromTheValues_data();
    void ranksFromTheValues();
};

void tst_CPCActor::cleanup()
{
    VProcessGroup::destroy();
}

void tst_CPCActor::windowFollowsTheMode()
{
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QCOMPARE(actor.objectName(), QString("cpc"));
    KIVCPCWidget *window = actor.getViewer();
    QCOMPARE(window, actor.viewer());
    QCOMPARE(window->parent(), &parent);
    QCOMPARE(window->objectName(), QString("KIVCPCWidget"));
    QCOMPARE(actor.getMode(), 0);
    QCOMPARE(window->windowTitle(), QString("Cross-Process Comparison View"));
    actor.compareAcrossThreads();
    QCOMPARE(actor.getMode(), 1);
    QCOMPARE(window->getMode(), 1);
    QCOMPARE(window->windowTitle(), QString("Cross-Thread Comparison View"));
    actor.compareAcrossProcs();
    QCOMPARE(actor.getMode(), 0);
    QCOMPARE(window->windowTitle(), QString("Cross-Process Comparison View"));
}

void tst_CPCActor::progressInPercent_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("shown");
    QTest::newRow("half") << 0.5 << 50;
    QTest::newRow("far over") << 100.0 << 100;
    QTest::newRow("negative") << -1.0 << 0;
    QTest::newRow("not a number") << qQNaN() << 0;
}

void tst_CPCActor::progressInPercent()
{
    QFETCH(double, fraction);
    KIVCPCWidget window;
    window.setProgress(fraction);
    QTEST(window.findChild<QProgressBar *>("pBar")->value(), "shown");
}

void tst_CPCActor::showAndHide()
{
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QVERIFY(!actor.isVisible());
    actor.show();
    QVERIFY(actor.isVisible());
    QVERIFY(actor.viewer()->isVisible());
    actor.hide();
    QVERIFY(!actor.isVisible());
}

void tst_CPCActor::interactionTurnsTheInputsOff()
{
    KIVCPCWidget window;
    QPushButton *compare = button(&window, "compareButton");
    QComboBox *expression = window.findChild<QComboBox *>("expression");
    window.disableInteraction();
    QVERIFY(!compare->isEnabled());
    QVERIFY(!expression->isEnabled());
    // The end of a comparison leaves a disabled window disabled.
    window.setBusy(false);
    window.comparisonDone();
    QVERIFY(!compare->isEnabled());
    window.enableInteraction();
    QVERIFY(compare->isEnabled());
    QVERIFY(expression->isEnabled());
    QVERIFY(!button(&window, "cancelButton")->isEnabled());
}

void tst_CPCActor::comparesAcrossTheGroup()
{
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, valuesPerRank({"5", "5", "7", "7"}));
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QSignalSpy done(&actor, &CPCActor::comparisonDone);
    actor.setExpressionText(QStringLiteral(" x "));
    actor.startComparison();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(actor.getExpression(), QString("x"));
    QCOMPARE(rowTexts(actor.getVariableDataList()), (QStringList {"5:0-1", "7:2-3"}));
    const QList<ScriptedBackend::Sent> sent
        = job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().nodes, ranks("0-3"));
    QCOMPARE(sent.first().parameters.value("expression"), QVariant("x"));
    QCOMPARE(sent.first().parameters.value("statistics"), QVariant("yes"));
    QCOMPARE(sent.first().parameters.value("ranks"), QVariant("yes"));
    QVERIFY(!sent.first().parameters.contains("sigfigs"));
    QVERIFY(button(actor.viewer(), "compareButton")->isEnabled());
    QVERIFY(!button(actor.viewer(), "cancelButton")->isEnabled());
    // The expression box keeps one history entry per expression.
    auto *box = actor.viewer()->findChild<QComboBox *>("expression");
    actor.startComparison();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->itemText(0), QString("x"));

    QSignalSpy groups(&actor, &CPCActor::addGroups);
    actor.createCPCGroups();
    QCOMPARE(groups.count(), 1);
    QCOMPARE(rowTexts(groups.at(0).at(0).value<QList<CPCVariableData>>()),
             (QStringList {"x=5:0-1", "x=7:2-3"}));
    // Switching the mode drops the result.
    actor.compareAcrossThreads();
    QVERIFY(actor.getVariableDataList().isEmpty());
}

void tst_CPCActor::blankExpressionComparesNothing()
{
    Job job;
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    actor.setExpressionText(QStringLiteral("   "));
    actor.startComparison();
    QCoreApplication::processEvents();
    QVERIFY(job.fixture.backend.sentNamed(CMD_EVALUATE_EXPRESSION).isEmpty());
    QCOMPARE(actor.viewer()->findChild<QComboBox *>("expression")->count(), 0);
}

void tst_CPCActor::comparesAcrossTheThreads()
{
    Job job;
    ScriptedBackend &backend = job.fixture.backend;
    backend.setThreadCount(4);
    VProcess *process = VProcess::getVProcessByRank(0);
    process->getThreads();
    QTRY_COMPARE(process->getNumThreads(), 4);
    process->setThread(ThreadIndex(2));
    // Each answer comes from the thread chosen last on the rank.
    QStringList chosen;
    backend.setAnswer(CMD_EVALUATE_EXPRESSION,
                      [&backend, &chosen](const ScriptedBackend::Sent &sent) {
                          const int thread = backend.selectedThread(0);
                          chosen << QString::number(thread);
                          VariablesResponse answer;
                          answer.addVariable(QStringLiteral("t"), nullptr, thread < 3 ? "5" : "7",
                                             QStringLiteral("int"), QString(), LanguageC);
                          answer.setCommandUid(sent.uid);
                          answer.setNodeIds(sent.nodes);
                          return QStringList {answer.toString()};
                      });
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QSignalSpy done(&actor, &CPCActor::comparisonDone);
    actor.compareAcrossThreads();
    actor.setExpressionText(QStringLiteral("t"));
    actor.startComparison();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(chosen, (QStringList {"1", "2", "3", "4"}));
    QCOMPARE(rowTexts(actor.getVariableDataList()), (QStringList {"5:1-2", "7:3-4"}));
    for (const ScriptedBackend::Sent &sent : backend.sentNamed(CMD_EVALUATE_EXPRESSION)) {
        QCOMPARE(sent.nodes, ranks("0"));
        QCOMPARE(sent.parameters.value("statistics"), QVariant("yes"));
        QVERIFY(!sent.parameters.contains("ranks"));
    }
    // The thread that was current before is current again.
    QCOMPARE(process->getCurrentThread(), ThreadIndex(2));
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
}

void tst_CPCActor::ranksFromTheValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<QString>("message");
    QTest::newRow("relabel") << QStringList {"3", "1", "0", "2"} << "0>3 1>1 2>0 3>2"
                             << "";
    QTest::newRow("already so") << QStringList {"0", "1", "2", "3"} << ""
                                << " is already using the values below to label each process.";
    QTest::newRow("shared value") << QStringList {"5", "5", "1", "2"} << ""
                                  << "The values are not unique to each process.";
    QTest::newRow("negative") << QStringList {"-1", "0", "1", "2"} << ""
                              << "At least one of the values below isn't a positive integer.";
    QTest::newRow("not a number") << QStringList {"abc", "0", "1", "2"} << ""
                                  << "At least one of the values below isn't a positive integer.";
}

void tst_CPCActor::ranksFromTheValues()
{
    QFETCH(QStringList, values);
    QFETCH(QString, message);
    Job job;
    job.fixture.backend.setAnswer(CMD_EVALUATE_EXPRESSION, valuesPerRank(values));
    QWidget parent;
    CPCActor actor(&parent, "cpc");
    QSignalSpy done(&actor, &CPCActor::comparisonDone);
    actor.setExpressionText(QStringLiteral("id"));
    actor.startComparison();
    QTRY_COMPARE(done.count(), 1);
    QString reason;
    const QMap<int, int> mapping = actor.generatePossibleRankMapping(&reason);
    QStringList pairs;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        pairs << QStringLiteral("%1>%2").arg(it.key()).arg(it.value());
    QTEST(pairs.join(' '), "mapping");
    QVERIFY2(message.isEmpty() ? reason.isNull() : reason.endsWith(message), qPrintable(reason));
}

QTEST_MAIN(tst_CPCActor)
#include "tst_cpcactor.moc"
