// The shipped example profiles as a user of an installation meets them: the
// build installed at a prefix of the test's own (not the one the guide's
// pictures name), the program started from there the way main starts it,
// offscreen, with a fresh home and an example on its command line; each
// example profile the installation holds then opens on its source, which
// the source view shows and the stacks name line by line.
//
// The test program runs twice over: started by CTest it installs the build
// and starts itself from the installation; started so, it is the program,
// and the tests run inside it.

#include "programonscreen.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeviewcontainer.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"
#include "testing/shownsources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Set in the environment of the program's run: the installation's prefix.
const char *const PrefixVariable = "TST_INSTALLEDEXAMPLES_PREFIX";

bool isProgramRun()
{
    return qEnvironmentVariableIsSet(PrefixVariable);
}

QString prefix()
{
    return QFile::decodeName(qgetenv(PrefixVariable));
}

// The folders of an installation that hold the examples.
const char *const exampleFolders[] = {"examples", "kivdocs", "lum"};

// The profile the program is started with.
const char *const firstProfile = "examples/slow.lum";

int testStatus = 1;
QStringList testArguments;

} // namespace

// Inside the program started from the installation.
class tst_InstalledExamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensOnItsSource_data();
    void opensOnItsSource();

private:
    LUMMainGUI *logic() const;
    bool explored(const QString &profile) const;

    // The files of the installation's examples, by file name.
    QSet<QString> mLaidOut;
};

LUMMainGUI *tst_InstalledExamples::logic() const
{
    const ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    return tool ? qobject_cast<LUMMainGUI *>(tool->logic()) : nullptr;
}

bool tst_InstalledExamples::explored(const QString &profile) const
{
    // A question about the code's directories would hold the next load.
    for (QDialog *question : MainWindow::getWindow()->findChildren<QDialog *>(
                 QStringLiteral("LUMMainGUI::internalDirsDialog")))
        question->reject();
    const LUMMainGUI *gui = logic();
    if (!gui || !gui->inExplorePhase())
        return false;
    const ProfilerDataSelection *selection = gui->profilerDataSelection();
    if (!selection || selection->isBuilding() || !selection->hasBackgroundProcessingFinished())
        return false;
    const ProfilerData *current = selection->currentProfilerData();
    if (!current || QFileInfo(current->sourceLumFile()) != QFileInfo(profile))
        return false;
    const ProjectFilesIndex *index = gui->getFileIndex();
    return index && !index->isBusy();
}

