/*
 * Checks the profiler's tool object: its fixed names and colour, its viewing flag, the text of its
 * command-line errors, and what it makes of parsed arguments. Parsing tests go through
 * createArgParserAndReadCommandLine(), and the offline test hands the resulting parser on to
 * configureOfflineSupport(). The tool and the offline support are shared by the whole process, so
 * a test puts back what it changes or compares against the state it found.
 */
#include "common/startup/app/profilertool.h"

#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/offlineoutputlog.h"
#include "debugger/logbook/offlinesupport.h"
#include "common/utils/singleton.h"
#include "profiler/session/lumargparser.h"

#include <QtTest>

#include <memory>

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own.
QStringList g_messages;

// Keeps critical messages and drops the rest, so an unrelated debug or warning line cannot upset
// the comparison.
void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtCriticalMsg)
        g_messages.append(text);
}

} // namespace

class TestProfilerTool : public QObject
{
    Q_OBJECT

private slots:
    void fixedAnswers();
    void viewingFlag();
    void commandLineError();
    void offlineRun_data();
    void offlineRun();
    void parserReadsRanksAsTheRunDialog();
};

void TestProfilerTool::fixedAnswers()
{
    const ProfilerTool *tool = ProfilerTool::instance();
    QCOMPARE(tool->getCanonicalName(), QStringLiteral("lum"));
    QCOMPARE(tool->getFriendlyName(), QStringLiteral("Tavrel LUM"));
    QCOMPARE(tool->getShortFriendlyName(), QStringLiteral("LUM"));
    QCOMPARE(tool->getLauncherFileName(), QStringLiteral("lum"));
    QCOMPARE(tool->getHelpCollectionFile(), QStringLiteral("strix-help.qhc"));
    QCOMPARE(tool->getRunHelpPage(),
             QStringLiteral("lum/get_started_lum/profile_a_program.html#profile-a-program"));
    QCOMPARE(tool->getUsageVerb(), QStringLiteral("profile"));
    // The flag selects the capitalised form, for the start of a sentence or a title.
    QCOMPARE(tool->getUsageAdjective(true), QStringLiteral("Profiling"));
    QCOMPARE(tool->getUsageAdjective(false), QStringLiteral("profiling"));
    QCOMPARE(tool->verboseArgumentDocString(),
             QStringLiteral("print extra information before and after an offline job"));
    QCOMPARE(tool->toolAccentColour(), QColor(0x13, 0xA5, 0x38));
    QCOMPARE(tool->toolAccentColour().alpha(), 255);
    QVERIFY(tool->requiresSampler());
    QVERIFY(!tool->isDebugger());
}

void TestProfilerTool::viewingFlag()
{
    ProfilerTool *tool = ProfilerTool::instance();
    QVERIFY(!tool->isViewingLum());
    tool->setViewingLum(true);
    QVERIFY(tool->isViewingLum());
    // Cleared again because later tests use the same instance.
    tool->setViewingLum(false);
    QVERIFY(!tool->isViewingLum());
}

void TestProfilerTool::commandLineError()
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    ProfilerTool::instance()->printCmdLineArgError(QStringLiteral("--view expects 1 argument"));
    // Put back before the comparison, which returns from the test on failure and would otherwise
    // leave the recorder installed and swallow the failure report.
    qInstallMessageHandler(previous);
    // One entry is expected: the error and the help hint form a single message, parted by a blank
    // line.
    QCOMPARE(g_messages,
             QStringList {"--view expects 1 argument\n\nType lum --help for more information."});
}

void TestProfilerTool::offlineRun_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("offline");

    QTest::newRow("window") << QStringList() << false;
    QTest::newRow("profile") << QStringList {"--profile", "--no-mpi", "./a.out"} << true;
    QTest::newRow("json export") << QStringList {"--export=x.json", "a.lum"} << true;
}

void TestProfilerTool::offlineRun()
{
    QFETCH(QStringList, args);
    QFETCH(bool, offline);

    // The caller owns the parser. The first argument is the program name, so the row's own
    // arguments start at the second.
    const std::unique_ptr<ArgParser> parser(
        ProfilerTool::instance()->createArgParserAndReadCommandLine(
            QStringList {QStringLiteral("strix")} + args, Platform::Other));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    // Logs added by an earlier row may still be there. With two present, before is 2 and mid(2)
    // returns just what this row added.
    const int before = support->logs().size();
    QCOMPARE(ProfilerTool::instance()->configureOfflineSupport(parser.get()), offline);
    const QList<OfflineLog *> added = support->logs().mid(before);
    if (!offline) {
        QVERIFY(added.isEmpty());
        return;
    }
    QCOMPARE(added.size(), 2);
    // The order counts too: the command-line log is added ahead of the output log. A cast to the
    // wrong type gives null and fails.
    QVERIFY(qobject_cast<CmdlineOfflineLog *>(added.at(0)));
    QVERIFY(qobject_cast<OfflineOutputLog *>(added.at(1)));
}

// The tool installs the process list's check before it parses.
void TestProfilerTool::parserReadsRanksAsTheRunDialog()
{
    const std::unique_ptr<ArgParser> parser(
        ProfilerTool::instance()->createArgParserAndReadCommandLine(
            {QStringLiteral("strix"), QStringLiteral("--select-ranks=5,6-10"),
             QStringLiteral("-n"), QStringLiteral("8")},
            Platform::Other));
    // A cast view of the same object; the unique_ptr above keeps ownership.
    const auto *profilerParser = qobject_cast<const LUMArgParser *>(parser.get());
    QVERIFY(profilerParser);
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorMessage()));
    // Eight processes have ranks 0 to 7, so 6-10 is cut to 6-7 without an error, and 5 joins it to
    // give 5-7.
    QCOMPARE(profilerParser->getSelectRanksText(), QStringLiteral("5-7"));
}

QTEST_MAIN(TestProfilerTool)
#include "tst_profilertool.moc"
