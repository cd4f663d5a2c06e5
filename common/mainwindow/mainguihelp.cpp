// The About text, the help viewer, the remote host named on the command
// line, the window title and the way back to the welcome page.

#include "common/mainwindow/maingui.h"

#include "common/config/kivconfig.h"
#include "common/config/remotelaunchsettings.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/idlelabel.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/viewer.h"
#include "common/mainwindow/welcomepage.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "common/utils/zorvaneglobals.h"
#include "common/widgets/guiutil.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/shutdownprogress.h"
#include "debugger/session/vsystem2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// The help viewer in the installation's directory of auxiliary programs,
// and where the tools' help collections are installed.
const char HelpViewerProgram[] = "Assistant";
// Joined to the install path, while the viewer's own name above is joined to the libexec path.
const char HelpDirectory[] = "Resources/help";
// The namespace the help collections under HelpDirectory are built with.
const char HelpNamespace[] = "example.tavrel.strix";

// The context is spelled out because free functions have no tr() of their own; the texts are
// looked up under the same name as the class's.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainGUI", text);
}

// A line of what the build recorded about itself, none where it recorded
// nothing: a label without a value tells the reader nothing.
QString recordedLine(const QString &pattern, const char *value)
{
    // The value must not be null, as its first character is read to see whether there is any text.
    // "Branch: %1" with "main" gives "Branch: main" and a line end; with an empty value not even a
    // blank line is left.
    return *value ? pattern.arg(QLatin1String(value)) + QLatin1Char('\n') : QString();
}

QString helpUrl(const QString &page)
{
    return QStringLiteral("qthelp://%1/doc/%2").arg(QLatin1String(HelpNamespace), page);
}

} // namespace

// Shared by the whole class. The guarded pointer turns null when the process object is destroyed,
// so a plain null test tells whether there is still an object to use.
QPointer<QProcess> MainGUI::assistant;

// The session may be null: the architecture and session ID lines are then left out. A brief text
// differs from the full one by a single blank line only.
QString MainGUI::getAboutText(bool brief, const VSystem2 *session)
{
    const bool verbose = suiteEnvFlag("VERBOSE_BUILD_INFO");
    const QString suite = QLatin1String(Branding::SuiteName);
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString name = tool ? tool->getFriendlyName() : QString();

    QString text = name + QLatin1Char('\n');
    // Without a current tool the name is empty. Every string contains the empty string, so the
    // "Part of" line is then skipped, just as it is when the suite's name already includes the
    // tool's.
    if (!suite.contains(name))
        text += translated("Part of %1.").arg(suite) + QLatin1Char('\n');
    text += translated("%1\n\n").arg(QLatin1String(Branding::CopyrightNotice));

    const QString version = QLatin1String(Version::STRIX_VERSION);
    // The constant only decides whether a version was recorded; the text shown comes from
    // sc_version().
    text += (version.isEmpty() ? translated("Built without version information.")
                               : translated("Version: %1").arg(sc_version()))
        + QLatin1Char('\n');
    if (verbose)
        text += recordedLine(translated("Branch: %1"), Version::VCS_BRANCH);
    text += recordedLine(translated("Build ID: %1"), Version::VCS_COMMIT_ID);
    text += recordedLine(translated("Review ID: %1"), Version::VCS_REVIEW_ID);
    text += recordedLine(translated("Patchset ID: %1"), Version::VCS_PATCHSET_ID);
    text += translated("Build Platform: %1")
                .arg(Version::buildhostPlatform())
        + QLatin1Char('\n');
    if (verbose)
        text += translated("Build Host: %1\n").arg(QLatin1String(Version::BUILDHOST_HOSTNAME));
    text += translated("Build Date: %1\n").arg(QLatin1String(Version::COMPILATION_DATETIME));
    if (!brief)
        text += QLatin1Char('\n');
    text += QLatin1Char('\n');

    if (session)
        text += translated("Target Architecture: %1")
                    .arg(SystemInfo::targetArchitectureToString(session->getTargetArchitecture()))
            + QLatin1Char('\n');
    text += translated("Frontend OS: %1\n").arg(sc_uname());
    // Only a remote launch has a daemon system to tell apart from the front end's. With no portal
    // the label stays, with nothing after it.
    if (RemoteLaunchManager::isAnyRemote()) {
        const Portal *portal = Portal::getInstance();
        text += translated("Daemon OS: %1\n").arg(portal ? portal->info().unixName() : QString());
    }
    const KIVConfig *config = KIVConfig::getInstance();
    text += translated("Nodes' OS: %1\n").arg(config ? config->getNodeOs() : QString());
    const QString backendVersion = config ? config->getKIVDebuggerVersion() : QString();
    // "unknown" stands in both when there is no configuration and when it holds no backend version
    // yet.
    text += translated("Last connected %1: %2")
                .arg(QStringLiteral("strix-backend"),
                     backendVersion.isEmpty() ? translated("unknown") : backendVersion);
    if (session)
        text += translated("\n\nLocal Session ID: %1").arg(session->sessionName());
    return text;
}