void tst_InstalledExamples::initTestCase()
{
    QVERIFY(logic());
    const QDir installed(prefix());
    for (const char *folder : exampleFolders) {
        QDirIterator it(installed.filePath(QLatin1String(folder)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            mLaidOut.insert(QFileInfo(it.next()).fileName());
    }
    QVERIFY(mLaidOut.contains(QStringLiteral("slow.f90")));
}

void tst_InstalledExamples::opensOnItsSource_data()
{
    QTest::addColumn<QString>("profile");
    const QDir installed(prefix());
    QStringList profiles;
    for (const char *folder : exampleFolders) {
        QDirIterator it(installed.filePath(QLatin1String(folder)), {QStringLiteral("*.lum")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            profiles << installed.relativeFilePath(it.next());
    }
    profiles.sort();
    // The command line's first, as the window has it open.
    profiles.removeOne(QLatin1String(firstProfile));
    profiles.prepend(QLatin1String(firstProfile));
    for (const QString &profile : qAsConst(profiles))
        QTest::newRow(qPrintable(profile)) << profile;
}

void tst_InstalledExamples::opensOnItsSource()
{
    QFETCH(QString, profile);
    const QString path = QDir(prefix()).filePath(profile);
    LUMMainGUI *gui = logic();
    QVERIFY(gui);
    if (profile != QLatin1String(firstProfile)) {
        // The load before has ended, as a user waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(gui->inExplorePhase() && !gui->getFileIndex()->isBusy(), 60000);
        QVERIFY(gui->loadProfileFile(path, QString()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(explored(path), 60000);

    const CodeEditor *editor = gui->getActiveCodeEditor();
    QVERIFY(editor);
    // A profile of a program whose source is shipped nowhere has none to
    // show.
    if (!mLaidOut.contains(QFileInfo(editor->getDebugPath()).fileName()))
        QSKIP("its source is not shipped");
    // Its source as the installation has it, not the missing-source page.
    QTRY_VERIFY2(!editor->isMissingLocal(), qPrintable(editor->getDebugPath()));
    QVERIFY2(editor->getLocalPath().startsWith(QDir(prefix()).path() + QLatin1Char('/')),
             qPrintable(editor->getLocalPath()));

    // The stacks shown read its lines.
    const LUMParallelStackView *stacks = nullptr;
    const std::pair<QDockWidget *, LUMParallelStackView *> views[] = {
            {gui->threadStacksDock(), gui->pthreadStacks()},
            {gui->mainThreadOnlyStacksDock(), gui->mainThreadStacks()},
            {gui->ompStacksDock(), gui->ompStacks()}};
    for (const auto &[dock, view] : views)
        if (!stacks && dock && view && dock->isEnabled())
            stacks = view;
    QVERIFY(stacks && stacks->model());
    const QSet<QString> lines = shownsources::linesOf(editor->getLocalPath());
    shownsources::Cells cells;
    static_cast<void>(QTest::qWaitFor(
            [&] {
                cells = shownsources::read(stacks->model(), mLaidOut, lines);
                return cells.missing.isEmpty() && cells.sourceLines > 0;
            },
            10000));
    QVERIFY2(cells.missing.isEmpty(), qPrintable(cells.missing.join(QLatin1Char('\n'))));
    QVERIFY(cells.sourceLines > 0);
}

// Started by CTest: the build installed at a prefix of its own, and the
// program run from there with a home of its own.
class tst_InstalledExamplesInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openFromTheInstallation();

private:
    QTemporaryDir mPrefix {QDir::current().filePath(QStringLiteral("installed-XXXXXX"))};
    // This test program, run from the installation.
    QString mProgram;
};

void tst_InstalledExamplesInstall::initTestCase()
{
    QVERIFY(mPrefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_PROGRAM),
                  {QStringLiteral("--install"), QStringLiteral(STRIX_BUILD_TREE),
                   QStringLiteral("--prefix"), mPrefix.path()});
    QVERIFY(install.waitForFinished(300000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    // The profiles name where they were installed, nothing of the folder
    // the pictures show.
    QFile slow(mPrefix.filePath(QLatin1String(firstProfile)));
    QVERIFY(slow.open(QIODevice::ReadOnly));
    const QByteArray text = slow.readAll();
    QVERIFY(text.contains("target=\"" + QFile::encodeName(mPrefix.path()) + "/examples/slow\""));
    // A second name of this program's file beside the installed program:
    // it finds its installation beside the name it was started by.
    const QString self = QCoreApplication::applicationFilePath();
    mProgram = mPrefix.filePath(QStringLiteral("bin/") + QFileInfo(self).fileName());
    QVERIFY(::link(QFile::encodeName(self).constData(), QFile::encodeName(mProgram).constData())
                    == 0
            || QFile::copy(self, mProgram));
}

void tst_InstalledExamplesInstall::openFromTheInstallation()
{
    QTemporaryDir home;
    QTemporaryDir work;
    QVERIFY(home.isValid() && work.isValid());
    ChildProcess child(mProgram, {},
                       isolatedEnvironment(home, {{PrefixVariable, QFile::encodeName(mPrefix.path())}}),
                       work.path());
    const bool ended = child.waitForEnd(3 * ChildRunBound);
    if (!ended || !child.exited() || child.exitCode() != 0)
        qInfo().noquote() << child.standardOutput() << child.standardError();
    QVERIFY2(ended, "the program did not end");
    QVERIFY2(child.exited() && child.exitCode() == 0,
             qPrintable(QStringLiteral("status %1, signal %2")
                                .arg(child.exitCode())
                                .arg(child.signal())));
}

static void runTestsInTheProgram()
{
    if (isProgramRun())
        programonscreen::runOnceStarted<tst_InstalledExamples>(&testStatus, &testArguments);
}
Q_COREAPP_STARTUP_FUNCTION(runTestsInTheProgram)

int main(int argc, char **argv)
{
    if (!isProgramRun()) {
        QCoreApplication application(argc, argv);
        tst_InstalledExamplesInstall test;
        return QTest::qExec(&test, argc, argv);
    }
    // The program as main starts it, with the first example on its command
    // line; the run's own arguments go to the tests.
    for (int i = 0; i < argc; ++i)
        testArguments << QString::fromLocal8Bit(argv[i]);
    std::vector<QByteArray> arguments {
            argv[0], "--tool=lum",
            QFile::encodeName(QDir(prefix()).filePath(QLatin1String(firstProfile)))};
    programonscreen::startProgram(std::move(arguments));
    return testStatus;
}

#include "tst_installedexamples.moc"
