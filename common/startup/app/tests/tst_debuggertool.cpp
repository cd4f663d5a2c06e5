/*
 * Checks what the debugger tool answers when the program starts: the names that select it, its
 * fixed texts and colour, the logs it sets up for a run without a user, its command line parser
 * and its screenshot script. The profiler tool stands beside it in several tests, so that an
 * answer given by the wrong tool shows. Both tools are reached through instance(), and the offline
 * logs gather in a singleton that the data rows share, so the offline test looks only at what its
 * own call added.
 */
#include "common/startup/app/debuggertool.h"
#include "common/startup/app/profilertool.h"
#include "common/startup/argparser.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/offlineoutputlog.h"
#include "debugger/logbook/offlinesupport.h"
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/profiler/lumscreenshots.h"

#include <QtTest>

#include <memory>

class TestDebuggerTool : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void fixedAnswers();
    void accentColour();
    void offlineRun_data();
    void offlineRun();
    void parserOfTheCommandLine();
    void screenshotScripts();
};

void TestDebuggerTool::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<bool>("profiler");

    QTest::newRow("debugger") << "debugger" << true << false;
    QTest::newRow("debug") << "debug" << true << false;
    QTest::newRow("kiv") << "kiv" << true << false;
    // Names match by exact case: the capital makes this a name of neither tool.
    QTest::newRow("capital D") << "Debugger" << false << false;
    QTest::newRow("profiler") << "profiler" << false << true;
    QTest::newRow("lum") << "lum" << false << true;
    QTest::newRow("prof") << "prof" << false << true;
    // Lies between the accepted "prof" and "profiler", so matching by prefix in either direction
    // would wrongly take it.
    QTest::newRow("profile") << "profile" << false << false;
    QTest::newRow("capital P") << "Profiler" << false << false;
    QTest::newRow("lum and a space") << "lum " << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestDebuggerTool::names()
{
    QFETCH(QString, name);
    QFETCH(bool, debugger);
    QFETCH(bool, profiler);

    // Each row asks both tools, so a name claimed by the wrong one fails too.
    QCOMPARE(DebuggerTool::instance()->isNamed(name), debugger);
    QCOMPARE(ProfilerTool::instance()->isNamed(name), profiler);
}

void TestDebuggerTool::fixedAnswers()
{
    const DebuggerTool *tool = DebuggerTool::instance();
    QCOMPARE(tool->getCanonicalName(), QStringLiteral("kiv"));
    QCOMPARE(tool->getFriendlyName(), QStringLiteral("Tavrel KIV"));
    QCOMPARE(tool->getShortFriendlyName(), QStringLiteral("KIV"));
    QCOMPARE(tool->getLauncherFileName(), QStringLiteral("kiv"));
    QCOMPARE(tool->getHelpCollectionFile(), QStringLiteral("strix-help.qhc"));
    QCOMPARE(tool->getRunHelpPage(),
             QStringLiteral("kiv/get_started_kiv/running_a_program.html#run-a-program"));
    QCOMPARE(tool->getUsageVerb(), QStringLiteral("debug"));
    QCOMPARE(tool->getUsageAdjective(true), QStringLiteral("Debugging"));
    QCOMPARE(tool->getUsageAdjective(false), QStringLiteral("debugging"));
    QVERIFY(tool->isDebugger());
    QVERIFY(!tool->isOfflineOnly());
    QVERIFY(!tool->requiresSampler());
    QVERIFY(*tool == *tool);
    QVERIFY(*tool != *ProfilerTool::instance());
}

void TestDebuggerTool::accentColour()
{
    // QColor compares alpha as well, and three arguments mean fully opaque, so a translucent
    // accent would fail.
    QCOMPARE(DebuggerTool::instance()->toolAccentColour(), QColor(167, 0, 255));
}

namespace {

// A parsed command line that only says whether the run has a user.
class FixedParser : public ArgParser
{
public:
    explicit FixedParser(bool interactive)
        : ArgParser(Platform::Other)
        , m_interactive(interactive)
    {
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive;
};

} // namespace

void TestDebuggerTool::offlineRun_data()
{
    QTest::addColumn<bool>("interactive");

    QTest::newRow("window") << true;
    QTest::newRow("offline") << false;
}

void TestDebuggerTool::offlineRun()
{
    QFETCH(bool, interactive);

    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    // Logs may already be there from an earlier row. With 2 present, mid(2) below yields only
    // those this call adds.
    const int before = support->logs().size();
    const FixedParser parser(interactive);
    // The result is true exactly when the run has no user; the interactive row expects false and
    // no new log.
    QCOMPARE(DebuggerTool::instance()->configureOfflineSupport(&parser), !interactive);
    const QList<OfflineLog *> added = support->logs().mid(before);
    if (interactive) {
        QVERIFY(added.isEmpty());
        return;
    }
    // The console log first: its text is the run's log text.
    QCOMPARE(added.size(), 2);
    // The size check above returns on a mismatch, which keeps at(0) and at(1) in range. The cast
    // gives null for another class, so swapped logs fail.
    QVERIFY(qobject_cast<CmdlineOfflineLog *>(added.at(0)));
    QVERIFY(qobject_cast<OfflineOutputLog *>(added.at(1)));
    // As children of the support object the logs are deleted with it, so the test must not delete
    // them.
    QCOMPARE(added.at(0)->parent(), support);
}

void TestDebuggerTool::parserOfTheCommandLine()
{
    // A bad option still yields a parser, which carries the error for the caller to read.
    const std::unique_ptr<ArgParser> parser(
        DebuggerTool::instance()->createArgParserAndReadCommandLine(
            {QStringLiteral("strix"), QStringLiteral("--no-such-option")}, Platform::Other));
    QVERIFY(parser->hasError());
    QVERIFY(parser->errorMessage().contains(QLatin1String("--no-such-option")));
}

// Each tool makes its own script, with no parent when given none; without
// a logic it still makes one (its controller is then null).
void TestDebuggerTool::screenshotScripts()
{
    // Without a parent nothing else deletes the script, hence the unique_ptr.
    const std::unique_ptr<QObject> debugger(
        DebuggerTool::instance()->createScreenshots(nullptr, nullptr, nullptr));
    QVERIFY(qobject_cast<KIVScreenshots *>(debugger.get()));
    QCOMPARE(debugger->parent(), nullptr);
    const std::unique_ptr<QObject> profiler(
        ProfilerTool::instance()->createScreenshots(nullptr, nullptr, nullptr));
    QVERIFY(qobject_cast<LUMScreenshots *>(profiler.get()));

    // Deletes the script made below as its child when the test returns.
    QObject parent;
    QObject *owned = DebuggerTool::instance()->createScreenshots(nullptr, nullptr, &parent);
    QCOMPARE(owned->parent(), &parent);
}

QTEST_MAIN(TestDebuggerTool)
#include "tst_debuggertool.moc"