// Opens the help viewer, at the given page if there is one. A viewer that is not running is
// started with the page as an argument; one that is running gets the page through its standard
// input instead.
void MainGUI::launchAssistant(QString page)
{
    // Called directly, there is no sender, and a menu action is not a widget: in both cases an
    // error is shown over the main window. Only a widget that sent the signal becomes the parent
    // itself.
    QWidget *parent = qobject_cast<QWidget *>(sender());
    if (!parent)
        parent = &mWindow;

    const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const QString program
        = QDir(globals ? globals->libexecPath() : QString()).filePath(QLatin1String(HelpViewerProgram));
    const QString collection
        = QDir(QDir(globals ? globals->installPath() : QString()).filePath(QLatin1String(HelpDirectory)))
              .filePath(tool ? tool->getHelpCollectionFile() : QString());

    // Both files are checked only before the process object is made. A failed check leaves the
    // pointer null, so the next request checks again; once the object exists, later calls go
    // straight to its state.
    if (!assistant) {
        if (!QFileInfo(program).isExecutable()) {
            assistantError(tr("Could not find help executable - user help will be disabled."),
                           parent);
            return;
        }
        if (!QFileInfo(collection).isFile()) {
            assistantError(tr("Could not find help collection - user help will be disabled."),
                           parent);
            return;
        }
        // One viewer for the whole run, whichever tool asks; the
        // application takes it down with itself.
        assistant = new QProcess(QCoreApplication::instance());
        assistant->setObjectName(QStringLiteral("Assistant"));
        // What the viewer prints is of no use here: dropped as it comes.
        QProcess *process = assistant;
        // QProcess keeps unread output in memory, so without these two readers it would pile up
        // for as long as the viewer runs. The process is also the connection's context, which ends
        // the connection along with it.
        connect(process, &QProcess::readyReadStandardOutput, process,
                [process] { process->readAllStandardOutput(); });
        connect(process, &QProcess::readyReadStandardError, process,
                [process] { process->readAllStandardError(); });
    }

    // The object outlives the viewer's window: after the user closes the viewer, the next request
    // starts the same object again. A viewer that is still starting does not count as not running,
    // so its request goes on to the write below.
    if (assistant->state() == QProcess::NotRunning) {
        // Remote control has to be switched on at the start, since it is what makes the viewer
        // read the commands written further down.
        QStringList arguments {QStringLiteral("-collectionFile"), collection,
                               QStringLiteral("-enableRemoteControl")};
        if (!page.isEmpty())
            arguments << QStringLiteral("-showUrl") << helpUrl(page);
        assistant->start(program, arguments, QIODevice::ReadWrite);
        return;
    }
    // Already running and no page wanted: the viewer is left at whatever it shows.
    if (page.isEmpty())
        return;
    // The viewer's remote control reads commands ended by a NUL byte.
    QByteArray commands = QStringLiteral("setSource %1")
                              .arg(helpUrl(page))
                              .toUtf8();
    // Appended as a character: as a string literal the NUL would end the text at once and add
    // nothing. syncContents comes second because it brings the contents list to the page that
    // setSource has just opened.
    commands.append('\0');
    commands.append("syncContents");
    commands.append('\0');
    assistant->write(commands);
}

// Turns the remote host of the command line into the current launch settings and reconnects with
// them. Without a host the configuration is not touched.
void MainGUI::connectToRemoteSystemFromCmdLine()
{
    const ArgParser *parser = mArgParser ? mArgParser : ArgParser::commandLine;
    if (!parser || parser->getRemoteHost().isEmpty())
        return;
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;

    RemoteLaunchSettings settings;
    settings.keepAliveInterval = RemoteLaunchSettings::DefaultKeepAliveInterval;
    settings.localSourceFiles = false;
    settings.proxyThroughLogin = false;
    settings.host = parser->getRemoteHost();
    // The directory on the command line comes first, then this installation for "localhost"; for
    // another host the path keeps the default of a fresh settings object.
    if (!parser->getRemoteDirectory().isEmpty()) {
        settings.path = parser->getRemoteDirectory();
    } else if (settings.host == QLatin1String("localhost")) {
        // The same installation as this front end.
        if (const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance())
            settings.path = globals->installPath();
    }
    if (!parser->getRemoteScript().isEmpty())
        settings.script = parser->getRemoteScript();
    if (!parser->getSystemConfig().isEmpty()) {
        // Only the interactive tool's parser has a configuration of its own. For another kind the
        // cast gives null and the field keeps its default.
        settings.config = parser->getSystemConfig();
    } else if (const auto *interactive = dynamic_cast<const InteractiveToolArgParser *>(parser)) {
        if (!interactive->getConfig().isEmpty())
            settings.config = interactive->getConfig();
    }
    // The settings and the enabled flag go in before the reconnect, so that both are in place when
    // it runs.
    config->setCurrentRemoteLaunchSettings(settings);
    config->setRemoteLaunchEnabled(true);
    RemoteLaunchManager::reconnectKIVClient();
}

