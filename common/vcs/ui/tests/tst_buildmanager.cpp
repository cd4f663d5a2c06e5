// The build manager running real "sh -c" builds through BuildCommandImpl
// behind the in-process portal, with its output dock, actions, settings
// dialog and session element.
#include "common/launch/buildcommand.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/vcs/ui/buildconfigdialog.h"
#include "common/vcs/ui/buildmanager.h"
#include "common/vcs/ui/buildoutputdockwidget.h"
#include "debugger/logbook/logmessage.h"

#include "testing/inprocessportal.h"

#include <QApplication>
#include <QAction>
#include <QDomDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// A GUI whose editing permission is a plain flag, so a test can switch editing on and off by
// itself and watch how the manager's actions follow.
class TestGUI : public MainGUI
{
public:
    TestGUI()
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
    }
    bool isEditingAllowed() const override { return editing; }
    // Sets the flag before it sends the signal, so a slot that asks isEditingAllowed() while
    // handling the signal already reads the new value.
    void allowEditing(bool allowed)
    {
        editing = allowed;
        emit editingAllowed(allowed);
    }
    bool editing = true;
};

// Returns the viewer's text, one entry per paragraph. The output dock must exist, since it is
// dereferenced here: a new manager has none until a build or checkOrCreateBuildOutputDockWidget()
// makes it. An empty viewer still gives one empty entry, so first() and last() are valid on the
// result.
QStringList paragraphs(const BuildManager &manager)
{
    return manager.outputDock()->viewer()->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

// init() gives each test a new GUI and manager, while the portal and the temporary directory serve
// the whole run. Builds finish through the event loop, so the tests create their signal spy before
// starting a build and then wait with the QTRY macros, which keep events moving. Tests that expect
// no end signal look for the abort line in the output instead.
class tst_BuildManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void failingBuild();
    void successfulBuild();
    void abortShowsNoFailure();
    void buildAndAbortNeverBothEnabled();
    void emptySettingsOpenTheDialog();
    void configDialogIsMadeByItsFirstUse();
    void cancelledDialogStartsNothingLater();
    void noProxyBetweenPortalChanges();
    void portalChangeEndsRunningBuild_data();
    void portalChangeEndsRunningBuild();
    void chosenCommandFile_data();
    void chosenCommandFile();
    void chosenScriptRuns();
    void sessionElement();
    void emptySessionElementLoadsDefaults();
    void viewerKeepsLastParagraphs();
    void floodKeepsOrderAndEnd();
    void dockToolBar();

private:
    // Working directory of the builds. It outlives the single test, so files made in it, such as
    // the script of chosenScriptRuns(), stay until the run ends.
    QTemporaryDir m_dir;
    // Declared before the manager, which is built with a pointer to it, so that member destruction
    // also takes the manager down first.
    std::unique_ptr<TestGUI> m_gui;
    std::unique_ptr<BuildManager> m_manager;
};

void tst_BuildManager::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Comes before the first init(), so that every manager of these tests is created with the
    // in-process portal in place.
    QVERIFY(Portal::setLocalPortal(new InProcessPortal));
    // Lets the spy in failingBuild() store the logged messages as QVariants and read them back by
    // type.
    qRegisterMetaType<LogMessage>();
}

void tst_BuildManager::init()
{
    m_gui = std::make_unique<TestGUI>();
    m_manager = std::make_unique<BuildManager>(m_gui.get());
}

// Tears down in reverse order of use: the running build, the manager, the GUI it points to, and
// last the window that the GUI was constructed on. The next init() asks for the window again
// through TestGUI.
void tst_BuildManager::cleanup()
{
    // A test that fails halfway can leave its "sleep 30" running; aborting here keeps that build
    // from reaching into the next test.
    if (m_manager && m_manager->isRunning())
        m_manager->abort();
    m_manager.reset();
    m_gui.reset();
    MainWindow::destroyWindow();
}

void tst_BuildManager::cleanupTestCase()
{
    Portal::setLocal(false);
}

