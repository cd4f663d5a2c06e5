/*
 * Drives LUMMainGUI through the work of a run without a user, inside the test process, and checks
 * what is left behind: files, text on standard error, reported exceptions and the exit status. A
 * test usually builds a CommandLine, makes the LUMMainGUI on the main window with it, calls
 * init(), and then calls one export method or performOfflineProcessing with a generated profile.
 * Much of the state is process-wide: the current tool, the command line, the exit status, the main
 * window and environment variables. For that reason init() sets up a tool and a configuration
 * before each test, and cleanup() takes the logic, the window and the configuration down in that
 * order.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/progressobject.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/cmdlineofflinelog.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/tests/failingwrites.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"
#include "profiler/mainwindow/loadlumfilepage.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/copytree.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"
#include "testing/profilegenerator.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Adds nothing to ZorvaneTool. The fixture holds one as a member, and init() installs it both as
// the profiler tool and as the current tool.
class ProfilerStandIn : public ZorvaneTool
{
};

// The process-wide command line while it lives.
class CommandLine : public LUMArgParser
{
public:
    // The arguments are given without a program name; "strix" is put in front of them, in the
    // place where a real command line has it.
    CommandLine(const QStringList &arguments, bool interactive)
        : LUMArgParser(QStringList {QStringLiteral("strix")} + arguments, Platform::Other)
        , mInteractive(interactive)
    {
        // Called from the constructor body and not from the base class, so mInteractive is already
        // set and a virtual call to isInteractive() made while parsing reaches the override below.
        parseAll();
        // Only one command line is current at a time: a second CommandLine built while this one
        // lives takes its place, and whichever is destroyed first sets the pointer to null.
        ArgParser::commandLine = this;
        // The exit status belongs to the whole process. Starting from 0 means that a 1 seen later
        // was set during this command line's life and not by an earlier test.
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
    // A test that wants the exit status must read it before its CommandLine goes out of scope,
    // because the destructor sets it back to 0.
    ~CommandLine() override
    {
        ArgParser::commandLine = nullptr;
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
    // Answers from the constructor's flag, so a test chooses between a run with a user and one
    // without, whatever the process is attached to.
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

// What the work writes to standard error, descriptor 2 sent to a file
// meanwhile.
template<typename Work>
QByteArray standardErrorOf(Work work)
{
    // Removed from disk when this function returns, which is after its bytes have been read into
    // the result.
    QTemporaryFile capture;
    // Without a capture file the work is not run at all, and the caller gets an empty result.
    // Checks on the work's effects then fail together with those on its output.
    if (!capture.open())
        return QByteArray();
    // Text still buffered in stderr belongs to what ran before. It has to leave through the old
    // descriptor, or it would turn up in the capture.
    std::fflush(stderr);
    // The duplicate keeps the original standard error reachable while descriptor 2 points at the
    // file. It is needed to put descriptor 2 back, and is closed afterwards so that repeated calls
    // do not use up descriptors.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    work();
    // Flushed before descriptor 2 is put back: buffered output of the work would otherwise go to
    // the original standard error and be absent from the result.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Opened anew by name so that reading starts at the first byte. The capture's own handle
    // shares its file offset with descriptor 2, and that offset stands after the last byte
    // written.
    QFile read(capture.fileName());
    read.open(QIODevice::ReadOnly);
    return read.readAll();
}

// Gives the whole file as UTF-8 text. A file that cannot be opened and an empty file both compare
// equal to an empty string, so a test that must tell them apart also asks QFile::exists.
QString contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Creates the file or replaces what it held. QVERIFY returns from the function it stands in, so a
// failed open marks the test as failed but leaves this helper only, not the test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A matrix of two pairs: 15 from rank 0 to rank 1, and 5 from rank 1 to rank 0. With ten buckets
// up to 99, each bucket is ten wide: 5 falls in bucket 1 (0 to 9) and 15 in bucket 2 (10 to 19),
// the numbers the export tests expect.
MpiCommMatrixData commMatrix(const QString &internalName, const QString &displayName)
{
    // Lives until the function returns, so the setting is in force while the returned matrix is
    // constructed.
    const EnvSetting buckets("STRIX_MPI_MATRIX_NUM_BUCKETS", "10");
    return MpiCommMatrixData(internalName, displayName, 99, std::nullopt,
                             {{0, 1, 15}, {1, 0, 5}});
}

// The profile most tests run on. Tests depend on its values: 4 is the sample count expected in the
// JSON, 2 ranks give the "2p" in report names, and the target gives their "solver" part. It
// carries no matrices until a test sets them.
std::unique_ptr<ProfilerData> generatedProfile()
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.ranks = 2;
    options.target = QStringLiteral("/work/solver.x");
    return ProfileGenerator::readBack(*ProfileGenerator::profile(options));
}

// Puts a directory where the pair file goes once the export has opened it:
// only its last step, the rename over the target, then fails. The export
// warns of a communicator outside the world (a box, a child of the window)
// between opening the pair file and the bounds file.
class DirectoryInTheWay : public QObject
{
public:
    DirectoryInTheWay(QObject *window, const QString &path)
        : mPath(path)
    {
        // Qt sends ChildAdded to the parent object, so the filter sits on the window and sees a
        // message box at the moment it becomes the window's child, in the middle of the export.
        window->installEventFilter(this);
    }
    // Lets the test confirm that the directory was really made. If no child had been added to the
    // window, the export would have met no obstacle.
    bool isPlaced() const { return mPlaced; }

protected:
    // Runs synchronously inside the export, on the same thread, so the directory is there before
    // the export takes its next step.
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A file already at the path must go first, since mkdir fails on an existing name. The
        // flag is set only when the whole sequence worked: a failed attempt is tried again at the
        // next child, and after a success later children change nothing.
        if (event->type() == QEvent::ChildAdded && !mPlaced)
            mPlaced = (!QFileInfo::exists(mPath) || QFile::remove(mPath)) && QDir().mkdir(mPath);
        // False lets the event go on to the window, which handles it as if no filter were there.
        return false;
    }

private:
    QString mPath;
    bool mPlaced = false;
};

// Texts of the warning boxes that are children of the main window at the time of the call, at any
// depth. Boxes with another icon are left out, and the order is that of the object tree, so
// callers sort before comparing.
QStringList warningTexts()
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == QMessageBox::Warning)
            texts << box->text();
    }
    return texts;
}

} // namespace

// The exports and reports of a run without a user: the matrix files, the
// report names and their order, the functions table, and a failed step's
// status.
class TestLUMMainGUIOffline : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name: initTestCase and cleanupTestCase run once around all
    // tests, init and cleanup around each test and each data row, and a slot ending in _data fills
    // the table for the test of the same name. Tests run in the order in which they are declared
    // here.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void matrixExportWritesBothFormats();
    void failedMatrixExportKeepsTheEarlierFile_data();
    void failedMatrixExportKeepsTheEarlierFile();
    void aPairFileCutShortKeepsTheEarlierBounds_data();
    void aPairFileCutShortKeepsTheEarlierBounds();
    void aPairFileNotPutInPlaceKeepsTheEarlierBounds_data();
    void aPairFileNotPutInPlaceKeepsTheEarlierBounds();
    void matrixWarningsFollowTheProfile_data();
    void matrixWarningsFollowTheProfile();
    void reportStem_data();
    void reportStem();
    void reportStemOfADirectory();
    void reportsInNameOrderThenTheSummary();
    void summaryAloneWritesNoFile();
    void functionsExport_data();
    void functionsExport();
    void stepsAfterAFailedOneStillRun();
    void failedDefinitionIsReportedOffline();
    void refusedPartialLeavesTheReports_data();
    void refusedPartialLeavesTheReports();
    void definitionErrorOfTheExportsIsToldOffline_data();
    void definitionErrorOfTheExportsIsToldOffline();
    void boxRaisedAsTheWindowGoesIsPrinted();
    void functionsAndJsonInOneRun();
    void jsonGoesThroughTheExploreDisplay();
    void heldRunKeepsItsModeThroughTheJson();

private:
    // The globals and the environment setting last from initTestCase to cleanupTestCase, while the
    // configuration and the logic are made anew for each test. Unique pointers let cleanup()
    // choose the order in which they go, rather than leaving it to member destruction.
    std::unique_ptr<ZorvaneGlobalsFixture> mGlobals;
    std::unique_ptr<EnvSetting> mPartialReports;
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMMainGUI> mLogic;
    ProfilerStandIn mTool;
    ZorvaneTool *mPreviousTool = nullptr;
};

// QVERIFY failing here makes QtTest skip the tests, so none of them runs with an invalid
// installation or without its yardsticks.
void TestLUMMainGUIOffline::initTestCase()
{
    Portal::setLocalPortal(new InProcessPortal);
    mGlobals = std::make_unique<ZorvaneGlobalsFixture>();
    QVERIFY(mGlobals->isValid());
    // A member and not a local, so that the setting lasts beyond this function. Tests about
    // partial reports put their own EnvSetting for the same variable on top of it.
    mPartialReports = std::make_unique<EnvSetting>("STRIX_PARTIAL_REPORT_SOURCE", QByteArray());
    // The copy goes into the fixture's own installation directory, under "yardsticks", and the
    // source directory is fixed at build time by the macro.
    QVERIFY(copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                     QDir(mGlobals->installPath()).filePath(QStringLiteral("yardsticks"))));
}

void TestLUMMainGUIOffline::init()
{
    // Remembered before the tool is replaced, so that cleanup() can hand back exactly what was
    // current.
    mPreviousTool = ZorvaneTool::currentTool();
    MainGUI::setProfilerToolInstance(&mTool);
    ZorvaneTool::setCurrentTool(&mTool);
    mConfigDir = std::make_unique<QTemporaryDir>();
    // Both configuration directories lie inside a temporary directory made for this test, so
    // settings written by one test cannot reach the next one or the user's own.
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
}

// QtTest calls this after a failed test as well, where QVERIFY or QCOMPARE returned early, so
// tests need not tear down on their own failure paths.
void TestLUMMainGUIOffline::cleanup()
{
    // The logic was built on a reference to the main window, so it goes first. The configuration
    // goes only after both, and its directory after the configuration that was opened in it.
    mLogic.reset();
    MainWindow::destroyWindow();
    mConfig.reset();
    mConfigDir.reset();
    ZorvaneTool::setCurrentTool(mPreviousTool);
    MainGUI::setProfilerToolInstance(nullptr);
}

void TestLUMMainGUIOffline::cleanupTestCase()
{
    mPartialReports.reset();
    mGlobals.reset();
}

// Checks both formats against the same two-pair matrix, then the case of a profile without
// matrices. The bounds file takes its name from the pair file: "comm.csv" gets "comm.bounds.csv"
// beside it.
void TestLUMMainGUIOffline::matrixExportWritesBothFormats()
{
    const CommandLine parser({}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    profile->setMpiCommMatrixData({commMatrix(QStringLiteral("mpi_comm_calls"),
                                              QStringLiteral("Calls"))},
                                  0, false);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("comm.csv"));
    mLogic->offlineModeExportMpiCommMatrixData(profile.get(), MpiCommMatrixDataExportCsv, csv);
    // The third column holds bucket numbers and not the values themselves: 15 shows as 2 and 5 as
    // 1. The bounds file beside it gives the range of each bucket, such as 0 to 9 for bucket 1.
    QCOMPARE(contents(csv), QStringLiteral("Rank (src),Rank (dest),Calls\n0,1,2\n1,0,1\n"));
    QVERIFY(contents(dir.filePath(QStringLiteral("comm.bounds.csv")))
                    .startsWith(QStringLiteral("Bucket,Calls (lower bound),Calls (upper bound)\n"
                                               "1,0,9\n")));
    const QString text = dir.filePath(QStringLiteral("comm.txt"));
    mLogic->offlineModeExportMpiCommMatrixData(profile.get(), MpiCommMatrixDataExportText, text);
    // The text format puts the range in the row itself: source 1, destination 0, bucket 1, range 0
    // to 9.
    QVERIFY(contents(text).contains(QStringLiteral("1           0            1         0 - 9")));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);

    // Without matrices the file says so and the bounds file is empty.
    const std::unique_ptr<ProfilerData> bare = generatedProfile();
    const QString none = dir.filePath(QStringLiteral("none.csv"));
    mLogic->offlineModeExportMpiCommMatrixData(bare.get(), MpiCommMatrixDataExportCsv, none);
    QCOMPARE(contents(none), QStringLiteral("No data to export."));
    // Asked separately because contents() gives an empty string for an absent file too; the
    // comparison below could not tell the two apart.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("none.bounds.csv"))));
    QCOMPARE(contents(dir.filePath(QStringLiteral("none.bounds.csv"))), QString());
}

void TestLUMMainGUIOffline::failedMatrixExportKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("interactive");
    QTest::newRow("bounds unwritable, no user") << QStringLiteral("bounds") << false;
    QTest::newRow("pairs unwritable, no user") << QStringLiteral("pairs") << false;
    QTest::newRow("name too long, no user") << QStringLiteral("long") << false;
    QTest::newRow("bounds unwritable, with user") << QStringLiteral("bounds") << true;
}

// Makes one of the two output files impossible to write and checks that the earlier pair file
// still holds its bytes. The same failure sets the status to 1 only in a run without a user.
void TestLUMMainGUIOffline::failedMatrixExportKeepsTheEarlierFile()
{
    QFETCH(QString, blocked);
    QFETCH(bool, interactive);
    const CommandLine parser({}, interactive);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    profile->setMpiCommMatrixData({commMatrix(QStringLiteral("mpi_comm_calls"),
                                              QStringLiteral("Calls"))},
                                  0, false);
    QTemporaryDir dir;
    const QString pairs = dir.filePath(QStringLiteral("comm.csv"));
    const QString bounds = dir.filePath(QStringLiteral("comm.bounds.csv"));
    write(pairs, "earlier pairs");
    QString target = pairs;
    // A directory in the way cannot be written, nor can a name too long
    // for the file system.
    if (blocked == QLatin1String("bounds")) {
        // The obstacle stands where the bounds file would go, while the pair file's path is free.
        // An export that replaced the pairs before finding out about the bounds would lose
        // "earlier pairs".
        QVERIFY(QDir().mkpath(bounds));
    } else if (blocked == QLatin1String("pairs")) {
        // Placed in a subdirectory because the name itself must be a directory here, and
        // "comm.csv" in the upper one is already taken by the earlier file.
        target = dir.filePath(QStringLiteral("sub/comm.csv"));
        QVERIFY(QDir().mkpath(target));
    } else {
        target = dir.filePath(QString(4000, QLatin1Char('a')) + QStringLiteral(".csv"));
    }
    // Also a check: QtTest fails a test whose expected message never arrives, so the export has to
    // give this warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to export data: ")));
    mLogic->offlineModeExportMpiCommMatrixData(profile.get(), MpiCommMatrixDataExportCsv, target);
    QCOMPARE(contents(pairs), QStringLiteral("earlier pairs"));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), interactive ? 0 : 1);
}

void TestLUMMainGUIOffline::aPairFileCutShortKeepsTheEarlierBounds_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("earlier files") << true;
    QTest::newRow("none before") << false;
}

// The bounds belong to the pairs beside them: a pair file that cannot be
// written whole (a full disk) leaves both files as they were.
void TestLUMMainGUIOffline::aPairFileCutShortKeepsTheEarlierBounds()
{
    QFETCH(bool, earlier);
    const CommandLine parser({}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    // Many pairs, few buckets: the pair file is far larger than the bounds.
    QList<std::tuple<int, int, unsigned long long>> values;
    // 10,000 pairs with values from 1 to 90, all within the matrix's bound of 99. For example,
    // source 3 and destination 4 give 1 + (21 + 4) % 90 = 26. Even the shortest row, such as
    // "0,0,1" and its line feed, takes 6 bytes, so the pair file needs at least 60,000.
    for (int source = 0; source < 100; ++source) {
        for (int dest = 0; dest < 100; ++dest)
            values.append({source, dest, 1 + (source * 7 + dest) % 90});
    }
    // Must be set before the matrix below is constructed. Ten buckets mean at most ten short rows
    // of bounds.
    const EnvSetting buckets("STRIX_MPI_MATRIX_NUM_BUCKETS", "10");
    profile->setMpiCommMatrixData(
        {MpiCommMatrixData(QStringLiteral("mpi_comm_calls"), QStringLiteral("Calls"), 99,
                           std::nullopt, values)},
        0, false);
    QTemporaryDir dir;
    const QString pairs = dir.filePath(QStringLiteral("comm.csv"));
    const QString bounds = dir.filePath(QStringLiteral("comm.bounds.csv"));
    if (earlier) {
        write(pairs, "earlier pairs");
        write(bounds, "earlier bounds");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("failed to export data: ")));
    {
        // 4096 bytes leave room for the bounds file but not for the pairs, so the pair file is the
        // one that fails, partway through. The block keeps the limit's life to the export alone,
        // before the files are examined.
        FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        mLogic->offlineModeExportMpiCommMatrixData(profile.get(), MpiCommMatrixDataExportCsv, pairs);
    }
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    // Hidden files are listed too, so a temporary file left behind by the broken-off export would
    // show up, even under a name starting with a full stop.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (earlier) {
        QCOMPARE(contents(pairs), QStringLiteral("earlier pairs"));
        QCOMPARE(contents(bounds), QStringLiteral("earlier bounds"));
        QCOMPARE(left, (QStringList {"comm.bounds.csv", "comm.csv"}));
    } else {
        // With no files before, nothing may remain: neither a shortened pair file nor bounds
        // without their pairs.
        QCOMPARE(left, QStringList());
    }
}

void TestLUMMainGUIOffline::aPairFileNotPutInPlaceKeepsTheEarlierBounds_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("earlier bounds") << true;
    QTest::newRow("none before") << false;
}

// Both files are written whole, and the bounds file is put in place first:
// when the pair file then cannot take its place, the bounds file there
// before is put back as it was (or the new one goes).
void TestLUMMainGUIOffline::aPairFileNotPutInPlaceKeepsTheEarlierBounds()
{
    QFETCH(bool, earlier);
    const CommandLine parser({}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    // The count of 1 stands for a communicator outside the world. It brings up the warning box
    // whose arrival triggers DirectoryInTheWay; with 0, as in the tests above, this warning would
    // not come.
    profile->setMpiCommMatrixData(
        {commMatrix(QStringLiteral("mpi_comm_calls"), QStringLiteral("Calls"))}, 1, false);
    QTemporaryDir dir;
    const QString pairs = dir.filePath(QStringLiteral("comm.csv"));
    const QString bounds = dir.filePath(QStringLiteral("comm.bounds.csv"));
    // Bytes no text conversion leaves alone.
    const QByteArray earlierBounds("earlier\r\nbounds\0\xff\n", 18);
    write(pairs, "earlier pairs");
    if (earlier)
        write(bounds, earlierBounds);
    // Installed only now, after the window and its logic are set up, so that children added during
    // the setup do not trigger it.
    DirectoryInTheWay blocker(MainWindow::getWindow(), pairs);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("failed to export data: ")));
    mLogic->offlineModeExportMpiCommMatrixData(profile.get(), MpiCommMatrixDataExportCsv, pairs);
    QVERIFY(blocker.isPlaced());
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    // The earlier pair file was removed by the blocker and not by the export, which is why only
    // the bounds file can be expected among the files below; a directory is not listed by
    // QDir::Files.
    QVERIFY(QFileInfo(pairs).isDir());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (earlier) {
        // Read as raw bytes, since contents() converts from UTF-8 and would not give back the
        // 0xff.
        QFile kept(bounds);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), earlierBounds);
        QCOMPARE(left, QStringList {QStringLiteral("comm.bounds.csv")});
    } else {
        QCOMPARE(left, QStringList());
    }
}

// The two causes are independent. A communicator outside the world warns with either matrix here,
// whereas a use of waitsome warns only when the matrix is "mpi_comm_time", so the same flag with
// "mpi_comm_calls" expects nothing.
void TestLUMMainGUIOffline::matrixWarningsFollowTheProfile_data()
{
    QTest::addColumn<QString>("internalName");
    QTest::addColumn<bool>("outsideWorld");
    QTest::addColumn<bool>("waitsome");
    QTest::addColumn<QStringList>("warnings");
    const QString outside = MpiCommMatrixDialog::unsupportedCommunicatorWarning();
    const QString wait = MpiCommMatrixDialog::mpiWaitsomeOrWaitallUsedWarning();
    QTest::newRow("none") << QStringLiteral("mpi_comm_time") << false << false << QStringList();
    QTest::newRow("outside the world") << QStringLiteral("mpi_comm_calls") << true << false
                                       << QStringList {outside};
    QTest::newRow("waitsome with time") << QStringLiteral("mpi_comm_time") << false << true
                                        << QStringList {wait};
    QTest::newRow("waitsome without time") << QStringLiteral("mpi_comm_calls") << false << true
                                           << QStringList();
    QTest::newRow("both") << QStringLiteral("mpi_comm_time") << true << true
                          << QStringList {outside, wait};
}

void TestLUMMainGUIOffline::matrixWarningsFollowTheProfile()
{
    QFETCH(QString, internalName);
    QFETCH(bool, outsideWorld);
    QFETCH(bool, waitsome);
    QFETCH(QStringList, warnings);
    // Run as if with a user, and the boxes are then looked for as children of the window once the
    // export has returned.
    const CommandLine parser({}, true);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    profile->setMpiCommMatrixData({commMatrix(internalName, QStringLiteral("M"))},
                                  outsideWorld ? 1 : 0, waitsome);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.txt"));
    mLogic->offlineModeExportMpiCommMatrixData(profile.get(), MpiCommMatrixDataExportText, file);
    QStringList shown = warningTexts();
    // Both lists are sorted, so the test fixes which warnings appear and how often, but not the
    // order in which they come up.
    shown.sort();
    warnings.sort();
    QCOMPARE(shown, warnings);
    // A warning does not stop the export: the file is written in every row of the table.
    QVERIFY(QFile::exists(file));
}

// The stem ends in a full stop, ready for a report suffix: "run.lum" gives "run." and from that
// "run.html". Only the lower-case ".lum" is taken off, so "OUT.LUM" keeps its ending and gains a
// full stop, while "out." gets no second one.
void TestLUMMainGUIOffline::reportStem_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("stem");
    QTest::newRow("profile name") << QStringLiteral("run.lum") << QStringLiteral("run.");
    QTest::newRow("ends in a stop") << QStringLiteral("out.") << QStringLiteral("out.");
    QTest::newRow("no stop") << QStringLiteral("out") << QStringLiteral("out.");
    QTest::newRow("capital suffix") << QStringLiteral("OUT.LUM") << QStringLiteral("OUT.LUM.");
}

void TestLUMMainGUIOffline::reportStem()
{
    QFETCH(QString, output);
    QFETCH(QString, stem);
    const CommandLine parser({QStringLiteral("-o"), output}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    QCOMPARE(mLogic->getBaseFilenameForReports(*generatedProfile()), stem);
}

// When -o names an existing directory, the report name is made up from the profile and placed in
// it; without -o the same kind of name is made with no directory. The directory form keeps the
// program's whole name, "solver.x_2p_", while the other drops its suffix, "solver_2p_".
void TestLUMMainGUIOffline::reportStemOfADirectory()
{
    QTemporaryDir dir;
    const QString results = dir.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkpath(results));
    {
        const CommandLine parser({QStringLiteral("-o"), results}, false);
        mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
        mLogic->init();
        const QString stem = mLogic->getBaseFilenameForReports(*generatedProfile());
        QVERIFY2(stem.startsWith(results + QStringLiteral("/solver.x_2p_")), qPrintable(stem));
        QVERIFY(stem.endsWith(QLatin1Char('.')));
        // This logic was given the block's parser, so it goes before the parser does, and the
        // window with it. The second half then starts on a new window with a command line of its
        // own.
        mLogic.reset();
        MainWindow::destroyWindow();
    }
    const CommandLine parser({}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const QString stem = mLogic->getBaseFilenameForReports(*generatedProfile());
    QVERIFY2(stem.startsWith(QStringLiteral("solver_2p_")), qPrintable(stem));
    QVERIFY(stem.endsWith(QLatin1Char('.')));
}

void TestLUMMainGUIOffline::reportsInNameOrderThenTheSummary()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("run.lum"));
    // The types are asked for as txt before html, so that the order found below can only come from
    // the names and not from the command line.
    const CommandLine parser({QStringLiteral("--report"), QStringLiteral("txt,html,summary"),
                              QStringLiteral("-o"), output},
                             false);
    QCOMPARE(parser.getYardstickTypes().size(), 3);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    const QString printed = QString::fromLocal8Bit(
            standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); }));
    const QString html = dir.filePath(QStringLiteral("run.html"));
    const QString txt = dir.filePath(QStringLiteral("run.txt"));
    QVERIFY(!contents(html).isEmpty());
    QVERIFY(!contents(txt).isEmpty());
    // indexOf gives -1 for a missing line. Requiring htmlLine to be at least 0 and txtLine to be
    // larger therefore proves both lines present as well as their order.
    const int htmlLine = printed.indexOf(QStringLiteral(" generated ") + html);
    const int txtLine = printed.indexOf(QStringLiteral(" generated ") + txt);
    QVERIFY2(htmlLine >= 0 && txtLine > htmlLine, qPrintable(printed));
    // The summary comes last, after a line feed.
    QVERIFY2(printed.size() > txtLine + txt.size() + 12, qPrintable(printed));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
}

void TestLUMMainGUIOffline::summaryAloneWritesNoFile()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("run.lum"));
    const CommandLine parser({QStringLiteral("--report"), QStringLiteral("summary"),
                              QStringLiteral("-o"), output},
                             false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    const QByteArray printed
            = standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
    // The line feed comes first even when no report line precedes the summary, and the next check
    // asks for at least one character after it.
    QVERIFY(printed.startsWith('\n'));
    QVERIFY(printed.size() > 1);
    QVERIFY(!printed.contains(" generated "));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The format follows the file's suffix. The opening characters are enough to tell them apart: a
// quoted first column for csv, an XML declaration for xml.
void TestLUMMainGUIOffline::functionsExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");
    QTest::newRow("csv") << QStringLiteral("f.csv") << QStringLiteral("\"");
    QTest::newRow("xml") << QStringLiteral("f.xml") << QStringLiteral("<?xml");
}

void TestLUMMainGUIOffline::functionsExport()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    const CommandLine parser({QStringLiteral("--export-functions"), file}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    // The profile goes in as a bare pointer and stays owned by the test; the run only works on it.
    const QString printed = QString::fromLocal8Bit(
            standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); }));
    const QString written = contents(file);
    QVERIFY2(written.startsWith(start), qPrintable(written.left(200)));
    QVERIFY2(written.contains(QStringLiteral("solve")), qPrintable(written.left(400)));
    QVERIFY2(printed.contains(QStringLiteral(" generated ") + file), qPrintable(printed));
    // Each step leaves the window without a profile.
    QVERIFY(!mLogic->profilerDataSelection()->currentProfilerData());
}

// The directory "missing" is never created, so the functions file cannot be opened. The matrix
// step comes after it and still writes its file, which says there is no data because this profile
// has no matrices, and the run ends with status 1 for the failed step.
void TestLUMMainGUIOffline::stepsAfterAFailedOneStillRun()
{
    QTemporaryDir dir;
    const QString functions = dir.filePath(QStringLiteral("missing/f.csv"));
    const QString matrix = dir.filePath(QStringLiteral("m.txt"));
    const CommandLine parser({QStringLiteral("--export-functions"), functions,
                              QStringLiteral("--export-mpi-matrix"), matrix},
                             false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    const QString printed = QString::fromLocal8Bit(
            standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); }));
    QVERIFY2(printed.contains(QStringLiteral(" failed to write to ")), qPrintable(printed));
    QCOMPARE(contents(matrix), QStringLiteral("No data to export."));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
}

void TestLUMMainGUIOffline::failedDefinitionIsReportedOffline()
{
    QTemporaryDir dir;
    // Names a directory that does not exist, for this test only, in place of the fixture's
    // setting.
    const EnvSetting missing("STRIX_PARTIAL_REPORT_SOURCE",
                             dir.filePath(QStringLiteral("missing")).toLocal8Bit());
    const CommandLine parser({QStringLiteral("--report"), QStringLiteral("txt"),
                              QStringLiteral("-o"), dir.filePath(QStringLiteral("run.lum"))},
                             false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    QList<QPair<int, QString>> reported;
    // The number and the text are taken out while the signal is being delivered, and the pointer
    // to the exception is not kept beyond that.
    connect(mLogic.get(), &MainGUI::reportException, this, [&reported](Exception *exception) {
        reported.append({exception->getTraceAsNum(), exception->getMessages().join(QString())});
    });
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().first, 22007);
    // The ending is checked as one piece, which fixes the order as well: the location comes last
    // in the message, and the offline mark directly after it.
    QVERIFY2(reported.first().second.endsWith(QStringLiteral("does not exist; location=")
                                              + dir.filePath(QStringLiteral("missing"))
                                              + QStringLiteral("[OFFLINE MODE]")),
             qPrintable(reported.first().second));
    // Nothing could be reported against no definition: the run fails.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("run.txt"))));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
}

void TestLUMMainGUIOffline::refusedPartialLeavesTheReports_data()
{
    QTest::addColumn<QStringList>("exports");
    QTest::newRow("report alone") << QStringList();
    // The report then comes from the window's own definition.
    QTest::newRow("report beside an export")
        << QStringList {QStringLiteral("--export"), QStringLiteral("p.json")};
    QTest::newRow("report beside both exports")
        << QStringList {QStringLiteral("--export-functions"), QStringLiteral("f.csv"),
                        QStringLiteral("--export"), QStringLiteral("p.json")};
}

// A partial report that the reader refuses once it has read some of it is
// told once, with the offline mark, however many steps read the
// definition, and the report is the one written without it. The refusal is
// a critical report: the run ends with status 1.
void TestLUMMainGUIOffline::refusedPartialLeavesTheReports()
{
    QFETCH(QStringList, exports);
    QTemporaryDir dir;
    const QString none = dir.filePath(QStringLiteral("none"));
    const QString partials = dir.filePath(QStringLiteral("partials"));
    QVERIFY(QDir().mkpath(none) && QDir().mkpath(partials));
    const QString clash = QDir(partials).filePath(QStringLiteral("clash.xml"));
    write(clash,
          "<partialReport xmlns=\"http://www.tavrel.com/2016/ZorvaneReports\" "
          "name=\"clash\"><summary>"
          "<entry id=\"overview.cpu.percent\" "
          "reportMetric=\"overview.cpu.percent\"/></summary></partialReport>");
    // Turns the file names among the arguments into paths in the temporary directory and leaves
    // the switches alone. The list is this test's own fetched copy, so it can be changed in place.
    for (QString &argument : exports) {
        if (argument.endsWith(QLatin1String(".json")) || argument.endsWith(QLatin1String(".csv")))
            argument = dir.filePath(argument);
    }
    const QString text = dir.filePath(QStringLiteral("run.txt"));
    const CommandLine parser(exports
                                 + QStringList {QStringLiteral("--report"), QStringLiteral("txt"),
                                                QStringLiteral("-o"),
                                                dir.filePath(QStringLiteral("run.lum"))},
                             false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    QStringList reported;
    connect(mLogic.get(), &MainGUI::reportException, this, [&reported](Exception *exception) {
        reported << QString::number(exception->getTraceAsNum()) + QLatin1Char(' ')
                + exception->getMessages().join(QString());
    });
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    QString expected;
    {
        // In force only inside this block, so the first run sees the empty directory and the
        // second one, below, the directory with the clash.
        const EnvSetting empty("STRIX_PARTIAL_REPORT_SOURCE", none.toLocal8Bit());
        standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
        expected = contents(text);
    }
    QVERIFY2(reported.isEmpty(), qPrintable(reported.join(QLatin1Char('\n'))));
    QVERIFY(expected.contains(QStringLiteral("Compute:")));
    // The first run must end with 0. Both runs share one CommandLine, which resets the status only
    // when built and destroyed, so a 1 from here would still stand at the end and hide what the
    // second run did.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
    // Without this, the file of the first run would still be there, and the comparison below would
    // pass even if the second run wrote nothing.
    QVERIFY(QFile::remove(text));

    const EnvSetting source("STRIX_PARTIAL_REPORT_SOURCE", partials.toLocal8Bit());
    standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
    QCOMPARE(contents(text), expected);
    QVERIFY2(reported.size() == 1, qPrintable(reported.join(QLatin1Char('\n'))));
    // The message names the file as a URL, so the expected text is built with fromLocalFile
    // instead of from the plain path.
    const QString start
        = QStringLiteral(
              "22007 error when appending partial report definition; error=Error in %1 at line ")
              .arg(QUrl::fromLocalFile(clash).toString());
    QVERIFY2(reported.first().startsWith(start), qPrintable(reported.first()));
    QVERIFY2(reported.first().contains(QStringLiteral("\"overview.cpu.percent.advice\"")),
             qPrintable(reported.first()));
    QVERIFY2(reported.first().endsWith(QStringLiteral("[OFFLINE MODE]")),
             qPrintable(reported.first()));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
}

void TestLUMMainGUIOffline::definitionErrorOfTheExportsIsToldOffline_data()
{
    QTest::addColumn<QStringList>("exports");
    QTest::newRow("JSON export") << QStringList {QStringLiteral("--export"),
                                                 QStringLiteral("p.json")};
    QTest::newRow("functions and JSON exports")
        << QStringList {QStringLiteral("--export-functions"), QStringLiteral("f.csv"),
                        QStringLiteral("--export"), QStringLiteral("p.json")};
}

// The exports give the profile to the window, which reads the report
// definition for it: in a run without a user its error is told once, as
// the run's own, and the exports are written.
void TestLUMMainGUIOffline::definitionErrorOfTheExportsIsToldOffline()
{
    QFETCH(QStringList, exports);
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const EnvSetting source("STRIX_PARTIAL_REPORT_SOURCE", missing.toLocal8Bit());
    QStringList written;
    for (QString &argument : exports) {
        // A full stop marks the file names here, since no switch in the table contains one. The
        // paths are also collected, so that the test can check every file the row asks for.
        if (argument.contains(QLatin1Char('.'))) {
            argument = dir.filePath(argument);
            written << argument;
        }
    }
    const CommandLine parser(exports, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    QStringList reported;
    connect(mLogic.get(), &MainGUI::reportException, this, [&reported](Exception *exception) {
        reported << QString::number(exception->getTraceAsNum()) + QLatin1Char(' ')
                + exception->getMessages().join(QString());
    });
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
    // Comparing the whole list checks the count as well: a second report of the same error, for
    // instance one from each export, would make it longer.
    QCOMPARE(reported,
             QStringList {QStringLiteral("22007 Partial report source location specified by "
                                         "STRIX_PARTIAL_REPORT_SOURCE does not exist; location=")
                          + missing + QStringLiteral("[OFFLINE MODE]")});
    for (const QString &file : qAsConst(written))
        QVERIFY2(!contents(file).isEmpty(), qPrintable(file));
}

// A box raised as the run's window is torn down, after the run has closed
// its boxes and before the box's own answer, is printed as it goes.
void TestLUMMainGUIOffline::boxRaisedAsTheWindowGoesIsPrinted()
{
    QTemporaryDir dir;
    const CommandLine parser({QStringLiteral("--export"), dir.filePath(QStringLiteral("p.json"))},
                             false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    CmdlineOfflineLog console;
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    // The log is a local of this test, so it has to be taken off the process-wide support object
    // again before the function ends.
    support->addLogNoReparent(&console);
    const QString printed = QString::fromLocal8Bit(standardErrorOf([&] {
        Exception error(22007, QStringLiteral("told as the window goes"));
        // Sent directly, without performOfflineProcessing. The logic and the window then go while
        // the capture is still on, so that text printed during their destruction is part of the
        // result.
        emit mLogic->reportException(&error);
        mLogic.reset();
        MainWindow::destroyWindow();
    }));
    support->removeNoReparentedLog(&console);
    // Exactly one: none would mean that the text was lost with the window, and two that it was
    // printed both when raised and when closed.
    QVERIFY2(printed.count(QStringLiteral("told as the window goes")) == 1, qPrintable(printed));
}

void TestLUMMainGUIOffline::functionsAndJsonInOneRun()
{
    QTemporaryDir dir;
    const QString functions = dir.filePath(QStringLiteral("f.csv"));
    const QString json = dir.filePath(QStringLiteral("p.json"));
    const CommandLine parser({QStringLiteral("--export-functions"), functions,
                              QStringLiteral("--export"), json, QStringLiteral("--report"),
                              QStringLiteral("txt"), QStringLiteral("-o"),
                              dir.filePath(QStringLiteral("run.lum"))},
                             false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    mLogic->init();
    // Both spies are attached after init() and before the run, so they count only what the three
    // steps of the run set off.
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QSignalSpy set(mLogic->profilerDataSelection(), &ProfilerDataSelection::profilerDataSet);
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    const QString printed = QString::fromLocal8Bit(
            standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); }));
    QVERIFY2(printed.contains(QStringLiteral(" generated ") + functions), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral(" generated ") + json), qPrintable(printed));
    QVERIFY(contents(functions).contains(QStringLiteral("solve")));
    // The JSON count of 4 is the number of samples generatedProfile() asks for, so the export
    // describes the profile that was passed in.
    const QJsonDocument document = QJsonDocument::fromJson(contents(json).toUtf8());
    QCOMPARE(document.object().value(QStringLiteral("samples")).toObject()
                     .value(QStringLiteral("count")).toInt(),
             4);
    QVERIFY(!mLogic->profilerDataSelection()->currentProfilerData());
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
    // The explore display of the JSON step kept the profile the run holds.
    QCOMPARE(explored.count(), 1);
    // Three steps use the profile, but the selection takes it in once; setting it anew for each
    // step would raise this count.
    QCOMPARE(set.count(), 1);

    // The report of the held selection is the one a run of the report
    // alone computes.
    const QString together = contents(dir.filePath(QStringLiteral("run.txt")));
    QVERIFY(!together.isEmpty());
    // The first logic and its window go before the second command line becomes the current one, so
    // the second run cannot profit from a profile or selection left over from the first.
    mLogic.reset();
    MainWindow::destroyWindow();
    // A different output name gives "alone.txt", which leaves "run.txt" untouched. Both runs work
    // on the same profile object, so a difference between the texts can only come from the steps
    // beside the report.
    const CommandLine alone({QStringLiteral("--report"), QStringLiteral("txt"),
                             QStringLiteral("-o"), dir.filePath(QStringLiteral("alone.lum"))},
                            false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &alone);
    mLogic->init();
    standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
    QCOMPARE(together, contents(dir.filePath(QStringLiteral("alone.txt"))));
    mLogic.reset();
}

void TestLUMMainGUIOffline::jsonGoesThroughTheExploreDisplay()
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("p.json"));
    const CommandLine parser({QStringLiteral("--export"), json}, false);
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
    // Attached before init(), so a signal sent during init() is counted as well.
    QSignalSpy configured(mLogic.get(), &LUMMainGUI::loadProfilePhaseFinished);
    mLogic->init();
    // Runs the event loop until the signal has come, and fails after QtTest's time limit if it
    // does not. The load page is brought up only after this phase is over.
    QTRY_VERIFY(configured.count() > 0);
    // As a conversion run reaches it: behind the load page, the source
    // index still busy with the profile's files.
    ProgressObject loading(QStringLiteral("Loading"), QStringLiteral("Loading run.lum"));
    // Sent by hand to bring up the load page, which the next line confirms. The progress object is
    // a local and is never finished, so the loading still counts as under way when the run starts.
    emit mLogic->getWorkflow()->loadingFile(&loading, nullptr);
    QVERIFY(mLogic->loadLumFilePage());
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QSignalSpy cleared(mLogic->profilerDataSelection(), &ProfilerDataSelection::profilerDataCleared);
    const std::unique_ptr<ProfilerData> profile = generatedProfile();
    const QString printed = QString::fromLocal8Bit(
            standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); }));
    QVERIFY2(printed.contains(QStringLiteral(" generated ") + json), qPrintable(printed));
    // The display was set up at once, without waiting for the index.
    QCOMPARE(explored.count(), 1);
    // The display has replaced the load page, and the functions dock is ready for use, although
    // the loading announced above was never completed.
    QVERIFY(!mLogic->loadLumFilePage());
    QVERIFY(mLogic->functionsDock()->isEnabled());
    const QJsonDocument document = QJsonDocument::fromJson(contents(json).toUtf8());
    QCOMPARE(document.object().value(QStringLiteral("samples")).toObject()
                     .value(QStringLiteral("count")).toInt(),
             4);
    // The step leaves the window without a profile.
    QVERIFY(!mLogic->profilerDataSelection()->currentProfilerData());
    // Shows that the empty selection comes from the run clearing it, and not from a profile that
    // was never set.
    QVERIFY(cleared.count() >= 1);
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
}

// A run that holds the profile for its steps keeps the functions step's
// mode through the JSON step's display, rather than building every tree
// again in another, and writes the JSON a run of that step alone writes.
void TestLUMMainGUIOffline::heldRunKeepsItsModeThroughTheJson()
{
    QTemporaryDir dir;
    const std::unique_ptr<ProfilerData> profile = ProfileGenerator::readBack(
            *ProfileGenerator::profile(ProfileGenerator::realisticRun(6, 4)));
    // One complete run on a window of its own. It returns the view mode in force when the explore
    // display started, together with the exit status.
    const auto run = [&](const QStringList &arguments) {
        const CommandLine parser(arguments, false);
        mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), &parser);
        mLogic->init();
        // Stays Unset if the explore phase never starts, which then fails the comparisons of the
        // mode at the end.
        LUMViewMode::Enum shown = LUMViewMode::Unset;
        connect(mLogic.get(), &LUMMainGUI::explorePhaseStarted, this,
                [&] { shown = mLogic->profilerDataSelection()->viewMode(); });
        standardErrorOf([&] { mLogic->performOfflineProcessing(profile.get(), nullptr); });
        // Read before the lambda returns, because the parser's destructor sets the status back to
        // 0.
        const int status = QShutdownGroup::globalInstance()->exitCode();
        // The slot above writes to a local of this lambda and the logic holds the local parser, so
        // the logic must not outlive the call.
        mLogic.reset();
        MainWindow::destroyWindow();
        return qMakePair(shown, status);
    };
    const QString alone = dir.filePath(QStringLiteral("alone.json"));
    const QString together = dir.filePath(QStringLiteral("together.json"));
    const auto aloneRun = run({QStringLiteral("--export"), alone});
    const auto togetherRun = run({QStringLiteral("--export-functions"),
                                  dir.filePath(QStringLiteral("f.csv")),
                                  QStringLiteral("--export"), together});
    QCOMPARE(aloneRun.second, 0);
    QCOMPARE(togetherRun.second, 0);
    // Threads, the display's own choice for the run, against the mode of
    // the functions table.
    QCOMPARE(aloneRun.first, LUMViewMode::Threads);
    // The functions step comes first and sets this mode, and the JSON step's display leaves it in
    // place. Run by itself, the JSON step shows Threads.
    QCOMPARE(togetherRun.first, LUMViewMode::MainThreadOnly);
    QVERIFY(!contents(alone).isEmpty());
    // The view mode differs between the two runs but must not show in the JSON, so the texts have
    // to match character for character.
    QCOMPARE(contents(together), contents(alone));
}

// Supplies main(), which creates the application object and runs the slots. The class with
// Q_OBJECT is defined in a source file and not in a header, so the code that moc generates for it
// is included after it, at the very end.
QTEST_MAIN(TestLUMMainGUIOffline)
#include "tst_lummainguioffline.moc"
