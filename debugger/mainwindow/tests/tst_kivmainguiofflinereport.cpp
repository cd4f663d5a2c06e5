// An offline run end to end, as far as its report: the debugger window of a
// session of four ranks on the scripted back end, without a user, its
// logbook view registered with the offline support. Stops from the back end,
// program output in parts on both channels, two tracepoint messages of one
// hit, a snapshot answered by "snapshot" stops and the end of the job reach
// the view, which rewrites the report named on the command line when the
// snapshot ends and when the session ends. The test reads the report back.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/logbookmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/logoutput.h"
#include "debugger/logbook/logstop.h"
#include "debugger/logbook/logtracepoints.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"
#include "debugger/responses/outputresponse.h"
#include "groupsession.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

class ReportGui : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    void setRunning(bool on) { mSessionStarted = on; }
    // The session stays for the test; the call is what counts.
    void killSession(bool returnToWelcomePage) override { kills << returnToWelcomePage; }
    QList<bool> kills;
};

using ScriptedStop = ScriptedBackend::ScriptedStop;

ScriptedStop stopIn(int state, const QString &signal = QString(), const QList<int> &ids = {},
                    int thread = -1)
{
    ScriptedStop stop;
    stop.state = state;
    stop.signal = signal;
    stop.breakpoints = ids;
    stop.stopThread = thread;
    return stop;
}

// What the session's output and tracepoint handling hand the logbook.
void output(const QString &rankText, const QString &channel, const QString &text)
{
    LogRawOutput(ranks(rankText), QStringLiteral("program"), channel, text.toUtf8(), text).log();
}

void tracepointHit(const QString &nodes)
{
    LogTracepoints(QStringLiteral("<response name=\"tracepoints\"><tracepoint nodes=\"%1\" id=\"1\" "
                                  "seq=\"1\"/></response>")
                       .arg(nodes))
        .log();
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestKIVMainGUIOfflineReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theReportHoldsTheRun_data();
    void theReportHoldsTheRun();

private:
    void stop(const CompactSet<int> &stopped, const ScriptedStop &stop);

    QTemporaryDir mDir;
    configstoretest::TestArgParser mParser;
    std::unique_ptr<configstoretest::CommandLine> mCommandLine;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<GroupSession> mSession;
    std::unique_ptr<ReportGui> mGui;
};

void TestKIVMainGUIOfflineReport::initTestCase()
{
    QVERIFY(mDir.isValid());
    qputenv("STRIX_CONFIG_DIR", mDir.path().toLocal8Bit());
}

void TestKIVMainGUIOfflineReport::init()
{
    mCommandLine = std::make_unique<configstoretest::CommandLine>();
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system.config")),
                                          mDir.filePath(QStringLiteral("user.config")));
    mSession = std::make_unique<GroupSession>();
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->killOnProgress = false;
    support->playOnProgress = true;
    support->snapshotInProgress = false;
}

void TestKIVMainGUIOfflineReport::cleanup()
{
    if (mSession)
        VProcess::setVProcessListener(&mSession->listener);
    mGui.reset();
    mSession.reset();
    mConfig.reset();
    mCommandLine.reset();
    Singleton<OfflineSupport>::instance()->snapshotInProgress = false;
    MainWindow::destroyWindow();
}

void TestKIVMainGUIOfflineReport::stop(const CompactSet<int> &stopped, const ScriptedStop &stop)
{
    mSession->fixture->backend.injectNow(ScriptedBackend::stopText(-1, stopped, stop));
}

void TestKIVMainGUIOfflineReport::theReportHoldsTheRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("html") << "report.html";
    QTest::newRow("text") << "report.txt";
}

