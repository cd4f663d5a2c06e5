/*
 * Runs the window's load, save, compare and JSON export commands on real files in temporary
 * folders and checks the signals, window title and workflow phase that result. Dialogs are
 * answered by handlers registered before the command is called, because the command returns only
 * once they are closed. Loading goes on after loadProfileFile has returned true, so the tests wait
 * up to 20 seconds for explorePhaseStarted before they look at the profile. Tests that reach the
 * explore phase leave it with endExplorePhase(true) before cleanup takes down the logic, window,
 * parser and configuration.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"
#include "profiler/session/lumargparser.h"
#include "profiler/session/lumworkflow.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The profiler as the current tool, so the file commands go on at once.
class ProfilerStandIn : public ZorvaneTool
{
};

// Writes a made-up profile to each of the files.
bool writeProfiles(const QStringList &files)
{
    // Returns at the first file that fails, so after false some of the files may already exist.
    // The profiles come from the same default options, which is why the tests tell them apart by
    // path.
    for (const QString &file : files)
        if (!ProfileGenerator::profile(ProfileGenerator::Options())
                     ->writeToFile(file, ProfilerData::WriteSavedProfile))
            return false;
    return true;
}

} // namespace

// The profile file commands of the profiler window: what their dialogs lead
// to when cancelled, and what a compare with missing files reports.
class TestLUMMainGUIFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancelledLoadDoesNothing();
    void cancelledSaveEmitsNothing();
    void typedSaveNameIsEmittedForTheProfile();
    void windowTitleFollowsTheSavedName_data();
    void windowTitleFollowsTheSavedName();
    void windowTitleNamesTheFile_data();
    void windowTitleNamesTheFile();
    void unreadableFileKeepsTheOpenProfile();
    void restartDueForTheOldProfileSparesTheNewOne();
    void welcomePageDueForTheOldProfileSparesTheNewOne();
    void cancelledCompareDoesNothing();
    void compareNamesTheMissingFile_data();
    void compareNamesTheMissingFile();
    void jsonExportWritesTheSelectedProfile();
    void jsonExportWithoutAProfileWritesNothing();
    void chosenPositionShowsInTheCodeView();

private:
    // Holds both configuration files, so it is made before mConfig and reset after it.
    std::unique_ptr<QTemporaryDir> mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<LUMArgParser> mParser;
    std::unique_ptr<LUMMainGUI> mLogic;
    ProfilerStandIn mTool;
    ZorvaneTool *mPreviousTool = nullptr;
};

void TestLUMMainGUIFiles::init()
{
    // QSignalSpy keeps signal arguments as QVariant, so the enum has to be a registered metatype
    // before a test spies on saveProfileFile and reads the mode back with value().
    qRegisterMetaType<ProfilerData::WriteMode>();
    mPreviousTool = ZorvaneTool::currentTool();
    MainGUI::setProfilerToolInstance(&mTool);
    ZorvaneTool::setCurrentTool(&mTool);
    mConfigDir = std::make_unique<QTemporaryDir>();
    mConfig = std::make_unique<KIVConfig>(mConfigDir->filePath(QStringLiteral("system")),
                                          mConfigDir->filePath(QStringLiteral("user")));
    mParser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                             Platform::Other);
    mParser->parseAll();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
}

void TestLUMMainGUIFiles::cleanup()
{
    // The logic was given the window by reference and the parser as a bare pointer, so it has to
    // go before either of them.
    mLogic.reset();
    MainWindow::destroyWindow();
    mParser.reset();
    mConfig.reset();
    mConfigDir.reset();
    ZorvaneTool::setCurrentTool(mPreviousTool);
    MainGUI::setProfilerToolInstance(nullptr);
}

void TestLUMMainGUIFiles::cancelledLoadDoesNothing()
{
    // The spy is made before the command, so a load that began and ended within the call would
    // still be counted.
    QSignalSpy started(mLogic.get(), &LUMMainGUI::loadProfilePhaseStarted);
    QString caption;
    answerNextModal<QFileDialog>(this, [&caption](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->reject();
    });
    mLogic->loadProfileFile();
    QCOMPARE(caption, QStringLiteral("Load Profile Data"));
    QCOMPARE(started.count(), 0);
    QVERIFY(!mLogic->loadLumFilePage());
    QCOMPARE(mLogic->getWorkflow()->getCurrentPhase(), LUMWorkflow::ConfigPhase);
}

void TestLUMMainGUIFiles::cancelledSaveEmitsNothing()
{
    // saveProfileFile names both this signal and the command without arguments called below;
    // qOverload picks the signal.
    QSignalSpy saved(mLogic.get(), qOverload<const QString &, ProfilerData::WriteMode>(
                                           &LUMMainGUI::saveProfileFile));
    answerNextModal<QFileDialog>(this, [](QFileDialog *dialog) { dialog->reject(); });
    mLogic->saveProfileFile();
    QCOMPARE(saved.count(), 0);
}

void TestLUMMainGUIFiles::typedSaveNameIsEmittedForTheProfile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.lum"));
    QSignalSpy saved(mLogic.get(), qOverload<const QString &, ProfilerData::WriteMode>(
                                           &LUMMainGUI::saveProfileFile));
    QString caption;
    answerNextModal<QFileDialog>(this, [path, &caption](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        chooseFileInDialog(dialog, path);
        // QFileDialog declares accept as protected, while it is public in QDialog. The call
        // through the base is virtual, so QFileDialog's own handling still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    mLogic->saveProfileFile();
    QCOMPARE(caption, QStringLiteral("Save Profile Data"));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), path);
    QCOMPARE(saved.at(0).at(1).value<ProfilerData::WriteMode>(),
             ProfilerData::WriteSavedProfile);
    // The command only asks for the name and emits it. No profile is open here, so nothing is
    // written and the chosen path stays absent.
    QVERIFY(!QFile::exists(path));
}

void TestLUMMainGUIFiles::windowTitleFollowsTheSavedName_data()
{
    QTest::addColumn<bool>("writable");
    QTest::newRow("written") << true;
    QTest::newRow("not written") << false;
}

// The window names the file the explored profile is in: after a save under
// another name, that one; after a failed save, still the first.
void TestLUMMainGUIFiles::windowTitleFollowsTheSavedName()
{
    QFETCH(bool, writable);
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("opened.lum"));
    QVERIFY(ProfileGenerator::profile(ProfileGenerator::Options())
                    ->writeToFile(opened, ProfilerData::WriteSavedProfile));
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // True means only that the load was started; the title is not looked at until the explore
    // phase has been announced.
    QVERIFY(mLogic->loadProfileFile(opened, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 1, 20000);
    QMainWindow *window = MainWindow::getWindow();
    QVERIFY2(window->windowTitle().startsWith(QStringLiteral("opened.lum - ")),
             qPrintable(window->windowTitle()));

    // QTemporaryDir makes no "missing" subfolder, so the second path cannot be opened for writing.
    // In that row the save fails, no file appears, and the title must still begin with "opened.lum
    // - ".
    const QString saved = writable ? dir.filePath(QStringLiteral("saved.lum"))
                                   : dir.filePath(QStringLiteral("missing/saved.lum"));
    answerNextModal<QFileDialog>(this, [saved](QFileDialog *dialog) {
        chooseFileInDialog(dialog, saved);
        static_cast<QDialog *>(dialog)->accept();
    });
    mLogic->saveProfileFile();
    // Checks the premise of the row first: the file is there just when the path was writable. A
    // title check after a save that went the other way would prove nothing.
    QCOMPARE(QFile::exists(saved), writable);
    const QString named = QFileInfo(writable ? saved : opened).fileName();
    QVERIFY2(window->windowTitle().startsWith(named + QStringLiteral(" - ")),
             qPrintable(window->windowTitle()));
    mLogic->endExplorePhase(true);
}

void TestLUMMainGUIFiles::windowTitleNamesTheFile_data()
{
    // How the file is named to the program: from the file dialog, or on
    // the command line in the working folder.
    QTest::addColumn<QString>("given");
    // "%1" is replaced by the temporary folder, which is known only when the test runs.
    QTest::newRow("whole path") << "%1/opened.lum";
    QTest::newRow("bare name") << "opened.lum";
    QTest::newRow("relative path") << "./opened.lum";
}

// However the file is named, the window names it the same: by its name.
void TestLUMMainGUIFiles::windowTitleNamesTheFile()
{
    QFETCH(QString, given);
    QTemporaryDir dir;
    QVERIFY(writeProfiles({dir.filePath(QStringLiteral("opened.lum"))}));
    const QString before = QDir::currentPath();
    // Restores the working folder even when a failing check returns early. Being declared after
    // dir, the guard runs before dir is destroyed, so the temporary folder is no longer the
    // current one when it is removed.
    const auto back = qScopeGuard([before] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(dir.path()));
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // For the two rows without "%1", arg has nothing to replace and leaves the name as it is,
    // apart from a warning from Qt. Those names then resolve through the working folder set above.
    QVERIFY(mLogic->loadProfileFile(given.arg(dir.path()), QString()));
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 1, 20000);
    const QString title = MainWindow::getWindow()->windowTitle();
    QVERIFY2(title.startsWith(QStringLiteral("opened.lum - ")), qPrintable(title));
    mLogic->endExplorePhase(true);
}

// A file that cannot be read is said, and the profile that was open stays
// the one explored.
void TestLUMMainGUIFiles::unreadableFileKeepsTheOpenProfile()
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("opened.lum"));
    QVERIFY(ProfileGenerator::profile(ProfileGenerator::Options())
                    ->writeToFile(opened, ProfilerData::WriteSavedProfile));
    const QString cut = dir.filePath(QStringLiteral("cut.lum"));
    {
        // The inner scope closes both files, so the shortened copy is flushed to disk before it is
        // loaded.
        QFile whole(opened);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile part(cut);
        QVERIFY(part.open(QIODevice::WriteOnly));
        // Keeps the first half of the bytes, rounded down: a file of 1001 bytes is cut to 500. The
        // file exists and starts like a profile but breaks off, so the load begins and fails
        // later.
        part.write(whole.read(whole.size() / 2));
    }
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(mLogic->loadProfileFile(opened, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 1, 20000);
    QSignalSpy failed(mLogic->getWorkflow(), &LUMWorkflow::loadFileFailed);
    // Still true, since the file can be found; the failure is reported later, through
    // loadFileFailed.
    QVERIFY(mLogic->loadProfileFile(cut, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    // The second start of the explore phase belongs to the first profile, which is taken up again
    // after the failure. The source file compared below tells it from the cut one.
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 2, 20000);
    QTRY_VERIFY(mLogic->inExplorePhase());
    const ProfilerData *profile = mLogic->profilerDataSelection()->currentProfilerData();
    QVERIFY(profile);
    QCOMPARE(profile->sourceLumFile(), opened);
    QVERIFY2(MainWindow::getWindow()->windowTitle().startsWith(QStringLiteral("opened.lum - ")),
             qPrintable(MainWindow::getWindow()->windowTitle()));
    // Message boxes that came up under the main window would otherwise stay open past the end of
    // this test.
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>())
        box->close();
    mLogic->endExplorePhase(true);
}

// A critical error of the profile that was open restarts the session two
// seconds later; a profile opened meanwhile must not lose its sources to it.
void TestLUMMainGUIFiles::restartDueForTheOldProfileSparesTheNewOne()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.lum"));
    const QString second = dir.filePath(QStringLiteral("second.lum"));
    QVERIFY(writeProfiles({first, second}));
    // Only the restart planted below may be due: the profiles' own errors
    // (no report definitions beside the test) restart nothing.
    qputenv("STRIX_NO_RESTART_ON_CRITICAL_ERROR", "1");
    // Environment values are cached, so a change shows only once the cache is dropped. The guard
    // below does the same after removing the variable, so later tests do not see it.
    discardEnvCache();
    const auto restore = qScopeGuard([] {
        qunsetenv("STRIX_NO_RESTART_ON_CRITICAL_ERROR");
        discardEnvCache();
    });
    GuiExceptionHandler *handler = mLogic->exceptionHandler();
    QVERIFY(handler);
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    // Counts restarts that really fire, as opposed to the pending state asked for below.
    QSignalSpy restarts(handler, &GuiExceptionHandler::restartSession);
    QVERIFY(mLogic->loadProfileFile(first, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 1, 20000);
    handler->delayedRestartSession();
    // Without a restart pending at this point, the checks after the second load would pass for no
    // reason.
    QVERIFY(handler->isRestartPending());
    QVERIFY(mLogic->loadProfileFile(second, QString()));
    // Checked straight after the call, without running the event loop: starting the load has to
    // drop the restart itself, not the end of the load, which could come after the two seconds.
    QVERIFY(!handler->isRestartPending());
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 2, 20000);
    QCOMPARE(restarts.count(), 0);
    QVERIFY(!handler->isRestartScheduled());
    QCOMPARE(mLogic->profilerDataSelection()->currentProfilerData()->sourceLumFile(), second);
    mLogic->endExplorePhase(true);
}

// Closing a profile while a question is open puts the welcome page off for
// a second; a profile opened meanwhile, whose load may take longer on a
// busy machine, must not be ended by it.
void TestLUMMainGUIFiles::welcomePageDueForTheOldProfileSparesTheNewOne()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.lum"));
    const QString second = dir.filePath(QStringLiteral("second.lum"));
    QVERIFY(writeProfiles({first, second}));
    QSignalSpy explored(mLogic.get(), &LUMMainGUI::explorePhaseStarted);
    QVERIFY(mLogic->loadProfileFile(first, QString()));
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 1, 20000);
    // The timer is reached by its object name, so renaming it in the window logic makes the next
    // check fail.
    auto *restart = mLogic->findChild<QTimer *>(QStringLiteral("RestartTimer"));
    QVERIFY(restart);
    // A child of the window but on the stack: it is destroyed when the test returns, before
    // cleanup destroys the window, so the window never deletes it.
    QDialog question(MainWindow::getWindow());
    question.setWindowModality(Qt::ApplicationModal);
    // show() rather than exec(), so the test goes on while the question blocks the window.
    question.show();
    // The page is put off only while the window is blocked, so this premise is checked before the
    // load.
    QVERIFY(GuiUtil::isWindowBlocked());
    // The load ends the old profile first, which puts its page off.
    QVERIFY(mLogic->loadProfileFile(second, QString()));
    // Starting the new load must already have stopped the timer that ending the old profile set
    // going; otherwise it could fire in the middle of the load.
    QVERIFY(!restart->isActive());
    question.hide();
    QTRY_COMPARE_WITH_TIMEOUT(explored.count(), 2, 20000);
    QVERIFY(mLogic->inExplorePhase());
    QCOMPARE(mLogic->profilerDataSelection()->currentProfilerData()->sourceLumFile(), second);
    // The timer must not have been started again while the second profile was loading.
    QVERIFY(!restart->isActive());
    mLogic->endExplorePhase(true);
}

void TestLUMMainGUIFiles::cancelledCompareDoesNothing()
{
    QSignalSpy started(mLogic.get(), &LUMMainGUI::loadProfilePhaseStarted);
    bool asked = false;
    answerNextModal<CompareProfilesDialog>(this, [&asked](CompareProfilesDialog *dialog) {
        asked = true;
        dialog->reject();
    });
    mLogic->openCompareProfilesDialog();
    QVERIFY(asked);
    QCOMPARE(started.count(), 0);
    // The dialog must not stay behind as a child of the logic or of the window after it was
    // cancelled.
    QVERIFY(!mLogic->findChild<CompareProfilesDialog *>());
    QVERIFY(!MainWindow::getWindow()->findChild<CompareProfilesDialog *>());
}

void TestLUMMainGUIFiles::compareNamesTheMissingFile_data()
{
    // Each field: a file that is there, one that is not, or nothing.
    QTest::addColumn<QString>("baselineField");
    QTest::addColumn<QString>("currentField");
    // "%1" stands for the folder of the files.
    QTest::addColumn<QString>("said");
    const QString notFound = QStringLiteral("The file could not be found:\n%1/");
    // With both files absent only the baseline is named, so the baseline is looked for first.
    QTest::newRow("both missing") << "missing"
                                  << "missing" << notFound + "base.lum";
    QTest::newRow("baseline missing") << "missing"
                                      << "there" << notFound + "base.lum";
    QTest::newRow("current missing") << "there"
                                     << "missing" << notFound + "current.lum";
    QTest::newRow("both empty")
        << "empty"
        << "empty"
        << "No baseline profile file and no current profile file were given.";
    QTest::newRow("baseline empty") << "empty"
                                    << "there"
                                    << "No baseline profile file was given.";
    QTest::newRow("current empty") << "there"
                                   << "empty"
                                   << "No current profile file was given.";
    // Two rules in one row: a field of spaces counts as empty, and empty fields are reported
    // before missing files. The baseline is absent too, yet the message is about the current one.
    QTest::newRow("current blank") << "missing"
                                   << "  "
                                   << "No current profile file was given.";
}

void TestLUMMainGUIFiles::compareNamesTheMissingFile()
{
    QFETCH(QString, baselineField);
    QFETCH(QString, currentField);
    QFETCH(QString, said);
    QTemporaryDir dir;
    // Turns a kind from the table into the text for a field: "empty" gives no text, blanks are
    // passed on as they are, "there" gives a path with a file behind it, and "missing" gives the
    // path alone.
    const auto field = [&dir](const QString &kind, const QString &name) -> QString {
        if (kind == QLatin1String("empty"))
            return QString();
        if (kind.trimmed().isEmpty())
            return kind;
        const QString path = dir.filePath(name);
        if (kind == QLatin1String("there")) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return QString();
            // The content does not matter here: no row has both files present, so no load is
            // started and the file is never read as a profile.
            file.write("<profile/>");
        }
        return path;
    };
    const QString baseline = field(baselineField, QStringLiteral("base.lum"));
    const QString current = field(currentField, QStringLiteral("current.lum"));

    QSignalSpy started(mLogic.get(), &LUMMainGUI::loadProfilePhaseStarted);
    bool okEnabled = false;
    answerNextModal<CompareProfilesDialog>(
        this, [baseline, current, &okEnabled](CompareProfilesDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("mBaselineProfileLineEdit"))
                ->setText(baseline);
            dialog->findChild<QLineEdit *>(QStringLiteral("mCurrentProfileLineEdit"))
                ->setText(current);
            const auto *buttons = dialog->findChild<QDialogButtonBox *>();
            // OK is expected to be enabled in all rows, even with both fields empty, as the fields
            // are judged only after the dialog is accepted.
            okEnabled = buttons && buttons->button(QDialogButtonBox::Ok)->isEnabled();
            dialog->accept();
        });
    QString title;
    QString text;
    // After the box the dialog is back with both fields as they were given.
    bool back = false;
    QString baselineBack;
    QString currentBack;
    answerNextModal<QMessageBox>(this, [&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        // Registered from inside the box's handler and before its OK is clicked, because the
        // dialog comes back as soon as the box is closed, still within the one
        // openCompareProfilesDialog call.
        answerNextModal<CompareProfilesDialog>(this, [&](CompareProfilesDialog *dialog) {
            back = true;
            baselineBack = dialog->findChild<QLineEdit *>(
                                         QStringLiteral("mBaselineProfileLineEdit"))->text();
            currentBack = dialog->findChild<QLineEdit *>(
                                        QStringLiteral("mCurrentProfileLineEdit"))->text();
            dialog->reject();
        });
        box->button(QMessageBox::Ok)->click();
    });
    mLogic->openCompareProfilesDialog();
    QVERIFY(okEnabled);
    QCOMPARE(title, QStringLiteral("Compare Profile Files"));
    // Only the messages about a file carry "%1". With the folder /tmp/x the row "both missing"
    // expects the text to end in /tmp/x/base.lum; the others are compared as they stand.
    QCOMPARE(text, said.contains(QLatin1String("%1")) ? said.arg(dir.path()) : said);
    QVERIFY(back);
    QCOMPARE(baselineBack, baseline);
    // In the blank row this is two spaces, so the field must come back untrimmed although it was
    // treated as empty.
    QCOMPARE(currentBack, current);
    QCOMPARE(started.count(), 0);
    QCOMPARE(mLogic->getWorkflow()->getCurrentPhase(), LUMWorkflow::ConfigPhase);
}

// The macro needs only the class declaration above, so the remaining tests can be defined after
// it.
QTEST_MAIN(TestLUMMainGUIFiles)
void TestLUMMainGUIFiles::jsonExportWritesTheSelectedProfile()
{
    ProfileGenerator::Options options;
    options.samples = 3;
    options.ranks = 1;
    const std::unique_ptr<ProfilerData> profile
            = ProfileGenerator::readBack(*ProfileGenerator::profile(options));
    // The selection is given a bare pointer while the test keeps ownership, so it has to be
    // cleared before the profile is destroyed.
    QVERIFY(mLogic->profilerDataSelection()->setProfilerData(profile.get()));
    QTemporaryDir dir;

    // The named form, as the offline export calls it.
    const QString named = dir.filePath(QStringLiteral("named.json"));
    QVERIFY(mLogic->exportJson(named));
    QFile namedFile(named);
    QVERIFY(namedFile.open(QIODevice::ReadOnly));
    const QJsonDocument document = QJsonDocument::fromJson(namedFile.readAll());
    // The three samples asked for in the options must come out as samples.count in the exported
    // object.
    QCOMPARE(document.object().value(QStringLiteral("samples")).toObject()
                     .value(QStringLiteral("count")).toInt(),
             3);

    // The command asks for the name and says where it wrote.
    const QString chosen = dir.filePath(QStringLiteral("chosen.json"));
    QString caption;
    answerNextModal<QFileDialog>(this, [chosen, &caption](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        chooseFileInDialog(dialog, chosen);
        static_cast<QDialog *>(dialog)->accept();
    });
    mLogic->exportJson();
    QCOMPARE(caption, QStringLiteral("Export Profile Data as JSON"));
    QVERIFY(QFile::exists(chosen));
    QCOMPARE(MainWindow::getWindow()->statusBar()->currentMessage(),
             QStringLiteral("JSON successfully exported to %1").arg(chosen));
    // Done while the profile still exists; it is deleted when the test returns, and the selection
    // would be left pointing at it until cleanup.
    mLogic->profilerDataSelection()->setProfilerData(nullptr);
}

void TestLUMMainGUIFiles::jsonExportWithoutAProfileWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.json"));
    QVERIFY(!mLogic->exportJson(path));
    bool asked = false;
    // The handler is there only for the wrong case: if a file dialog did open, it would be
    // rejected and noted instead of blocking the test.
    answerNextModal<QFileDialog>(this, [&asked](QFileDialog *dialog) {
        asked = true;
        dialog->reject();
    });
    mLogic->exportJson();
    QVERIFY(!asked);
    QVERIFY(!QFile::exists(path));
}

void TestLUMMainGUIFiles::chosenPositionShowsInTheCodeView()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hot.c"));
    QFile source(path);
    QVERIFY(source.open(QIODevice::WriteOnly));
    for (int line = 1; line <= 20; ++line)
        source.write("int x;\n");
    // Closed before the signal, so the whole text is on disk when the view reads it.
    source.close();
    QSignalSpy displayed(mLogic.get(), &MainGUI::fileDisplayed);
    emit mLogic->selectedPositionChanged(QStringLiteral("hot"), path, 12,
                                         LUM::PositionChangeReason::CallTreeSelection);
    // Compared without a wait: the file must be displayed, and just once, by the time the emit
    // returns.
    QCOMPARE(displayed.size(), 1);
    QCOMPARE(displayed.first().first().toString(), path);
}

#include "tst_lummainguifiles.moc"