// Brings the window back to its welcome page, or quits instead if the run is meant to end here. It
// may put itself off through mRestartTimer, the timer finishShutdown starts after a session.
void MainGUI::showWelcomePage()
{
    // An automatic quit does not wait for an open question: it goes past the blocked-window test
    // below.
    const bool autoQuit = OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("QUIT"));
    if (GuiUtil::isWindowBlocked() && !autoQuit) {
        // A question is open: the page comes when it has been answered.
        mRestartTimer.start(1000);
        return;
    }
    mRestartTimer.stop();
    if (autoQuit) {
        quitWithExitCode(0);
        return;
    }

    RemoteLaunchManager *remote = RemoteLaunchManager::getInstance();
    bool goBack = false;
    // The one-session test is made on the first pass only, as the flag is never cleared here.
    if (!mWelcomePageShown) {
        mWelcomePageShown = true;
        const KIVConfig *config = KIVConfig::getInstance();
        if (config && (config->briskLaunchMode || config->isRunOnce())) {
            // A one-session run: over, unless a forwarded connection has to
            // be handed back first.
            if (remote && remote->isForwarding()) {
                // Only noted for now: the page is still prepared below, and the connection is
                // handed back at the very end.
                goBack = true;
            } else {
                quitWithExitCode(0);
                return;
            }
        }
    }

    if (!isWelcomePageShowing())
        mWindow.hideDockWidgets();
    if (mWelcomePage) {
        mWelcomePage->enableButtons();
        if (mWelcomeStack && mWelcomePageArea)
            mWelcomeStack->setCurrentWidget(mWelcomePageArea);
        // Only output there is is offered: a start that never began has none.
        const KIVOutputView *dock = getOutputView();
        // The button needs both a viewer and text in its document, and it stays off while
        // mHidePreviousOutputButton is set, as it is when the user ended the session from the File
        // button.
        const Viewer *output = dock ? dock->getViewer() : nullptr;
        const bool outputToShow = output && !output->document()->isEmpty();
        if (mHidePreviousOutputButton || !outputToShow)
            mWelcomePage->disableShowPreviousOutputButton();
        else
            mWelcomePage->enableShowPreviousOutputButton();
        mWelcomePage->setFocus(Qt::OtherFocusReason);
    }

    const Portal *portal = Portal::getInstance();
    // A lost connection is handed back in the same way as a finished forwarded run. Reverse
    // connections are enabled again only if neither applies.
    if (goBack || (portal && portal->isConnectionLost())) {
        if (remote)
            remote->goBack(true);
    } else if (mRemoteLaunchUiLogic) {
        mRemoteLaunchUiLogic->setReverseConnectEnabled(true);
    }
}

void MainGUI::updateWindowTitle(const QString &suffix)
{
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    // With the suffix "job1" the title starts "job1 - "; without one it starts at the tool's name.
    // The suffix is filled in before the rest is added, so a percent sign in it cannot be taken
    // for a place marker.
    QString title = suffix.isEmpty() ? QString() : tr("%1 - ").arg(suffix);
    title += tr("%1 - %2 %3")
                 .arg(tool ? tool->getFriendlyName() : QString(),
                      QLatin1String(Branding::SuiteName), QLatin1String(Version::PRODUCT_TITLE));
    mWindow.setWindowTitle(title);
    // During a session the idle label is left alone; killSession puts the version back.
    if (!mSessionStarted && mIdleLabel)
        mIdleLabel->setText(tr("%1 %2").arg(QLatin1String(Branding::SuiteName), sc_version()));
}

void MainGUI::connectShutdownProgress(VSystem2 *session)
{
    // The unique connection makes repeated calls for one session harmless: the slot still runs
    // once per signal. Qt can recognise the duplicate only because the slot is a member function,
    // not a lambda.
    if (session)
        connect(session, &VSystem2::jobShuttingDown, this, &MainGUI::showShutdownProgressDialog,
                Qt::UniqueConnection);
}