// The command writes one line to each output stream and exits with 3, so that both streams, the
// exit code in the last line and the two log messages can be checked from one run.
void tst_BuildManager::failingBuild()
{
    QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    m_manager->smoketestOnly_build(QStringLiteral("echo o; echo e >&2; exit 3"), m_dir.path());
    // Holds as soon as the start call returns, before the event loop has run.
    QVERIFY(m_manager->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QVERIFY(!m_manager->isRunning());
    const QStringList lines = paragraphs(*m_manager);
    QVERIFY2(lines.contains(QStringLiteral("o")), qPrintable(lines.join('|')));
    QVERIFY(lines.contains(QStringLiteral("e")));
    // The failure line comes after the line with the build time, which is therefore looked up as
    // the last but one. The "0 seconds" there relies on a command that ends almost at once.
    QCOMPARE(lines.last(), QStringLiteral("Build failed with exit code: 3"));
    QVERIFY(lines.at(lines.size() - 2).contains(QStringLiteral(" - build time: 0 seconds")));
    QStringList texts;
    for (const QList<QVariant> &arguments : logged)
        texts << arguments.first().value<LogMessage>().text();
    // Exactly one message for the start and one for the end. The size is checked before first()
    // and last() are used, as those need a list that is not empty.
    QCOMPARE(texts.size(), 2);
    QVERIFY(QRegularExpression(QStringLiteral("^Build started at \\d\\d:\\d\\d:\\d\\d\\.$"))
                .match(texts.first())
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^Build failed at \\d\\d:\\d\\d:\\d\\d\\.$"))
                .match(texts.last())
                .hasMatch());
}

void tst_BuildManager::successfulBuild()
{
    QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
    m_manager->smoketestOnly_build(QStringLiteral("pwd"), m_dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    const QStringList lines = paragraphs(*m_manager);
    QVERIFY(lines.first().endsWith(
        QStringLiteral(" - Running 'pwd' in '%1'").arg(m_dir.path())));
    // The shell may print the directory with symbolic links resolved, so the expected path is made
    // canonical. The first and last lines quote the directory as it was passed in and are compared
    // with the plain path.
    QVERIFY(lines.contains(QFileInfo(m_dir.path()).canonicalFilePath()));
    // With exit code 0 no failure line follows, so the line with the build time is itself the last
    // one.
    QVERIFY(lines.last().contains(QStringLiteral(" - Finished 'pwd' in '%1' - build time: ")
                                      .arg(m_dir.path())));
}

void tst_BuildManager::abortShowsNoFailure()
{
    QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
    m_manager->smoketestOnly_build(QStringLiteral("echo going; sleep 30"), m_dir.path());
    // Waiting for the first output makes sure the abort hits a shell that is already running its
    // command, not one that is still starting.
    QTRY_VERIFY_WITH_TIMEOUT(paragraphs(*m_manager).contains(QStringLiteral("going")), 10000);
    QVERIFY(m_manager->abortAvailable());
    m_manager->abort();
    // The state changes within abort() itself, while the closing line in the viewer may come later
    // and is therefore waited for.
    QVERIFY(!m_manager->isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(paragraphs(*m_manager).last(), QStringLiteral("Build has been aborted"),
                              10000);
    // Gives events that are still pending the chance to add a failure line or send the end signal.
    // Without this the checks below could pass too early.
    QCoreApplication::processEvents();
    const QStringList lines = paragraphs(*m_manager);
    QVERIFY(lines.at(lines.size() - 2).contains(QStringLiteral(" - Finished '")));
    for (const QString &line : lines)
        QVERIFY(!line.startsWith(QStringLiteral("Build failed")));
    // An aborted build does not send the end signal, so code that waits for that signal would not
    // hear of an abort.
    QVERIFY(ended.isEmpty());
    QCOMPARE(m_manager->outputDock()->commandLabelText(), QStringLiteral("Build has been aborted"));
}

// Walks through the combinations of running and editing. Building and configuring need editing
// allowed and no running build; aborting needs editing allowed and a running build. With editing
// forbidden all three are off, whether a build runs or not.
void tst_BuildManager::buildAndAbortNeverBothEnabled()
{
    QAction *build = m_manager->createBuildAction(false, true);
    QAction *configure = m_manager->createConfigureBuildAction();
    QAction *abort = m_manager->createAbortAction();
    QCOMPARE(build->text(), QStringLiteral("&Build"));
    QCOMPARE(build->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QCOMPARE(configure->text(), QStringLiteral("Configure Build..."));
    // Without this role Qt may judge the entry by its text and move it to the application menu on
    // macOS.
    QCOMPARE(configure->menuRole(), QAction::NoRole);
    QCOMPARE(abort->text(), QStringLiteral("&Abort"));
    // A failing check inside the lambda returns from the lambda alone. The test is marked as
    // failed, but the steps after it still run.
    const auto check = [&](bool buildOn, bool abortOn) {
        QCOMPARE(build->isEnabled(), buildOn);
        QCOMPARE(configure->isEnabled(), buildOn);
        QCOMPARE(abort->isEnabled(), abortOn);
        QVERIFY(!(build->isEnabled() && abort->isEnabled()));
    };
    check(true, false);
    // Changes the reported state without starting a process, so the action states can be tested
    // without timing.
    m_manager->notifyBuildRunning(true);
    check(false, true);
    m_gui->allowEditing(false);
    check(false, false);
    // The end of the build does not bring the build action back while editing is still forbidden;
    // that takes the allowEditing(true) below.
    m_manager->notifyBuildRunning(false);
    check(false, false);
    m_gui->allowEditing(true);
    check(true, false);
}

// A new manager has neither command nor directory, so build() shows the dialog instead of
// starting. The request stays pending: once usable settings are applied, the build starts without
// a second call to build().
void tst_BuildManager::emptySettingsOpenTheDialog()
{
    QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
    m_manager->build();
    BuildConfigDialog *dialog = m_manager->configDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->buildCommand(), QString());
    QCOMPARE(dialog->workingDir(), QString());
    // Confirming with both still empty opens the dialog again.
    dialog->findChild<QPushButton *>(QStringLiteral("mApplyButton"))->click();
    // Waits because the dialog may come back through the event loop and not within the click.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
    QVERIFY(!m_manager->isRunning());
    dialog->setBuildCommand(QStringLiteral("echo built"))->setWorkingDir(m_dir.path());
    dialog->findChild<QPushButton *>(QStringLiteral("mApplyButton"))->click();
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QVERIFY(paragraphs(*m_manager).contains(QStringLiteral("built")));
}

void tst_BuildManager::configDialogIsMadeByItsFirstUse()
{
    // Nothing but the manager's own use makes the dialog, and only once.
    const auto dialogs = [] {
        // Counts the dialogs among all widgets of the application, visible or not. The cast gives
        // null for any other widget type, which adds 0.
        int count = 0;
        for (QWidget *widget : QApplication::allWidgets())
            count += qobject_cast<BuildConfigDialog *>(widget) ? 1 : 0;
        return count;
    };
    // init() has already built a manager, so a count of 0 shows that its constructor makes no
    // dialog.
    QCOMPARE(dialogs(), 0);
    m_manager->openBuildConfigDialog();
    BuildConfigDialog *dialog = m_manager->configDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialogs(), 1);
    m_manager->openBuildConfigDialog();
    QCOMPARE(m_manager->configDialog(), dialog);
    QCOMPARE(dialogs(), 1);
}

// Escape has to drop the build that was waiting for settings. If it stayed pending, applying the
// dialog later, when it was opened merely to configure, would start that old request.
void tst_BuildManager::cancelledDialogStartsNothingLater()
{
    m_manager->build();
    BuildConfigDialog *dialog = m_manager->configDialog();
    QVERIFY(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    m_manager->openBuildConfigDialog();
    dialog->setBuildCommand(QStringLiteral("echo unwanted"))->setWorkingDir(m_dir.path());
    dialog->findChild<QPushButton *>(QStringLiteral("mApplyButton"))->click();
    // Runs whatever the click has queued, so that a build started with a delay would show up in
    // the checks below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!m_manager->isRunning());
    // No dock means that no build got as far as showing output. The settings applied in the dialog
    // are stored all the same.
    QCOMPARE(m_manager->outputDock(), nullptr);
    QCOMPARE(m_manager->buildCommand(), QStringLiteral("echo unwanted"));
}

// Between the two portal notifications the manager has no proxy. build() then reports in the
// viewer that it cannot start, and abort() leaves the manager idle. After the second notification
// a proxy exists again and the settings given in between are used.
void tst_BuildManager::noProxyBetweenPortalChanges()
{
    m_manager->onSourceCodePortalAboutToChange();
    QCOMPARE(m_manager->proxy(), nullptr);
    // With empty settings build() would open the dialog and not reach the missing proxy.
    m_manager->onBuildConfigurationRequested(QStringLiteral("echo x"), m_dir.path());
    m_manager->build();
    QVERIFY(!m_manager->isRunning());
    QVERIFY(paragraphs(*m_manager).last().startsWith(QStringLiteral("The build cannot be started")));
    m_manager->abort();
    QVERIFY(!m_manager->isRunning());

    QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
    m_manager->onSourceCodePortalChanged(Portal::getSourceCodeReaderInstance());
    QVERIFY(m_manager->proxy());
    m_manager->build();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QVERIFY(paragraphs(*m_manager).contains(QStringLiteral("x")));
}

void tst_BuildManager::portalChangeEndsRunningBuild_data()
{
    // In the first row the connection is announced as going down before the new portal arrives; in
    // the second the new portal comes without warning. Both have to end the build in the same way.
    QTest::addColumn<bool>("aboutToChange");
    QTest::newRow("connection goes down") << true;
    QTest::newRow("portal replaced") << false;
}

void tst_BuildManager::portalChangeEndsRunningBuild()
{
    QFETCH(bool, aboutToChange);
    QAction *build = m_manager->createBuildAction(false, false);
    QAction *abort = m_manager->createAbortAction();
    QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
    m_manager->smoketestOnly_build(QStringLiteral("echo going; sleep 30"), m_dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(paragraphs(*m_manager).contains(QStringLiteral("going")), 10000);
    QVERIFY(!build->isEnabled());
    QVERIFY(abort->isEnabled());
    if (aboutToChange)
        m_manager->onSourceCodePortalAboutToChange();
    m_manager->onSourceCodePortalChanged(Portal::getSourceCodeReaderInstance());
    // State and actions are right as soon as the notification returns. The closing line is checked
    // after events have been processed.
    QVERIFY(!m_manager->isRunning());
    QVERIFY(build->isEnabled());
    QVERIFY(!abort->isEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(paragraphs(*m_manager).last(), QStringLiteral("Build has been aborted"));
    QCOMPARE(m_manager->outputDock()->commandLabelText(), QStringLiteral("Build has been aborted"));
    // A build ended by a portal change counts as aborted, so no end signal is sent here either.
    QVERIFY(ended.isEmpty());
}

void tst_BuildManager::chosenCommandFile_data()
{
    // Each row gives the chosen file, the directory before, and the command and directory expected
    // after. A file in the working directory becomes relative to it, and an empty directory is
    // filled from the file: "/usr/src/app/build.sh" gives "./build.sh" in "/usr/src/app".
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("newWorkingDir");
    QTest::newRow("empty directory") << "/usr/src/app/build.sh" << "" << "./build.sh"
                                     << "/usr/src/app";
    // The trailing slash does not make it another directory, and it is kept as typed.
    QTest::newRow("same directory") << "/usr/src/app/build.sh" << "/usr/src/app/" << "./build.sh"
                                    << "/usr/src/app/";
    QTest::newRow("other directory") << "/usr/src/app/build.sh" << "/tmp"
                                     << "/usr/src/app/build.sh" << "/tmp";
    // A path with blanks is put in single quotes for the shell. A quote inside it closes the
    // quoting, follows as an escaped quote and opens the quoting again, so it's becomes it'\''s;
    // the backslash is doubled here for C++.
    QTest::newRow("blanks") << "/my dir/it's.sh" << "/elsewhere" << "'/my dir/it'\\''s.sh'"
                            << "/elsewhere";
    QTest::newRow("blanks here") << "/my dir/b c.sh" << "" << "'./b c.sh'" << "/my dir";
    // An empty file name, which a cancelled file dialog returns, leaves both fields alone.
    QTest::newRow("cancelled") << "" << "/w" << "old" << "/w";
}

void tst_BuildManager::chosenCommandFile()
{
    QFETCH(QString, file);
    QFETCH(QString, workingDir);
    QFETCH(QString, command);
    QFETCH(QString, newWorkingDir);
    BuildConfigDialog dialog(nullptr);
    // The old command makes a call that changes nothing visible, as the cancelled row expects.
    dialog.setBuildCommand(QStringLiteral("old"))->setWorkingDir(workingDir);
    dialog.applyChosenCommandFile(file);
    QCOMPARE(dialog.buildCommand(), command);
    QCOMPARE(dialog.workingDir(), newWorkingDir);
}

void tst_BuildManager::chosenScriptRuns()
{
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("my tools")));
    // The blank in the directory name means that the absolute path works in the shell only if it
    // is quoted.
    const QString script = m_dir.filePath(QStringLiteral("my tools/build.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho script ran\n");
    // Closing writes the content out, and Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Covers both forms of command: with no directory the script runs as "./build.sh" from its own
    // directory, with the parent directory it runs by its quoted absolute path.
    for (const QString &workingDir : {QString(), m_dir.path()}) {
        BuildConfigDialog *dialog = m_manager->configDialog();
        dialog->setBuildCommand(QString())->setWorkingDir(workingDir);
        dialog->applyChosenCommandFile(script);
        // A new spy for each pass, so the second wait cannot be satisfied by the end of the first
        // build.
        QSignalSpy ended(m_manager.get(), &BuildManager::smoketestOnly_buildEnded);
        m_manager->smoketestOnly_build(dialog->buildCommand(), dialog->workingDir());
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        QVERIFY2(paragraphs(*m_manager).contains(QStringLiteral("script ran")),
                 qPrintable(paragraphs(*m_manager).join('|')));
    }
}

void tst_BuildManager::sessionElement()
{
    // The angle brackets check that the command is escaped on writing and restored on loading.
    m_manager->onBuildConfigurationRequested(QStringLiteral("make -j4 <all>"), QStringLiteral("/src"));
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("buildmanager"));
    m_manager->saveToXml(writer, false);
    writer.writeEndElement();
    QCOMPARE(xml, QStringLiteral("<buildmanager><build_command>make -j4 &lt;all&gt;</build_command>"
                                 "<build_working_directory>/src</build_working_directory>"
                                 "</buildmanager>"));
    QDomDocument document{QDomDocumentType()};
    QVERIFY(document.setContent(xml));
    // A second manager, so the values compared below can have come from nowhere but the XML.
    BuildManager other(m_gui.get());
    QVERIFY(other.loadFromXml(document.documentElement(), false));
    QCOMPARE(other.buildCommand(), QStringLiteral("make -j4 <all>"));
    QCOMPARE(other.workingDirectory(), QStringLiteral("/src"));
    QCOMPARE(other.defaultWorkingDirectory(), QStringLiteral("/src"));
}

// Elements that are empty and elements that are absent load alike, as "make" in the current
// directory. A manager that has loaded nothing differs: its settings stay empty and build() opens
// the dialog.
void tst_BuildManager::emptySessionElementLoadsDefaults()
{
    for (const char *xml : {"<buildmanager><build_command/><build_working_directory/></buildmanager>",
                            "<buildmanager/>"}) {
        QDomDocument document{QDomDocumentType()};
        QVERIFY(document.setContent(QByteArray(xml)));
        QVERIFY(m_manager->loadFromXml(document.documentElement(), false));
        QCOMPARE(m_manager->buildCommand(), QStringLiteral("make"));
        QCOMPARE(m_manager->workingDirectory(), QDir::currentPath());
        QCOMPARE(m_manager->defaultWorkingDirectory(), QDir::currentPath());
    }
}

void tst_BuildManager::viewerKeepsLastParagraphs()
{
    SimpleViewer viewer(nullptr);
    QCOMPARE(viewer.toPlainText(), QStringLiteral("Build Output Viewer"));
    viewer.clear();
    // Numbers 0 to 5099 are 5100 paragraphs. The viewer keeps the last 5000, so the first one left
    // reads "100".
    for (int i = 0; i < 5100; ++i)
        viewer.appendStandardOutput(QString::number(i));
    // Output is shown from the event loop, a slice at a time.
    QVERIFY(viewer.hasQueuedOutput());
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.hasQueuedOutput(), 5000);
    QCOMPARE(viewer.document()->blockCount(), SimpleViewer::MaximumParagraphs);
    QCOMPARE(viewer.document()->firstBlock().text(), QStringLiteral("100"));
    // A text with a line break becomes two paragraphs, and the colour has to reach the second one
    // as well.
    viewer.appendBuildError(QStringLiteral("bad\nworse"));
    const QTextBlock last = viewer.document()->lastBlock();
    QCOMPARE(last.text(), QStringLiteral("worse"));
    QCOMPARE(last.charFormat().foreground().color(), QColor(255, 0, 0));
    viewer.appendBuildMessage(QStringLiteral("done"));
    QCOMPARE(viewer.document()->lastBlock().charFormat().foreground().color(), QColor(48, 145, 41));
    // Binary output shows as text.
    viewer.appendStandardOutput(QString::fromLatin1(QByteArray("\0\x01\xff", 3)));
    // Shows the queued output at once, without waiting for the event loop.
    viewer.flush();
    QCOMPARE(viewer.document()->blockCount(), SimpleViewer::MaximumParagraphs);
    QVERIFY(viewer.isReadOnly());
}

void tst_BuildManager::floodKeepsOrderAndEnd()
{
    SimpleViewer viewer(nullptr);
    viewer.clear();
    // One text longer than the viewer keeps, then more, then a message:
    // the message comes last and the newest output stays.
    QStringList flood;
    // The 12000 numbers, "e1", "e2", "o" and "done" make 12004 paragraphs. With 5000 kept, the
    // first 7004 are dropped and the numbers start at "7004".
    for (int i = 0; i < 12000; ++i)
        flood << QString::number(i);
    viewer.appendStandardOutput(flood.join(QLatin1Char('\n')));
    viewer.appendStandardError(QStringLiteral("e1\ne2"));
    viewer.appendStandardOutput(QStringLiteral("o"));
    viewer.appendBuildMessage(QStringLiteral("done"));
    // A build message first brings out all output queued before it, so the queue is empty here
    // although no events have run.
    QVERIFY(!viewer.hasQueuedOutput());
    const QTextDocument *document = viewer.document();
    QCOMPARE(document->blockCount(), SimpleViewer::MaximumParagraphs);
    QCOMPARE(document->lastBlock().text(), QStringLiteral("done"));
    QCOMPARE(document->lastBlock().previous().text(), QStringLiteral("o"));
    // Blocks count from 0: of 5000, "done" is 4999, "o" is 4998 and "e2" is 4997, which is the
    // block count minus 3. Its colour shows that error output keeps its own format between the
    // other texts.
    QCOMPARE(document->findBlockByNumber(document->blockCount() - 3).text(), QStringLiteral("e2"));
    QCOMPARE(document->findBlockByNumber(document->blockCount() - 3).charFormat().foreground()
                 .color(), QColor(176, 16, 16));
    QCOMPARE(document->firstBlock().text(), QStringLiteral("7004"));

    // Clearing drops what is queued too.
    viewer.appendStandardOutput(QStringLiteral("late"));
    viewer.clear();
    QVERIFY(!viewer.hasQueuedOutput());
    QVERIFY(viewer.toPlainText().isEmpty());
}

void tst_BuildManager::dockToolBar()
{
    // Makes the dock without a build, so the tool bar is seen in its idle state: building enabled,
    // aborting disabled.
    m_manager->checkOrCreateBuildOutputDockWidget();
    BuildOutputDockWidget *dock = m_manager->outputDock();
    QVERIFY(dock);
    QCOMPARE(dock->objectName(), QStringLiteral("Build Output Dock Widget"));
    QCOMPARE(dock->windowTitle(), QStringLiteral("Build Output"));
    auto *toolBar = dock->findChild<QToolBar *>(QStringLiteral("Process Controls"));
    QVERIFY(toolBar);
    const QList<QAction *> actions = toolBar->actions();
    QCOMPARE(actions.size(), 2);
    QVERIFY(actions.first()->menu());
    QCOMPARE(actions.first()->menu()->actions().first()->text(), QStringLiteral("Configure Build..."));
    // If this action shared a shortcut with the one in the menu, Qt would treat the key as
    // ambiguous and trigger neither.
    QVERIFY(actions.first()->shortcut().isEmpty());
    QVERIFY(actions.first()->isEnabled());
    QVERIFY(!actions.last()->isEnabled());
    // A second call keeps the existing dock and with it the output shown so far.
    m_manager->checkOrCreateBuildOutputDockWidget();
    QCOMPARE(m_manager->outputDock(), dock);
}

QTEST_MAIN(tst_BuildManager)
#include "tst_buildmanager.moc"