void TestKIVMainGUIOfflineReport::theReportHoldsTheRun()
{
    QFETCH(QString, name);
    const QString report = mDir.filePath(name);
    QFile::remove(report);
    const bool html = name.endsWith(QLatin1String(".html"));
    // As the command line leaves them.
    mConfig->setOffline(true);
    mConfig->setOfflineOutputFile(report);
    mParser.setInteractive(false);
    mCommandLine->parser.setInteractive(false);
    mGui = std::make_unique<ReportGui>(*MainWindow::getWindow(), &mParser);
    mGui->init();
    VProcess::setVProcessListener(mGui.get());
    mGui->setRunning(true);
    LogbookView *view = mGui->getLogbookView();
    QVERIFY(view);
    QVERIFY(Singleton<OfflineSupport>::instance()->logs().contains(view));

    LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"), ranks("0-3")).log();
    stop(ranks("0-1"), stopIn(2, {}, {77}, 1));
    stop(ranks("2-3"), stopIn(2, {}, {77}, 2));
    output("0", OutputResponse::Output, QStringLiteral("hel"));
    output("0", OutputResponse::Output, QStringLiteral("lo world\nbye\n"));
    output("1", OutputResponse::Error, QStringLiteral("oops\n"));
    tracepointHit(QStringLiteral("0-1"));
    tracepointHit(QStringLiteral("2-3"));

    // Both stops of one key share an entry; the output in parts one row.
    QTreeWidget *tree = view->getLogbookWidget()->tree();
    QList<QTreeWidgetItem *> stops = tree->findItems(QStringLiteral("Process stopped"),
                                                     Qt::MatchStartsWith, 3);
    QCOMPARE(stops.size(), 1);
    QCOMPARE(stops.first()->text(1), QStringLiteral("0-3"));
    const QList<QTreeWidgetItem *> outputs = tree->findItems(QStringLiteral("Output"),
                                                             Qt::MatchExactly, 3);
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(outputs.first()->childCount(), 3);
    QCOMPARE(outputs.first()->child(0)->text(3), QStringLiteral("hello world"));
    const QList<QTreeWidgetItem *> hits = tree->findItems(QStringLiteral("Tracepoints"),
                                                          Qt::MatchExactly, 3);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first()->childCount(), 1);
    QCOMPARE(hits.first()->child(0)->text(1), QStringLiteral("0-3"));
    QVERIFY(!QFileInfo::exists(report));

    // A snapshot: the processes pause and say so; the play after it ends it
    // and rewrites the report.
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->snapshotInProgress = true;
    stop(ranks("0-3"), stopIn(3, QStringLiteral("SIGINT")));
    QVERIFY(support->snapshotInProgress);
    LogMessage::create(LogMessage::ProgressPlay, QStringLiteral("Play"), ranks("0-3")).log();
    QVERIFY(!support->snapshotInProgress);
    // The HTML report shows each part of output as it came.
    const QString hello = html ? QStringLiteral("lo world") : QStringLiteral("hello world");
    QVERIFY(readFile(report).contains(hello));

    // The job ends; the session's end writes the report once more.
    stop(ranks("0-3"), stopIn(1));
    support->sessionToBeKilled();
    const QString text = readFile(report);
    QVERIFY(text.contains(QStringLiteral("Process stopped")));
    QVERIFY(text.contains(hello));
    QVERIFY(text.contains(QStringLiteral("oops")));
    QVERIFY(text.contains(QStringLiteral("Process paused")));
    if (!html) {
        QVERIFY(!text.contains(QStringLiteral("<html")));
        QVERIFY(text.contains(QStringLiteral("(0-3)")));
        return;
    }
    QDomDocument document;
    QVERIFY(document.setContent(text.toUtf8()));
    // The report carries the logbook, which opens as it was seen.
    LogbookView pane(CompareLeft, nullptr, nullptr);
    QVERIFY(pane.openHtml(report));
    QCOMPARE(pane.getLogbookModel()->events().size(), view->getLogbookModel()->events().size());
    const QList<QTreeWidgetItem *> reopened = pane.getLogbookWidget()->tree()->findItems(
        QStringLiteral("Process stopped"), Qt::MatchStartsWith, 3);
    QCOMPARE(reopened.size(), 1);
    QCOMPARE(reopened.first()->text(1), QStringLiteral("0-3"));
}

QTEST_MAIN(TestKIVMainGUIOfflineReport)
#include "tst_kivmainguiofflinereport.moc"
