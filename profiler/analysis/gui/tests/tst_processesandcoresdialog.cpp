#include "profiler/analysis/gui/processesandcoresdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// The processes and cores window: its rows, its advice and its help link.
class TestProcessesAndCoresDialog : public QObject
{
    Q_OBJECT

private slots:
    void nodes_data();
    void nodes();
    void coresRow_data();
    void coresRow();
    void advice_data();
    void advice();
    void spinBoxRange();
    void help();
    void targetIsEscaped();
};

namespace {

QString text(const QWidget &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

void TestProcessesAndCoresDialog::nodes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << 0 << "?" << "Node count unavailable in pre-LUM 4.3 data files";
    QTest::newRow("negative") << -3 << "?" << "Node count unavailable in pre-LUM 4.3 data files";
    QTest::newRow("one") << 1 << "1" << "node";
    QTest::newRow("four") << 4 << "4" << "nodes";
}

void TestProcessesAndCoresDialog::nodes()
{
    QFETCH(int, count);
    QFETCH(QString, value);
    QFETCH(QString, label);
    ProcessesAndCoresDialog dialog;
    dialog.setNumNodes(count);
    QCOMPARE(text(dialog, "mTextNodesValue"), value);
    QCOMPARE(text(dialog, "mTextNodesLabel"), label);
}

void TestProcessesAndCoresDialog::coresRow_data()
{
    QTest::addColumn<qint64>("processes");
    QTest::addColumn<int>("perProcess");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("coresWord");
    QTest::addColumn<QString>("perProcessWords");
    QTest::newRow("one") << qint64(1) << 1 << "1" << "core" << " core per process)";
    QTest::newRow("eight at two") << qint64(8) << 2 << "16" << "cores" << " cores per process)";
    QTest::newRow("no processes") << qint64(0) << 3 << "0" << "cores" << " cores per process)";
}

void TestProcessesAndCoresDialog::coresRow()
{
    QFETCH(qint64, processes);
    QFETCH(int, perProcess);
    QFETCH(QString, total);
    QFETCH(QString, coresWord);
    QFETCH(QString, perProcessWords);
    ProcessesAndCoresDialog dialog;
    dialog.setNumProcesses(processes);
    dialog.setCoresPerProcess(perProcess);
    QCOMPARE(text(dialog, "mTextCoresValue"), total);
    QCOMPARE(text(dialog, "mTextCoresLabel"), coresWord);
    QCOMPARE(text(dialog, "mTextCoresPerProcessLabel"), perProcessWords);
    QCOMPARE(text(dialog, "label_10"), QStringLiteral(" (showing data for "));
    QVERIFY(text(dialog, "mTextProcessesLabel").startsWith(QLatin1String("process")));
    QCOMPARE(text(dialog, "mTextProcessesLabel").endsWith(QLatin1String("es")), processes != 1);
}

void TestProcessesAndCoresDialog::advice_data()
{
    QTest::addColumn<double>("average");
    QTest::addColumn<int>("guess");
    QTest::addColumn<int>("logical");
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");
    const QString hint = QStringLiteral(
        "You can show data for more or fewer cores per process by changing the value above. ");
    QTest::newRow("hyperthreaded")
        << 4.0 << 4 << 16 << 8 << 16
        << QStringLiteral("<p>Each node has at most <b>8</b> physical cores, increased to "
                          "<b>16</b> logical cores by hyperthreading.<p>Data was recorded for "
                          "<b>4</b> cores per process. ")
            + hint;
    QTest::newRow("one core") << 1.0 << 1 << 4 << 4 << 1
                              << QStringLiteral("<p>Each node has at most <b>4</b> physical "
                                                "cores.<p>Data was recorded for <b>1</b> core "
                                                "per process. ");
    QTest::newRow("fractional")
        << 2.5 << 2 << 0 << 8 << 1
        << QStringLiteral("<p>Data was recorded for <b>~2.500</b> cores per process, but it "
                          "appears the application was configured to use <b>2</b> cores "
                          "simultaneously. ");
    QTest::newRow("guess of one")
        << 3.0 << 1 << 0 << 2 << 1
        << QStringLiteral("<p>Data was recorded for <b>3</b> cores per process, but it appears "
                          "the application was configured to use <b>1</b> core. ");
    QTest::newRow("no physical count")
        << 1.0 << 1 << 1 << 0 << 1
        << QStringLiteral("<p>Each node has at most <b>1</b> logical core. This system does not "
                          "report the number of physical cores available.<p>Data was recorded "
                          "for <b>1</b> core per process. ");
}

void TestProcessesAndCoresDialog::advice()
{
    QFETCH(double, average);
    QFETCH(int, guess);
    QFETCH(int, logical);
    QFETCH(int, physical);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    ProcessesAndCoresDialog dialog;
    dialog.setMaxCoresPerProcess(maximum);
    dialog.setAverageCoresPerProcess(average);
    dialog.setGuessedCoresPerProcess(guess);
    dialog.setMaxCoresPerNode(logical, physical);
    QCOMPARE(text(dialog, "mTextGuess"), expected);
}

void TestProcessesAndCoresDialog::spinBoxRange()
{
    ProcessesAndCoresDialog dialog;
    dialog.setNumProcesses(2);
    dialog.setMaxCoresPerProcess(4);
    dialog.setCoresPerProcess(12);
    QCOMPARE(dialog.getCoresPerProcess(), 12);
    QCOMPARE(text(dialog, "mTextCoresValue"), QStringLiteral("24"));
    dialog.setMaxCoresPerProcess(3);
    QCOMPARE(dialog.getCoresPerProcess(), 3);
    QCOMPARE(text(dialog, "mTextCoresValue"), QStringLiteral("6"));
}

void TestProcessesAndCoresDialog::help()
{
    ProcessesAndCoresDialog dialog;
    QSignalSpy asked(&dialog, &ProcessesAndCoresDialog::launchAssistant);
    dialog.findChild<QPushButton *>(QStringLiteral("helpButton"))->click();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(),
             QStringLiteral("lum/processes_and_cores_view/index.html#processes-and-cores-window"));
    QVERIFY(!dialog.result());
}

void TestProcessesAndCoresDialog::targetIsEscaped()
{
    ProcessesAndCoresDialog dialog;
    dialog.setTarget(QStringLiteral("/home/u/a<b>&c"));
    QCOMPARE(text(dialog, "mTextHeaderAndTarget"),
             QStringLiteral("Performance data for <tt>a&lt;b&gt;&amp;c</tt> is being shown for:"));
    dialog.setTarget(QStringLiteral("plain"));
    QCOMPARE(text(dialog, "mTextHeaderAndTarget"),
             QStringLiteral("Performance data for <tt>plain</tt> is being shown for:"));
}

QTEST_MAIN(TestProcessesAndCoresDialog)
#include "tst_processesandcoresdialog.moc"
