/*
 * Runs one build at a time through the portal's proxy: build() checks unsaved edits, command,
 * directory and proxy, prepares the dock and the clock, and sends the command off, after which the
 * proxy's signals report start, output and end. m_running decides whether the Build or the Abort
 * actions are enabled, so each change of it is followed by emitAvailability(). Finishing, failing,
 * abort() and the loss of the portal share onBuildAboutToFinish(), which writes the finish line
 * once per build. If the command or directory is missing, the form opens first and its answer
 * starts the build.
 */
#include "common/vcs/ui/buildmanager.h"

#include "common/editor/editorhost.h"
#include "common/editor/editormanager.h"
#include "common/launch/buildcommand.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/vcs/ui/buildconfigdialog.h"
#include "common/vcs/ui/buildoutputdockwidget.h"
#include "common/widgets/toplevelwindow.h"
#include "debugger/logbook/logmessage.h"
#include "platform/kiv-util/pathstring.h"

#include <QAction>
#include <QDir>
#include <QDomElement>
#include <QMenu>
#include <QMessageBox>
#include <QXmlStreamWriter>

namespace {

const char *const timeFormat = "hh:mm:ss";

QString now()
{
    return QTime::currentTime().toString(QLatin1String(timeFormat));
}

// A static inside a function is made on first use, so a maker can be registered at any time, even
// while other statics are being set up. Until then it is empty, which
// checkOrCreateBuildOutputDockWidget() tests for.
BuildManager::OutputViewMaker &theOutputViewMaker()
{
    static BuildManager::OutputViewMaker maker;
    return maker;
}

} // namespace

void BuildManager::setOutputViewMaker(OutputViewMaker maker)
{
    theOutputViewMaker() = std::move(maker);
}

// A null gui is allowed: editing then counts as allowed, no dock is made and the form has no
// parent. The current portal is taken over at once through the same slot that handles later
// changes; a null portal just leaves the manager without a proxy.
BuildManager::BuildManager(EditorHost *gui)
    : QObject(gui)
    , Saveable(QStringLiteral("BuildManager"), LoadLate, true)
    , m_gui(gui)
    , m_configDialogParent(gui ? TopLevelWindow::get() : nullptr)
{
    onSourceCodePortalChanged(Portal::getSourceCodeReaderInstance());
    if (m_gui)
        connect(m_gui, &EditorHost::editingAllowed, this, &BuildManager::onEditingAllowedChanged);
}

// Defined here because the unique_ptr members need the full types of the proxy and the form to
// delete them, and the header only declares those.
BuildManager::~BuildManager() = default;

BuildConfigDialog *BuildManager::configDialog() const
{
    if (m_configDialog)
        return m_configDialog.get();
    // The window starts sooner without it.
    auto *self = const_cast<BuildManager *>(this);
    // The getter is const but fills its cache on the first call, hence the cast. Connecting in the
    // same place ensures that each signal is connected only once. If the parent window has gone by
    // now, the QPointer gives null and the form has no parent.
    self->m_configDialog = std::make_unique<BuildConfigDialog>(m_configDialogParent.data());
    connect(m_configDialog.get(), &BuildConfigDialog::requestBuildConfiguration, self,
            &BuildManager::onBuildConfigurationRequested);
    // Nobody asked for a build after a dialog the user cancelled.
    connect(m_configDialog.get(), &QDialog::rejected, self,
            [self] { self->m_buildAfterConfiguration = false; });
    return m_configDialog.get();
}

BuildOutputDockWidget *BuildManager::outputDock() const
{
    return m_dock;
}

// While editing is allowed, exactly one of buildAvailable() and abortAvailable() is true; while it
// is not, both are false.
bool BuildManager::buildAvailable() const
{
    return (!m_gui || m_gui->isEditingAllowed()) && !m_running;
}

bool BuildManager::abortAvailable() const
{
    return (!m_gui || m_gui->isEditingAllowed()) && m_running;
}

void BuildManager::emitAvailability()
{
    emit buildAvailableChanged(buildAvailable());
    emit abortAvailableChanged(abortAvailable());
}

// Changes only the state and the actions: no dock text, log entry or clock goes with it. A
// repeated value emits nothing.
void BuildManager::notifyBuildRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emitAvailability();
}

void BuildManager::onEditingAllowedChanged()
{
    emitAvailability();
}

void BuildManager::log(const QString &text) const
{
    LogMessage::create(LogMessage::Information, text, CompactSet<int>()).log();
}

// The dock is held by a QPointer, so once it is destroyed it reads as null and the next build
// makes a new one. The maker may return null, which is why users of m_dock test it each time.
void BuildManager::checkOrCreateBuildOutputDockWidget()
{
    const OutputViewMaker &maker = theOutputViewMaker();
    if (m_dock || !m_gui || !maker)
        return;
    m_dock = maker(m_gui, this);
    if (m_dock)
        m_dock->show();
}

void BuildManager::showConfigDialog()
{
    BuildConfigDialog *dialog = configDialog();
    // The fields are filled from the stored values on each opening, so edits from a cancelled
    // round do not come back.
    dialog->setBuildCommand(m_buildCommand)->setWorkingDir(m_workingDirectory);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// A false result from the save prompt ends the call with nothing changed. After that there are
// three ways on: run the build, report the missing connection, or open the form and come back here
// through onBuildConfigurationRequested().
void BuildManager::build()
{
    if (m_gui && m_gui->getEditorManager()
        && !m_gui->getEditorManager()->promptAndSaveUnsavedChanges(QMessageBox::Ignore))
        return;
    if (!m_buildCommand.isEmpty() && !m_workingDirectory.isEmpty()) {
        // Between a portal's about-to-change and changed there is nobody to
        // run the build.
        if (!m_proxy) {
            checkOrCreateBuildOutputDockWidget();
            if (m_dock)
                m_dock->viewer()->appendBuildError(
                    tr("The build cannot be started: there is no connection to the host of "
                       "the source files."));
            return;
        }
        if (m_running) {
            // Closing the old record sets m_running to false, so onAboutToBuild() below sees a new
            // start and announces the availability again. It also comes before abortBuild(), so
            // that an immediate aborted() cannot precede the finish line.
            onBuildAboutToFinish();
            m_proxy->abortBuild();
        }
        // Has to come before executeBuild(): it clears the viewer, which would otherwise wipe
        // early output, and it sets the start time that onBuildStarted() prints.
        onAboutToBuild();
        if (m_dock)
            m_dock->setCommandLabelText(tr("Running '%1'").arg(m_buildCommand));
        m_proxy->executeBuild(m_workingDirectory, m_buildCommand);
        return;
    }
    // Only the directory has a fallback here, so the form opens with it filled in; a missing
    // command stays empty for the user to enter.
    if (m_workingDirectory.isEmpty())
        m_workingDirectory = m_defaultWorkingDirectory;
    m_buildAfterConfiguration = true;
    showConfigDialog();
}

// When nothing runs, no finish line is written but the proxy still gets the abort. Without a proxy
// only the record is closed.
void BuildManager::abort()
{
    // The build's record ends first: a portal that relays the back end's
    // aborted() at once must not put it before the finish line.
    BuildCommand *proxy = m_proxy.get();
    onBuildAboutToFinish();
    if (proxy)
        proxy->abortBuild();
}

void BuildManager::openBuildConfigDialog()
{
    showConfigDialog();
}

void BuildManager::onBuildConfigurationRequested(const QString &command,
                                                 const QString &workingDirectory)
{
    m_buildCommand = command;
    m_workingDirectory = workingDirectory;
    if (m_buildAfterConfiguration) {
        // Cleared before the call is queued, so that a later Ok from Configure Build only stores
        // the values. The call is queued so that the form's click handler returns before build()
        // prompts or opens the form again.
        m_buildAfterConfiguration = false;
        QMetaObject::invokeMethod(this, "build", Qt::QueuedConnection);
    }
}

void BuildManager::onAboutToBuild()
{
    checkOrCreateBuildOutputDockWidget();
    if (m_dock) {
        m_dock->viewer()->clear();
        m_dock->show();
        m_dock->raise();
    }
    if (!m_running) {
        m_running = true;
        emitAvailability();
    }
    // The wall-clock time is only for the texts; the duration comes from the elapsed timer, which
    // does not jump when midnight passes.
    m_startTime = QTime::currentTime();
    m_elapsed.start();
}

void BuildManager::onBuildStarted()
{
    // All texts go in with one arg() call: with chained calls, a %2 inside the command would be
    // taken for a place marker and replaced. The time is that of the request, not of this report.
    const QString text = tr("%1 - Running '%2' in '%3'")
                             .arg(m_startTime.toString(QLatin1String(timeFormat)), m_buildCommand,
                                  m_workingDirectory);
    if (m_dock) {
        m_dock->viewer()->appendBuildError(text);
        m_dock->setCommandLabelText(text);
    }
    log(tr("Build started at %1.").arg(m_startTime.toString(QLatin1String(timeFormat))));
}

// The check of m_running makes repeated calls harmless: after abort() has written the finish line,
// a later finished() from the proxy adds no second one.
void BuildManager::onBuildAboutToFinish()
{
    if (!m_running)
        return;
    m_running = false;
    emitAvailability();
    // The timer is invalid if notifyBuildRunning() set the state before a first build started
    // here; the time is then 0. Division cuts to whole seconds, so 3999 ms shows as 3.
    const qint64 seconds = m_elapsed.isValid() ? m_elapsed.elapsed() / 1000 : 0;
    const QString text = tr("%1 - Finished '%2' in '%3' - build time: %4 seconds")
                             .arg(m_startTime.toString(QLatin1String(timeFormat)), m_buildCommand,
                                  m_workingDirectory, QString::number(seconds));
    if (m_dock) {
        m_dock->raise();
        m_dock->viewer()->appendBuildMessage(text);
        m_dock->setCommandLabelText(text);
    }
}

void BuildManager::appendError(const QString &text)
{
    if (m_dock)
        m_dock->viewer()->appendBuildError(text);
}

void BuildManager::onBuildFinished()
{
    // Only the finish line depends on m_running; the log entry and the signal below follow in any
    // case.
    onBuildAboutToFinish();
    log(tr("Build finished at %1.").arg(now()));
    emit smoketestOnly_buildEnded();
}

void BuildManager::onBuildFailed(const QString &message)
{
    // Called before the message is added, so that the dock shows the finish line first and the
    // reason below it.
    onBuildAboutToFinish();
    appendError(message);
    log(tr("Build failed at %1.").arg(now()));
    emit smoketestOnly_buildEnded();
}

// Leaves m_running alone: abort(), build() and endOrphanedBuild() call onBuildAboutToFinish()
// before they ask for or report an abort.
void BuildManager::onBuildAborted()
{
    const QString text = tr("Build has been aborted");
    appendError(text);
    if (m_dock)
        m_dock->setCommandLabelText(text);
    log(tr("Build aborted at %1.").arg(now()));
}

void BuildManager::onBuildStdout(const QString &text)
{
    if (m_dock)
        m_dock->viewer()->appendStandardOutput(text);
}

void BuildManager::onBuildStderr(const QString &text)
{
    if (!m_dock)
        return;
    // Error output brings the dock to the front of docks tabbed with it; standard output does not.
    m_dock->raise();
    m_dock->viewer()->appendStandardError(text);
}

void BuildManager::endOrphanedBuild()
{
    // The proxy that would have reported the build's end is gone, so nothing
    // will ever end it: close its record as the user's abort would.
    if (!m_running)
        return;
    onBuildAboutToFinish();
    onBuildAborted();
}

// The viewer is cleared before endOrphanedBuild(), so that the finish and abort lines written
// there stay visible. The proxy goes first, which also ends its connections to this object.
void BuildManager::onSourceCodePortalAboutToChange()
{
    m_proxy.reset();
    if (m_dock)
        m_dock->viewer()->clear();
    endOrphanedBuild();
}

// Repeats the reset and the closing of the record because it can come without the about-to-change
// call, as it does from the constructor. After that call both steps find nothing left to do.
void BuildManager::onSourceCodePortalChanged(Portal *portal)
{
    m_proxy.reset();
    endOrphanedBuild();
    if (!portal)
        return;
    m_proxy = std::make_unique<BuildCommand>(portal, nullptr);
    if (m_proxy->objectId() < -1)
        qWarning("BuildCommandImpl given object ID %d", m_proxy->objectId());
    connect(m_proxy.get(), &BuildCommand::started, this, &BuildManager::onBuildStarted);
    connect(m_proxy.get(), &BuildCommand::finished, this, &BuildManager::onBuildFinished);
    connect(m_proxy.get(), &BuildCommand::failed, this, &BuildManager::onBuildFailed);
    connect(m_proxy.get(), &BuildCommand::aborted, this, &BuildManager::onBuildAborted);
    connect(m_proxy.get(), &BuildCommand::buildStdout, this, &BuildManager::onBuildStdout);
    connect(m_proxy.get(), &BuildCommand::buildStderr, this, &BuildManager::onBuildStderr);
}

void BuildManager::smoketestOnly_build(const QString &command, const QString &workingDirectory)
{
    // This starts a build by itself only if one was waiting for the form, hence the direct call of
    // build() after it.
    onBuildConfigurationRequested(command, workingDirectory);
    build();
}

// Resets the command as well as the directory. The directory is that of the first local entry
// point, so /src/app/main.cpp gives /src/app; without entry points it is the portal's working
// directory, and failing that the current directory of this process.
void BuildManager::setBuildDefaults()
{
    m_buildCommand = QStringLiteral("make");
    const QStringList entryPoints = m_gui && m_gui->getFileIndex()
        ? m_gui->getFileIndex()->getLocalEntryPointFilePaths()
        : QStringList();
    if (entryPoints.isEmpty()) {
        Maybe<QString> directory;
        if (Portal *portal = Portal::getSourceCodeReaderInstance()) {
            PortalUtils utils(portal, nullptr);
            directory = utils.workingDirectory();
        }
        m_workingDirectory = directory.isValid() ? directory.value() : QDir::currentPath();
    } else {
        m_workingDirectory = PathString(entryPoints.first()).path();
    }
    m_defaultWorkingDirectory = m_workingDirectory;
}

bool BuildManager::loadFromXml(const QDomElement &element, bool)
{
    // Defaults come first because a missing element and an empty one both read as empty text and
    // then leave the default in place. A saved directory becomes the default too, so build() falls
    // back to it when the user empties the field.
    setBuildDefaults();
    const QString command = element.firstChildElement(QStringLiteral("build_command")).text();
    if (!command.isEmpty())
        m_buildCommand = command;
    const QString directory =
        element.firstChildElement(QStringLiteral("build_working_directory")).text();
    if (!directory.isEmpty()) {
        m_workingDirectory = directory;
        m_defaultWorkingDirectory = directory;
    }
    return true;
}

// The element names must match those in loadFromXml(). The default directory is not written, and
// an empty command comes back as make.
void BuildManager::saveToXml(QXmlStreamWriter &writer, bool)
{
    writer.writeTextElement(QStringLiteral("build_command"), m_buildCommand);
    writer.writeTextElement(QStringLiteral("build_working_directory"), m_workingDirectory);
}

QAction *BuildManager::createBuildAction(bool withMenu, bool withShortcut)
{
    auto *action = new QAction(QIcon(QStringLiteral(":/build-32.png")), tr("&Build"), this);
    action->setIconText(tr("Build"));
    // The signal comes only with later changes, so a new action has to take the current state
    // itself.
    action->setEnabled(buildAvailable());
    connect(this, &BuildManager::buildAvailableChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &BuildManager::build);
    if (withMenu) {
        // QAction::setMenu() does not take ownership of the menu, so it needs a parent window or
        // the connection below to be deleted.
        auto *menu = new QMenu(m_gui ? TopLevelWindow::get() : nullptr);
        // Without a window to own it, the action does.
        if (!m_gui)
            connect(action, &QObject::destroyed, menu, &QObject::deleteLater);
        menu->addAction(createConfigureBuildAction());
        action->setMenu(menu);
    }
    // Optional because Qt treats a shortcut shared by two active actions as ambiguous and triggers
    // neither; the dock's own action goes without.
    if (withShortcut)
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    return action;
}

QAction *BuildManager::createConfigureBuildAction()
{
    auto *action = new QAction(tr("Configure Build..."), this);
    // On macOS Qt moves actions whose text starts with words such as "config" to the application
    // menu; this role keeps the action where it was added.
    action->setMenuRole(QAction::NoRole);
    action->setEnabled(buildAvailable());
    connect(this, &BuildManager::buildAvailableChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &BuildManager::openBuildConfigDialog);
    return action;
}

QAction *BuildManager::createAbortAction()
{
    auto *action = new QAction(QIcon(QStringLiteral(":/stop-32.png")), tr("&Abort"), this);
    action->setIconText(tr("Abort"));
    action->setEnabled(abortAvailable());
    connect(this, &BuildManager::abortAvailableChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &BuildManager::abort);
    return action;
}
