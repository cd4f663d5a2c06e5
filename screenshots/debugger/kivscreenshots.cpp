#include "screenshots/debugger/kivscreenshots.h"

#include "screenshots/debugger/docksshown.h"
#include "screenshots/debugger/windowback.h"
#include "screenshots/picturedinstallation.h"

#include "common/config/filedialogdirectories.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/groupcolours.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/plistrow.h"
#include "common/portal/portal.h"
#include "common/portal/remotedirectoryinfo.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variableranges.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivvariableactor.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QMetaObject>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>

namespace {

const QString helloCPath = QStringLiteral("/home/user/kiv/examples/hello.c");
const QString helloFPath = QStringLiteral("/home/user/kiv/examples/hello.f");

// The controller's live-session flag is its own: the shell sets it when a
// session has started and clears it when it is killed. The guards set it
// for a while without a session, through the member as a derived class may
// name it.
struct LiveSessionFlag : KIVMainGUI
{
    static bool MainGUI::*member() { return &LiveSessionFlag::mSessionStarted; }
};

// Sets the live-session flag for its lifetime.
class LiveForAWhile
{
public:
    explicit LiveForAWhile(KIVMainGUI *gui)
        : mGui(gui)
        , mWasAlive(KIVScreenshots::isSessionAlive(gui))
    {
        KIVScreenshots::setSessionAlive(gui, true);
    }
    ~LiveForAWhile() { KIVScreenshots::setSessionAlive(mGui, mWasAlive); }
    LiveForAWhile(const LiveForAWhile &) = delete;
    LiveForAWhile &operator=(const LiveForAWhile &) = delete;

private:
    KIVMainGUI *mGui;
    bool mWasAlive;
};

// The threads answer of one rank: one thread with one frame.
ThreadsResponse *oneThreadAt(int rank, const QString &file, int line, const QString &function)
{
    auto *threads = new ThreadsResponse;
    auto *thread = new ThreadResponse;
    auto *stack = new StackResponse;
    auto *position = new PositionResponse(file, line, function);
    stack->addFrame(position->toFriendlyString(), position);
    stack->setFrame(0);
    thread->setStack(stack);
    // Numbered as the debugger numbers a process's first thread: a thread
    // without a number is named in no list or tool tip.
    thread->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(1));
    threads->addThread(thread);
    threads->setActive(ThreadsResponse::Index(0));
    threads->setNodeId(rank);
    return threads;
}

QDockWidget *dockNamed(const QString &objectName)
{
    MainWindow *window = MainWindow::getWindow();
    return window ? window->findChild<QDockWidget *>(objectName) : nullptr;
}

// The slot (a signature without arguments) when the widget has it: a
// widget without it is left alone, with no warning.
void invokeIfSlot(QWidget *widget, const char *slot)
{
    if (widget && widget->metaObject()->indexOfSlot(slot) >= 0) {
        const QByteArray name(slot, int(qstrlen(slot)) - 2);
        QMetaObject::invokeMethod(widget, name.constData(), Qt::DirectConnection);
    }
}

// The slot of the panel inside the dock, when it has one.
void invokeOnDockPanel(const QString &dockName, const char *slot)
{
    QDockWidget *dock = dockNamed(dockName);
    invokeIfSlot(dock ? dock->widget() : nullptr, slot);
}

// A made-up variable with no type, as the view gets them; with members, a
// nested list of one "..." so that the view offers to expand it.
void addMadeUpVariable(VariablesResponse *response, const QString &name, const QString &value,
                       bool members)
{
    if (members) {
        VariablesResponse nested;
        nested.addVariable(QStringLiteral("..."), nullptr, QStringLiteral("..."), QString(),
                           QString(), LanguageTag(0), 0, PointerLocation::NotPointer);
        response->addVariable(name, &nested, value, QString(), QString(), LanguageTag(0), 0,
                              PointerLocation::NotPointer);
    } else {
        response->addVariable(name, nullptr, value, QString(), QString(), LanguageTag(0), 0,
                              PointerLocation::NotPointer);
    }
}

struct MadeUpVariable
{
    QString name;
    QString value;
    bool members;
};

// Fills the view's model with the variables and their statistics, as the
// answer to the pane's refresh: a request the pane sent earlier (a process
// or thread the scene chose refreshes the panes) has no back end to answer
// it, and its timer would clear the values a moment later.
void fillVariableView(VariableView *view, const QList<MadeUpVariable> &variables)
{
    if (!view)
        return;
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    for (const MadeUpVariable &variable : variables)
        addMadeUpVariable(response.data(), variable.name, variable.value, variable.members);
    VariableModel *model = view->model();
    if (auto *actor = dynamic_cast<KIVVariableActor *>(model->actor())) {
        actor->cancel();
        actor->stopClearTimer();
    }
    model->populate(response.data(), QModelIndex());
    std::unique_ptr<VariablesResponse> statistics(KIVScreenshots::makeFakeStatistics(model));
    model->addStatistics(statistics.get());
    model->endModelRefresh();
}

// Whether the pane holds rows and no refresh of it is still out.
bool answered(VariableView *view)
{
    const VariableModel *model = view->model();
    return !model->isRefreshing() && model->rowCount() > 0;
}

// Whether the pane shows a value in every top-level row.
bool showsEveryValue(VariableView *view)
{
    const VariableModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 1).data().toString().isEmpty())
            return false;
    }
    return true;
}

// The number a shown value stands for in a range: a decimal number, else
// the first word in base 16, else a logical.
bool numberOfValue(const QString &text, double *number)
{
    bool ok = false;
    const double decimal = text.toDouble(&ok);
    if (ok) {
        *number = decimal;
        return true;
    }
    const QString word = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const qulonglong hex = word.toULongLong(&ok, 16);
    if (ok) {
        *number = double(hex);
        return true;
    }
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String(".true.")) {
        *number = 1;
        return true;
    }
    if (lower == QLatin1String("false") || lower == QLatin1String(".false.")) {
        *number = 0;
        return true;
    }
    return false;
}

} // namespace

KIVScreenshots::KIVScreenshots(MainWindow *mainWindow, KIVMainGUI *gui, QObject *parent)
    : Screenshots(mainWindow, gui, parent)
    , mKivGui(gui)
{
}

KIVScreenshots::~KIVScreenshots() = default;

bool KIVScreenshots::isSessionAlive(KIVMainGUI *gui)
{
    return gui && gui->canKillSession();
}

void KIVScreenshots::setSessionAlive(KIVMainGUI *gui, bool alive)
{
    if (gui)
        static_cast<MainGUI *>(gui)->*LiveSessionFlag::member() = alive;
}

QString KIVScreenshots::installedExample(const QString &relativePath)
{
    Portal *portal = Portal::getInstance();
    const QString install = portal ? portal->kivPath() : QString();
    return PathString::filePath(InternStringCache::intern(removeInstallPath(install)),
                                relativePath);
}

QString KIVScreenshots::asPictured(const QString &path)
{
    Portal *portal = Portal::getInstance();
    const QString install = portal ? PathString::cleanPath(removeInstallPath(portal->kivPath()))
                                   : QString();
    if (install.isEmpty() || PathString::isRoot(install))
        return path;
    const QString clean = PathString::cleanPath(path);
    if (clean == install)
        return picturedInstallation();
    if (clean.startsWith(install + QLatin1Char('/')))
        return picturedInstallation() + clean.mid(install.size());
    return path;
}

// ---- Made-up programs ----

KIVScreenshots::Program::~Program() = default;

int KIVScreenshots::Program::ranks() const
{
    return 512;
}

int KIVScreenshots::Program::threads() const
{
    return 1;
}

ThreadsResponse *KIVScreenshots::Program::threadsResponse(int)
{
    return nullptr;
}

QStringList KIVScreenshots::Program::fileList()
{
    return QStringList();
}

QString KIVScreenshots::Program::debuggerPath(const QString &localPath) const
{
    return localPath;
}

KIVScreenshots::HelloCProgram::HelloCProgram(int ranks)
    : mRanks(ranks)
{
}

int KIVScreenshots::HelloCProgram::ranks() const
{
    return mRanks;
}

int KIVScreenshots::HelloCProgram::threads() const
{
    return 1;
}

ThreadsResponse *KIVScreenshots::HelloCProgram::threadsResponse(int rank)
{
    return oneThreadAt(rank, helloCPath, rank == 0 ? 148 : 141, QStringLiteral("main"));
}

QStringList KIVScreenshots::HelloCProgram::fileList()
{
    return QStringList {installedExample(QStringLiteral("examples/hello.c"))};
}

QString KIVScreenshots::HelloCProgram::debuggerPath(const QString &localPath) const
{
    return localPath == installedExample(QStringLiteral("examples/hello.c")) ? helloCPath
                                                                            : localPath;
}

int KIVScreenshots::HelloFProgram::ranks() const
{
    return 512;
}

int KIVScreenshots::HelloFProgram::threads() const
{
    return 1;
}

ThreadsResponse *KIVScreenshots::HelloFProgram::threadsResponse(int rank)
{
    return oneThreadAt(rank, helloFPath, rank == 0 ? 58 : 51, QStringLiteral("hellof77"));
}

QStringList KIVScreenshots::HelloFProgram::fileList()
{
    return QStringList();
}

int KIVScreenshots::TestLinearProgram::ranks() const
{
    return 512;
}

int KIVScreenshots::TestLinearProgram::threads() const
{
    return 1;
}

ThreadsResponse *KIVScreenshots::TestLinearProgram::threadsResponse(int)
{
    return nullptr;
}

QString KIVScreenshots::TestLinearProgram::debuggerPath(const QString &localPath) const
{
    return asPictured(localPath);
}

QStringList KIVScreenshots::TestLinearProgram::fileList()
{
    Portal *portal = Portal::getInstance();
    if (!portal)
        return QStringList();
    const RemoteDirectoryInfo directory = portal->getDirectoryInfo(
        installedExample(QStringLiteral("test/kivscripts/base/kiv/variables/f90/f_linear")));
    QStringList files;
    // The directory's own entries are no source files.
    for (const RemoteFileInfo &entry : directory.contents) {
        if (entry.fileName != QLatin1String(".") && entry.fileName != QLatin1String(".."))
            files.append(entry.absoluteFilePath);
    }
    return files;
}

// ---- Session and window guards ----

KIVScreenshots::WidgetEnabler::WidgetEnabler(QWidget *widget, bool enable)
    : mWidget(widget)
    , mWasEnabled(widget && widget->isEnabled())
{
    if (!mWidget)
        return;
    mWidget->setEnabled(enable);
    invokeIfSlot(mWidget, "sessionStartupComplete()");
}

KIVScreenshots::WidgetEnabler::~WidgetEnabler()
{
    if (!mWidget)
        return;
    invokeIfSlot(mWidget, "sessionTerminating()");
    mWidget->setEnabled(mWasEnabled);
}

KIVScreenshots::WidgetDisabler::WidgetDisabler(QWidget *widget, bool disable)
    : WidgetEnabler(widget, !disable)
{
}

KIVScreenshots::WidgetDisabler::~WidgetDisabler() = default;

KIVScreenshots::GUIEnabler::GUIEnabler(KIVMainGUI *gui)
    : mGui(gui)
    , mGroupDockWasEnabled(false)
{
    if (!mGui)
        return;
    LiveForAWhile live(mGui);
    KIVGroupDockWindow *groupDock = mGui->getGroupDockWindow();
    if (groupDock) {
        mGroupDockWasEnabled = groupDock->isEnabled();
        groupDock->setEnabled(true);
    }
    const QList<QWidget *> widgets {
        dockNamed(QStringLiteral("ProjectFilesDockWidget")),
        mGui->getProjectFiles(),
        dockNamed(QStringLiteral("LocalVariableDockWidget")),
        mGui->getLocalsView(),
        dockNamed(QStringLiteral("CurrentLineDockWidget")),
        mGui->getCurrentLineView(),
        dockNamed(QStringLiteral("StackDockWidget")),
        mGui->getStackView(),
        dockNamed(QStringLiteral("mEvaluateDock")),
        mGui->getEvaluateView(),
        dockNamed(QStringLiteral("mPSVDock")),
        dockNamed(QStringLiteral("mIODock")),
        mGui->getDockOutputView(),
        dockNamed(QStringLiteral("mBreakpointDock")),
        mGui->breakpointView(SimpleBreakpoint::BREAKPOINT),
        mGui->getParallelStackView(),
    };
    for (QWidget *widget : widgets) {
        if (widget)
            mEnablers.push_back(std::make_unique<WidgetEnabler>(widget, true));
    }
    for (const char *dock : {"CurrentLineDockWidget", "LocalVariableDockWidget", "StackDockWidget"})
        invokeOnDockPanel(QLatin1String(dock), "sessionStartupComplete()");
}

KIVScreenshots::GUIEnabler::~GUIEnabler()
{
    if (!mGui)
        return;
    for (const char *dock : {"CurrentLineDockWidget", "LocalVariableDockWidget", "StackDockWidget"})
        invokeOnDockPanel(QLatin1String(dock), "sessionTerminating()");
    // First made, first put back.
    for (auto &enabler : mEnablers)
        enabler.reset();
    mEnablers.clear();
    if (KIVGroupDockWindow *groupDock = mGui->getGroupDockWindow())
        groupDock->setEnabled(mGroupDockWasEnabled);
}

KIVScreenshots::EnsureSessionAlive::EnsureSessionAlive(KIVMainGUI *gui)
    : mGui(gui)
    , mWasAlive(isSessionAlive(gui))
{
    setSessionAlive(mGui, true);
}

KIVScreenshots::EnsureSessionAlive::~EnsureSessionAlive()
{
    setSessionAlive(mGui, mWasAlive);
}

KIVScreenshots::EnsureProcessGroups::EnsureProcessGroups(KIVMainGUI *gui, Program *program,
                                                         int groups)
    : mGui(gui)
{
    KIVGroupDockWindow *dock = mGui ? mGui->getGroupDockWindow() : nullptr;
    if (dock) {
        mDockWasHidden = dock->isHidden();
        mDockMinimum = dock->minimumSize();
        mDockMaximum = dock->maximumSize();
        dock->show();
    }
    KIVProcessGroupWidget *panel = dock ? dock->getViewer() : nullptr;
    const int n = program ? program->ranks() : 0;
    VProcess::resize(n);
    for (int i = 0; i < n; ++i) {
        auto *master = new VMaster(QStringLiteral("/%1").arg(i));
        master->setRank(i, true);
        // The process owns its master from here.
        VProcess::at(i)->setVMaster(master);
        master->setHostNamesAndAddresses(
            QStringList {QString::asprintf("comp%03d", i / 4)});
        master->setTargetPid(1002 + i % 4);
    }
    if (mGui)
        mGui->createAllGroup();
    if (panel && groups >= 2) {
        for (int k = 1; k < groups && k + 1 < n; ++k) {
            const QString name = QStringLiteral("Group %1").arg(k);
            panel->addGroup(name, true, false);
            ProcessRankSet ranks;
            for (int rank = 0; rank < n; rank += k + 1)
                ranks.insertRange(Range<int>(rank, rank + 1));
            panel->addProcesses(name, ranks);
        }
    }
    if (VProcessGroup *all = VProcessGroup::getVProcessGroup(0)) {
        VProcessGroup::setCurrent(all);
        all->setCurrentProcessByIndex(0);
    }
    if (panel) {
        if (PListRow *row = panel->getRow(0))
            panel->updateSelectRow(row);
    }
    // The Current Group box lists the groups of a live session only.
    if (mGui) {
        LiveForAWhile live(mGui);
        mGui->updateListOfGroups();
    }
}

KIVScreenshots::EnsureProcessGroups::~EnsureProcessGroups()
{
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    if (KIVGroupDockWindow *dock = mGui ? mGui->getGroupDockWindow() : nullptr) {
        dock->reset();
        if (mDockWasHidden)
            dock->hide();
        dock->setMinimumSize(mDockMinimum);
        dock->setMaximumSize(mDockMaximum);
    }
    if (mGui) {
        LiveForAWhile live(mGui);
        mGui->updateListOfGroups();
    }
}

KIVScreenshots::TempNodesListFile::TempNodesListFile()
{
    Portal *portal = Portal::getInstance();
    KIVConfig *config = KIVConfig::getInstance();
    if (!portal || !config)
        throw SceneFailure(QStringLiteral("no portal or configuration for the node list"));
    if (portal->createTempFile(mFileName, QString()) != 0 || mFileName.isEmpty())
        throw SceneFailure(QStringLiteral("could not make a temporary node list file"));
    portal->writeTextFile(mFileName, QStringLiteral("localhost"));
    mPreviousNodeListFile = config->getNodeListFile(false);
    config->setNodeListFile(mFileName);
}

KIVScreenshots::TempNodesListFile::~TempNodesListFile()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setNodeListFile(mPreviousNodeListFile);
    if (Portal *portal = Portal::getInstance())
        portal->removeFile(mFileName);
}

KIVScreenshots::FocusChanger::FocusChanger(FocusMode mode)
    : mPreviousMode(Morphable::getFocusMode())
{
    Morphable::setFocusMode(mode);
    Morphable::updateNow();
}

KIVScreenshots::FocusChanger::~FocusChanger()
{
    Morphable::setFocusMode(mPreviousMode);
    Morphable::updateNow();
}

KIVScreenshots::ProcessChanger::ProcessChanger(int index)
    : mPreviousRank(VMaster::NoRank)
{
    VProcessGroup *group = VProcessGroup::getVProcessGroup(0);
    if (!group)
        return;
    mPreviousRank = group->getCurrentProcessRank();
    group->setCurrentProcessByIndex(ProcessIndex(index));
    KIVMainGUI *gui = KIVMainGUI::sInstance;
    KIVGroupDockWindow *dock = gui ? gui->getGroupDockWindow() : nullptr;
    KIVProcessGroupWidget *panel = dock ? dock->getViewer() : nullptr;
    if (panel) {
        if (PListRow *row = panel->getRow(0))
            panel->updateSelectionNew(row, index);
    }
}

KIVScreenshots::ProcessChanger::~ProcessChanger()
{
    VProcessGroup *group = VProcessGroup::getVProcessGroup(0);
    if (group && mPreviousRank != VMaster::NoRank)
        group->setCurrentProcessByIndex(ProcessIndex(mPreviousRank));
}

KIVScreenshots::SubscriptBack::SubscriptBack()
    : mPrevious(VProcess::getArrayChar())
{
}

KIVScreenshots::SubscriptBack::SubscriptBack(LanguageTag language)
    : SubscriptBack()
{
    VProcess::updateArrayChar(language);
}

KIVScreenshots::SubscriptBack::~SubscriptBack()
{
    // A language sets the character: Fortran's is '(', C's '['.
    VProcess::updateArrayChar(mPrevious == QLatin1Char('(') ? LanguageFortran : LanguageC);
}

KIVScreenshots::GpuThreadSelectorBack::GpuThreadSelectorBack(GpuThreadWidget *selector)
    : mSelector(selector)
{
    if (!selector)
        return;
    mEnabled = selector->isEnabled();
    for (QSpinBox *box : selector->findChildren<QSpinBox *>())
        mIndices.append({box, box->maximum(), box->value(), box->isEnabledTo(selector)});
    for (QLabel *label : selector->findChildren<QLabel *>())
        mLabels.append({label, label->text()});
}

KIVScreenshots::GpuThreadSelectorBack::~GpuThreadSelectorBack()
{
    if (!mSelector)
        return;
    for (const Index &index : qAsConst(mIndices)) {
        if (!index.box)
            continue;
        index.box->setMaximum(index.maximum);
        index.box->setValue(index.value);
        index.box->setEnabled(index.enabled);
    }
    for (const auto &label : qAsConst(mLabels)) {
        if (label.first)
            label.first->setText(label.second);
    }
    mSelector->setEnabled(mEnabled);
    mSelector->checkSpinnersShowCurrentThread();
}

// ---- View-state guards ----

KIVScreenshots::EnsureCodeDoc::EnsureCodeDoc(KIVMainGUI *gui)
    : mGui(gui)
{
    if (!mGui)
        return;
    const QString local = installedExample(QStringLiteral("examples/hello.c"));
    if (EditorManager *editors = mGui->getEditorManager())
        editors->showEditors();
    mGui->displayFile(helloCPath, local, true);
    if (KIVCodeEditor *editor = mGui->getActiveKIVEditor())
        editor->setWindowTitle(helloCPath);
}

KIVScreenshots::EnsureCodeDoc::~EnsureCodeDoc()
{
    // As a session's end closes them, which empties the navigation history.
    if (EditorManager *editors = mGui ? mGui->getEditorManager() : nullptr)
        editors->endSession();
}

KIVScreenshots::EnsurePSV::EnsurePSV(KIVMainGUI *gui, Program *program)
    : mGui(gui)
{
    KIVParallelStackView *view = mGui ? mGui->getParallelStackView() : nullptr;
    if (!view || !program)
        return;
    QExplicitlySharedDataPointer<PSVResponse> stacks(new PSVResponse);
    const bool processOnly = Morphable::getFocusMode() != FocusGroup;
    const int current = VProcess::getCurrentRank();
    for (int rank = 0; rank < program->ranks(); ++rank) {
        if (processOnly && rank != current)
            continue;
        QExplicitlySharedDataPointer<ThreadsResponse> threads(program->threadsResponse(rank));
        if (threads)
            stacks->addThreadsResponse(threads.data(), true, false);
    }
    LiveForAWhile live(mGui);
    view->psvResponseReceived(nullptr, stacks.data());
}

KIVScreenshots::EnsurePSV::~EnsurePSV()
{
    if (KIVParallelStackView *view = mGui ? mGui->getParallelStackView() : nullptr)
        view->clear();
}

KIVScreenshots::EnsureThreads::EnsureThreads(KIVMainGUI *gui, Program *program, int rank)
    : mSelector(gui ? gui->getGpuThreadWidget() : nullptr)
    , mRank(rank)
{
    VProcess *process = VProcess::getVProcessByRank(rank);
    if (!gui || !program || !process)
        return;
    LiveForAWhile live(gui);
    ThreadsResponse *threads = program->threadsResponse(rank);
    if (!threads)
        return;
    // The process keeps its reference from here.
    process->updateThreadData(threads);
    mGui = gui;
    // The current process's threads fill the Threads strip, as when they
    // come from the back end.
    if (process == VProcess::getCurrent())
        emit gui->threadChanged();
    emit gui->updateProcess(process->getIndex());
    gui->createLineBuffers(threads);
    gui->rebuildProcessLineBuffers(process);
}

KIVScreenshots::EnsureThreads::~EnsureThreads()
{
    // Without its stored answer the process's thread data counts as not
    // valid; the answer is released with it.
    if (VProcess *process = VProcess::getVProcessByRank(mRank))
        process->clearThreadData();
    if (!mGui)
        return;
    mGui->clearThreadDockInKIV();
    if (StackArgsListView *stack = mGui->getStackView())
        stack->clear();
}

KIVScreenshots::EnsureFiles::EnsureFiles(KIVMainGUI *gui, Program *program)
    : mGui(gui)
{
    ProjectFilesIndex *index = mGui ? mGui->getFileIndex() : nullptr;
    if (index && program) {
        const QStringList paths = program->fileList();
        for (const QString &path : paths) {
            if (!PathString::isAbsolute(path))
                throw SceneFailure(QStringLiteral("the program's file %1 is no absolute path")
                                       .arg(path));
        }
        // A file the index refuses leaves the index as it was.
        try {
            // Under the path the session reports, as the back end's file
            // list would give it, read from the example.
            for (const QString &path : paths) {
                index->addAdditionalLocalFile(program->debuggerPath(path), path,
                                              ProjectFilesIndex::Internal);
                mAdded.append(path);
            }
        } catch (...) {
            for (const QString &path : qAsConst(mAdded))
                index->removeAdditionalLocalFile(path);
            throw;
        }
    }
    QCoreApplication::processEvents();
}

void KIVScreenshots::EnsureFiles::pictureInstalled(KIVScreenshots *script)
{
    ProjectFilesIndex *index = mGui ? mGui->getFileIndex() : nullptr;
    if (!index)
        return;
    // The symbols the index found, under the paths the picture names.
    QHash<QString, QString> pictured;
    for (const QString &path : qAsConst(mAdded)) {
        const QString clean = PathString::cleanPath(path);
        if (asPictured(clean) != clean)
            pictured.insert(clean, asPictured(clean));
    }
    if (pictured.isEmpty())
        return;
    TagsIndex tags;
    const TagsIndex &found = index->getTagsIndex();
    for (auto file = found.cbegin(); file != found.cend(); ++file) {
        const QString local = pictured.value(file.key(), file.key());
        QMultiMap<QString, IndexEntry> entries;
        for (auto entry = file.value().cbegin(); entry != file.value().cend(); ++entry) {
            IndexEntry moved = entry.value();
            moved.file = pictured.value(moved.file, moved.file);
            entries.insert(entry.key(), moved);
        }
        tags.insert(local, entries);
    }
    // Each file under the path the session reports for it, found where an
    // installed program keeps it.
    for (const QString &path : qAsConst(mAdded)) {
        const QString clean = PathString::cleanPath(path);
        if (!pictured.contains(clean))
            continue;
        QString debugPath = index->getCanonicalDebuggerPathFromLocalPath(clean);
        if (debugPath.isEmpty())
            debugPath = clean;
        index->removeAdditionalLocalFile(path);
        index->addFile(debugPath, pictured.value(clean));
        index->addDebugFiles({debugPath});
    }
    // The index reads its files again, which it cannot where the picture
    // names them; the symbols it found come back once it is done.
    script->waitForIndexIdle(index);
    index->setTagsIndex(tags);
}

KIVScreenshots::EnsureFiles::~EnsureFiles()
{
    if (ProjectFilesIndex *index = mGui ? mGui->getFileIndex() : nullptr) {
        for (const QString &path : qAsConst(mAdded))
            index->removeAdditionalLocalFile(path);
        index->clear(ProjectFilesIndex::ClearAll);
    }
}

KIVScreenshots::EnsureEvaluateExpressions::EnsureEvaluateExpressions(KIVMainGUI *gui)
    : mGui(gui)
{
    answerRefresh();
}

void KIVScreenshots::EnsureEvaluateExpressions::answerRefresh()
{
    if (!mGui)
        return;
    fillVariableView(mGui->getEvaluateView(),
                     {{QStringLiteral("bigArray[3]"), QStringLiteral("80003"), false},
                      {QStringLiteral("my_rank"), QString::number(VProcess::getCurrentRank()),
                       false},
                      {QStringLiteral("x + y"), QStringLiteral("10012"), false}});
}

KIVScreenshots::EnsureEvaluateExpressions::~EnsureEvaluateExpressions()
{
    if (KIVEvaluateView *view = mGui ? mGui->getEvaluateView() : nullptr)
        view->model()->clear();
}

KIVScreenshots::EnsureLocals::EnsureLocals(KIVMainGUI *gui)
    : mGui(gui)
{
    answerRefresh();
}

void KIVScreenshots::EnsureLocals::answerRefresh()
{
    if (!mGui)
        return;
    const QString none;
    fillVariableView(
        mGui->getLocalsView(),
        {{QStringLiteral("argc"), QStringLiteral("1"), false},
         {QStringLiteral("argv"), QStringLiteral("0x7fffffffdc58"), true},
         {QStringLiteral("beingWatched"), QStringLiteral("0"), false},
         {QStringLiteral("bigArray"), none, true},
         {QStringLiteral("dest"), QStringLiteral("0"), false},
         {QStringLiteral("dynamicArray"), QStringLiteral("0x818020"), true},
         {QStringLiteral("environ"), QStringLiteral("0x7fffffffdea0"), true},
         {QStringLiteral("i"), QStringLiteral("0"), false},
         {QStringLiteral("message"), QStringLiteral("\"\""), false},
         {QStringLiteral("my_rank"), QString::number(VProcess::getCurrentRank()), false},
         {QStringLiteral("p"), QString::number(VProcess::getTotal()), false},
         {QStringLiteral("source"), QStringLiteral("32767"), false},
         {QStringLiteral("status"), none, true},
         {QStringLiteral("t2"), QStringLiteral("0x603050"), true},
         {QStringLiteral("tables"), none, true},
         {QStringLiteral("tag"), QStringLiteral("50"), false},
         {QStringLiteral("test"), none, true},
         {QStringLiteral("x"), QStringLiteral("10000"), false},
         {QStringLiteral("y"), QStringLiteral("12"), false}});
}

KIVScreenshots::EnsureLocals::~EnsureLocals()
{
    if (KIVLocalsView *view = mGui ? mGui->getLocalsView() : nullptr)
        view->model()->clear();
}

VariablesResponse *KIVScreenshots::makeFakeStatistics(VariableModel *model)
{
    auto *statistics = new VariablesResponse;
    if (!model)
        return statistics;
    QStringList baselines;
    const int rows = model->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, QModelIndex());
        const VariableItem item = model->variableItem(index);
        if (model->hasChildren(index) || item.hasUpcSharedType())
            continue;
        statistics->addVariable(item.name(), nullptr, item.textValue(), QString(), QString(),
                                item.actualLanguage(), item.tag(), PointerLocation::NotPointer);
        baselines.append(item.textValue());
    }
    statistics->addStatistics(baselines);

    const int current = VProcess::getCurrentRank();
    const int total = VProcess::getTotal();
    for (int rank = 0; rank < total; ++rank) {
        const int bucket = int((qint64(VariableRanges::NUM_RANGES) * rank) / total);
        for (const std::unique_ptr<Variable> &variable : statistics->getVariables()) {
            QString value;
            if (variable->name() == QLatin1String("my_rank"))
                value = QString::number(rank);
            else if (variable->name() == QLatin1String("message"))
                value = QStringLiteral("\"Greetings from process %1!\"").arg(rank);
            else if (const Value *first = variable->firstValue())
                value = first->text();
            if (rank != current && variable->statistics())
                variable->statistics()->addValue(value, 1, false);
            VariableRanges &ranges = variable->valueRanges();
            ranges.ranges.resize(VariableRanges::NUM_RANGES);
            QString shown;
            bool hasText = true;
            if (!variable->scalarValues().empty())
                shown = value;
            else if (const Value *first = variable->firstValue())
                shown = first->text();
            else
                hasText = false;
            VariableRange &range = ranges.ranges[bucket];
            if (!hasText) {
                range.errors = true;
                continue;
            }
            double number = 0;
            if (numberOfValue(shown, &number)) {
                range.min = range.max = number;
                range.minMaxSet = true;
                range.errors = false;
            } else {
                range.errors = true;
            }
            ranges.minLabel = shown;
            ranges.maxLabel = shown;
        }
    }
    return statistics;
}

QHash<int, QColor> KIVScreenshots::overviewLineHighlights()
{
    const QColor group = getKIVColor(1);
    QHash<int, QColor> lines;
    lines.insert(141, group);
    lines.insert(148, QColor((group.red() + 2 * 192) / 3, (group.green() + 2 * 192) / 3,
                             (group.blue() + 2 * 192) / 3));
    return lines;
}

// ---- Scenes ----

namespace {

// The width a tab bar's tabs ask for, their titles whole.
struct TabWidths : QTabBar
{
    static int of(const QTabBar *bar)
    {
        int width = 0;
        for (int tab = 0; tab < bar->count(); ++tab)
            width += (bar->*(&TabWidths::tabSizeHint))(tab).width();
        return width;
    }
};

// The dock tab bars the window lays out and shows (one it keeps unused
// lies outside it).
QList<QTabBar *> dockTabBars(QMainWindow *window)
{
    QList<QTabBar *> bars;
    for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible() && window->rect().contains(bar->geometry()))
            bars.append(bar);
    }
    return bars;
}

// The width the dock's tree asks to show its columns at their widths and
// the texts of the last whole, with what the dock adds round the tree; 0
// for a dock without a shown tree.
int treeWidth(QDockWidget *dock)
{
    QWidget *content = dock->widget();
    auto *view = content ? content->findChild<QTreeView *>() : nullptr;
    if (!view || !view->isVisibleTo(dock))
        return 0;
    return 2 * view->frameWidth() + Screenshots::wholeColumnsWidth(view, true) + dock->width()
            - view->width();
}

// The dock a tab group shows: the one its tab bar stands on.
QDockWidget *shownDockOf(QMainWindow *window, QTabBar *bar)
{
    const QRect tabs = bar->geometry();
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        const QRect place = dock->geometry();
        const bool above = qAbs(place.bottom() - tabs.top()) <= 4;
        const bool below = qAbs(place.top() - tabs.bottom()) <= 4;
        if (dock->isVisible() && !dock->visibleRegion().isEmpty() && (above || below)
            && place.left() <= tabs.center().x() && place.right() >= tabs.center().x())
            return dock;
    }
    return nullptr;
}

// Widens each dock tab group whose tabs' titles its width cuts by what they
// miss: a group beside the code view keeps the width it was given, which
// the fonts may ask more of.
void wholeDockTabs(QMainWindow *window)
{
    for (QTabBar *bar : dockTabBars(window)) {
        const int missing = TabWidths::of(bar) - bar->width();
        if (missing <= 0)
            continue;
        if (QDockWidget *dock = shownDockOf(window, bar)) {
            window->resizeDocks({dock}, {dock->width() + missing}, Qt::Horizontal);
            if (window->layout())
                window->layout()->activate();
            Screenshots::settleWindowSize(window);
        }
    }
}

// The width the tree's shown columns take for their texts, with its frame
// and its scroll bar.
int wholeTreeWidth(const QTreeView *tree)
{
    const int bar = tree->verticalScrollBar()->isVisible() ? tree->verticalScrollBar()->width() : 0;
    return Screenshots::wholeColumnsWidth(tree) + 2 * tree->frameWidth() + bar;
}

// Widens the dock of the tree to the width its open rows need, each text
// whole beside its indentation and the scroll bar; a dock wide enough keeps
// its width. The other dock's tree, where there is one, gives what room it
// has beyond its own texts, so that the code between them keeps its width.
void wholeTreeTexts(QMainWindow *window, QDockWidget *dock, QTreeView *tree, QDockWidget *giver,
                    QTreeView *giverTree)
{
    for (int pass = 0; pass < 3; ++pass) {
        const int missing = wholeTreeWidth(tree) - tree->width();
        if (missing <= 0)
            return;
        const int spare = giver && giverTree && giver->isVisible()
            ? std::max(0, giverTree->width() - wholeTreeWidth(giverTree))
            : 0;
        const int given = std::min(missing, spare);
        if (given > 0)
            window->resizeDocks({dock, giver}, {dock->width() + missing, giver->width() - given},
                                Qt::Horizontal);
        else
            window->resizeDocks({dock}, {dock->width() + missing}, Qt::Horizontal);
        if (window->layout())
            window->layout()->activate();
        // Measured again once the docks and their trees are laid out at
        // their new widths, on a busy machine as on an idle one.
        Screenshots::settleWindowSize(window);
    }
}

} // namespace

void KIVScreenshots::fitDockTabs(MainWindow *window)
{
    // The made-up session has no GPU: its GPU docks are hidden, as the
    // program hides them for such a session.
    for (const char *name : {"kernel Progress View", "mGpuDeviceDock", "GPU Thread DockWindow"}) {
        if (QDockWidget *dock = dockNamed(QLatin1String(name)))
            window->setDockWidgetVisible(dock, false);
    }
    settleWindowSize(window);
    // The docks beside the widest tab group as narrow as their own tabs and
    // the columns of their trees allow, so that that group gets the rest;
    // where the fonts ask more than the window has, the window grows by what
    // is missing, in its own proportions, and the docks are fitted again.
    for (int pass = 0; pass < 4; ++pass) {
        const QList<QTabBar *> bars = dockTabBars(window);
        QTabBar *widest = nullptr;
        for (QTabBar *bar : bars) {
            if (!widest || TabWidths::of(bar) > TabWidths::of(widest))
                widest = bar;
        }
        if (!widest)
            return;
        // Beside it is what shares its row, right of it: the docks and
        // tab groups above or below the row keep their widths.
        QDockWidget *shown = shownDockOf(window, widest);
        const QRect row = shown ? widest->geometry().united(shown->geometry()) : widest->geometry();
        const auto besideRow = [&row](const QRect &place) {
            return place.left() > row.right() && place.top() < row.bottom()
                    && place.bottom() > row.top();
        };
        int besideTabs = 0;
        for (QTabBar *bar : bars) {
            if (besideRow(bar->geometry()))
                besideTabs = qMax(besideTabs, TabWidths::of(bar));
        }
        QList<QDockWidget *> beside;
        QList<int> widths;
        for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
            if (dock->isVisible() && !dock->visibleRegion().isEmpty()
                && besideRow(dock->geometry())) {
                beside.append(dock);
                widths.append(
                    std::max({besideTabs, dock->minimumSizeHint().width(), treeWidth(dock)}));
            }
        }
        // The group itself given the width the others give up: how the
        // window's last resizing shared the row among its docks, which
        // depends on when its layout ran, would otherwise hold some of it.
        if (shown && !beside.isEmpty()) {
            int givenUp = 0;
            for (int index = 0; index < beside.size(); ++index)
                givenUp += beside.at(index)->width() - widths.at(index);
            beside.prepend(shown);
            widths.prepend(shown->width() + givenUp);
        }
        if (!beside.isEmpty())
            window->resizeDocks(beside, widths, Qt::Horizontal);
        if (window->layout())
            window->layout()->activate();
        // The tab bars measured once the docks' new widths have reached
        // them, which one pass of events may not have done on a busy machine.
        settleEvents();
        const int missing = TabWidths::of(widest) - widest->width();
        if (missing <= 0)
            return;
        const int width = window->width() + missing;
        window->resize(width, window->height() * width / window->width());
        if (window->layout())
            window->layout()->activate();
        settleWindowSize(window);
    }
}

void KIVScreenshots::mainWindow()
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    // The views as the session's modes shape them, as they are after any
    // scene that changes a mode and sets it back: those the window made as
    // it started have seen no modes yet, and the overview alone and after
    // such a scene would picture them apart (the threads' label, the
    // process-control dock's limits). The docks the modes show or hide
    // are as wanted before once the scene ends.
    const WindowBack modesShown(mMainWindow);
    // The index's target below names the folder the file dialogs open at
    // next, which the configuration keeps: the dialogs' folders come back.
    struct DialogFoldersBack
    {
        QMap<QString, QString> local = FileDialogDirectories::local();
        QMap<QString, QString> remote = FileDialogDirectories::remote();
        ~DialogFoldersBack()
        {
            FileDialogDirectories::local() = local;
            FileDialogDirectories::remote() = remote;
        }
    } foldersBack;
    Morphable::updateAll();
    Morphable::updateNow();
    const DocksShown docks(mKivGui);
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 3);
    EnsureFiles files(mKivGui, program.get());
    EnsureCodeDoc code(mKivGui);
    ProcessChanger process(1);
    EnsureThreads threads(mKivGui, program.get(), 1);
    EnsurePSV stacks(mKivGui, program.get());
    GUIEnabler enabler(mKivGui);
    EnsureLocals locals(mKivGui);

    QExplicitlySharedDataPointer<VariablesResponse> currentLine(new VariablesResponse);
    currentLine->addVariable(QStringLiteral("message"), nullptr,
                             QStringLiteral("\"Greetings from process 1!\""), QString(),
                             QString(), LanguageTag(0), 0, PointerLocation::NotPointer);
    currentLine->addVariable(QStringLiteral("dest"), nullptr, QStringLiteral("0"), QString(),
                             QString(), LanguageTag(0), 0, PointerLocation::NotPointer);
    currentLine->addVariable(QStringLiteral("tag"), nullptr, QStringLiteral("50"), QString(),
                             QString(), LanguageTag(0), 0, PointerLocation::NotPointer);
    std::unique_ptr<VariablesResponse> statistics;
    if (KIVCurrentLineView *view = mKivGui->getCurrentLineView()) {
        view->model()->populate(currentLine.data(), QModelIndex());
        statistics.reset(makeFakeStatistics(view->model()));
        view->model()->addStatistics(statistics.get());
    }
    EnsureEvaluateExpressions expressions(mKivGui);

    KIVLocalsView *localsView = mKivGui->getLocalsView();
    if (localsView)
        localsView->setVisible(false);
    mKivGui->hideWelcomePage();

    // Under the path the session reports for it, as Project Files names the
    // file: the editor the code guard opened shows the line, no second tab
    // of the same file under its local path.
    const QString source = program->debuggerPath(installedExample(QStringLiteral("examples/hello.c")));
    if (ProjectFiles *projectFiles = mKivGui->getProjectFiles())
        emit projectFiles->requestJumpTo(source, 141);

    if (KIVCodeEditor *editor = mKivGui->getActiveKIVEditor()) {
        while (editor->isBannerVisible())
            editor->popBanner();
        editor->mFreezeLineHighlighting = true;
        editor->getBaseEditor()->setHighlightLines(overviewLineHighlights());
    }

    if (ProjectFilesIndex *index = mKivGui->getFileIndex()) {
        index->addTarget(QStringLiteral("/home/users/kiv/examples/hello"));
        index->scheduleRebuildIndexTask(true);
        waitForIndexIdle(index);
    }
    // Project Files names the example's folder where an installed program
    // keeps it.
    files.pictureInstalled(this);

    // The window's size, its docks and the raised tab come back however the
    // scene ends.
    const WindowBack windowBack(mMainWindow, dockNamed(QStringLiteral("CurrentLineDockWidget")));
    // The current process's threads under the groups, whichever focus an
    // earlier scene's modes left the dock wanted in.
    mMainWindow->setDockWidgetVisible(dockNamed(QStringLiteral("Thread DockWindow")), true);
    mMainWindow->setWindowTitle(productWindowTitle());

    if (QDockWidget *localsDock = dockNamed(QStringLiteral("LocalVariableDockWidget")))
        localsDock->raise();
    if (KIVGroupDockWindow *groupDock = mKivGui->getGroupDockWindow())
        groupDock->autoResize();
    settleEvents();
    if (localsView) {
        localsView->setVisible(true);
        // Laid out at its place before its refresh is answered.
        settleEvents();
    }

    // The locals and the expressions that discs 4 and 5 mark, with their
    // values: showing the locals again began a refresh, which nothing
    // answers and whose timer would empty them a moment later, sooner
    // than the picture on a loaded machine. The panes end their refreshes
    // a pass of events after the values came.
    locals.answerRefresh();
    expressions.answerRefresh();
    if (localsView)
        waitUntil([localsView] { return answered(localsView); },
                  QStringLiteral("the Locals pane's values"));
    if (KIVEvaluateView *evaluate = mKivGui->getEvaluateView())
        waitUntil([evaluate] { return answered(evaluate) && showsEveryValue(evaluate); },
                  QStringLiteral("the Evaluate pane's values"));
    // Their rows laid out again after the answers.
    settleEvents();

    // At the picture's size once the panes show their values, which the
    // fitting of the docks to their trees' columns measures.
    mMainWindow->resize(1280, 960);
    // The columns beside the code at the widths a session's start gives
    // them in a window of this size, whatever widths the modes or the
    // fitting of an earlier scene left them at: Project Files three
    // sixteenths of the window, the Locals' column three eighths.
    {
        QList<QDockWidget *> columns;
        QList<int> widths;
        const struct
        {
            const char *dock;
            int sixteenths;
        } shares[] = {{"ProjectFilesDockWidget", 3}, {"LocalVariableDockWidget", 6}};
        for (const auto &share : shares) {
            if (QDockWidget *dock = dockNamed(QLatin1String(share.dock)); dock && dock->isVisible()) {
                columns << dock;
                widths << mMainWindow->width() * share.sixteenths / 16;
            }
        }
        mMainWindow->resizeDocks(columns, widths, Qt::Horizontal);
        settleEvents();
    }
    fitDockTabs(mMainWindow);
    wholeDockTabs(mMainWindow);
    settleEvents();

    // Both marked lines in view: the window's height shows fewer lines
    // than the jump's centring leaves below line 141.
    if (KIVCodeEditor *editor = mKivGui->getActiveKIVEditor()) {
        QPlainTextEdit *text = editor->getBaseEditor();
        const QList<int> marked = overviewLineHighlights().keys();
        const int first = *std::min_element(marked.begin(), marked.end());
        const int last = *std::max_element(marked.begin(), marked.end());
        const int shown = text->viewport()->height() / std::max(1, text->fontMetrics().height());
        // Block numbers count from 0, the lines from 1.
        text->verticalScrollBar()->setValue(
            std::max(0, std::min(first - 2, (first + last) / 2 - shown / 2 - 1)));
    }

    // Project Files from its first row, wherever showing the current file
    // as its index filled in scrolled it, with each text whole: the panel
    // as wide as its names and signatures, and ending on a whole row.
    if (ProjectFiles *files = mKivGui->getProjectFiles()) {
        QTreeView *tree = files->getTreeView();
        tree->scrollToTop();
        tree->horizontalScrollBar()->setValue(0);
        if (QDockWidget *dock = dockNamed(QStringLiteral("ProjectFilesDockWidget"))) {
            wholeTreeTexts(mMainWindow, dock, tree,
                           dockNamed(QStringLiteral("LocalVariableDockWidget")),
                           mKivGui->getLocalsView());
            // The docks that gave room keep their tabs' titles whole.
            wholeDockTabs(mMainWindow);
            // The dock gives up the part of the last row its bottom edge
            // would cut across, the docks below taking it.
            const auto heighten = [this, dock](int by) {
                mMainWindow->resizeDocks({dock}, {dock->height() + by}, Qt::Vertical);
                if (mMainWindow->layout())
                    mMainWindow->layout()->activate();
            };
            if (!endViewsOnWholeRow({tree}, WholeRowBy::GivingUp, heighten))
                throw SceneFailure(QStringLiteral("Project Files ends on a row cut across"));
            settleEvents();
        }
    }

    // The run-control buttons and the source navigation as a paused session
    // shows them: the dock brings them up to date a moment after the
    // processes change, which the picture may come before.
    KIVGroupDockWindow *controls = mKivGui->getGroupDockWindow();
    if (controls) {
        const LiveForAWhile live(mKivGui);
        controls->realUpdate();
    }
    settleEvents();

    // Each disc stands in what it marks, wherever the layout has put it,
    // and within it off the texts it explains: as near its usual point as
    // that leaves it.
    QToolBar *toolBar = controls ? controls->processControls() : nullptr;
    KIVCodeEditor *editor = mKivGui->getActiveKIVEditor();
    ProjectFiles *projectFiles = mKivGui->getProjectFiles();
    const struct
    {
        QWidget *widget;
        const char *name;
        QPoint usual;
    } marked[] = {
        {toolBar, "process controls", {360, 38}},
        {controls ? controls->getViewer() : nullptr, "process groups", {570, 100}},
        {dockNamed(QStringLiteral("Thread DockWindow")), "threads", {570, 200}},
        {localsView, "locals", {700, 370}},
        {mKivGui->getEvaluateView(), "evaluated expressions", {700, 510}},
        {mKivGui->getParallelStackView(), "parallel stacks", {90, 510}},
        {editor ? editor->getBaseEditor() : nullptr, "code view", {90, 370}},
        {projectFiles ? projectFiles->getTreeView() : nullptr, "project files", {90, 160}},
    };
    QList<QPoint> labels;
    QList<QRect> areas;
    for (const auto &mark : marked) {
        if (!mark.widget || !mark.widget->isVisible() || mark.widget->visibleRegion().isEmpty())
            throw SceneFailure(
                QStringLiteral("the overview's %1 are not shown").arg(QLatin1String(mark.name)));
        const QRect area(mark.widget->mapTo(mMainWindow, QPoint(0, 0)), mark.widget->size());
        const QRect inPicture(overviewPoint(mMainWindow, area.topLeft()),
                              overviewPoint(mMainWindow, area.bottomRight()));
        // A row lower than the disc (the tool bars across the window, the
        // threads' bar with its gradient) cannot hold it on one colour: the
        // disc stands on the row's middle, on the tool bars' row clear of
        // the buttons where they end.
        const int r = overviewLabelRadius();
        if (inPicture.height() < 2 * r) {
            int x = qBound(inPicture.left(), mark.usual.x(), inPicture.right());
            if (mark.widget == toolBar) {
                int buttonsEnd = area.left();
                for (const QToolBar *bar : mMainWindow->findChildren<QToolBar *>()) {
                    const QRect barArea(bar->mapTo(mMainWindow, QPoint(0, 0)), bar->size());
                    if (!bar->isVisible() || barArea.top() > area.bottom()
                        || barArea.bottom() < area.top())
                        continue;
                    for (const QWidget *button : bar->findChildren<QWidget *>()) {
                        if (button->isVisible() && button->parentWidget() == bar)
                            buttonsEnd = std::max(
                                    buttonsEnd,
                                    button->mapTo(mMainWindow, QPoint(button->width(), 0)).x());
                    }
                }
                x = std::max(x, overviewPoint(mMainWindow, QPoint(buttonsEnd, 0)).x() + r + r / 2);
            }
            labels << QPoint(x, inPicture.center().y());
            areas << QRect();
            continue;
        }
        labels << QPoint(qBound(inPicture.left(), mark.usual.x(), inPicture.right()),
                         qBound(inPicture.top(), mark.usual.y(), inPicture.bottom()));
        areas << area;
    }
    const QPixmap picture = numberedOverview(mMainWindow, labels, areas);
    if (mVerbose)
        qDebug("  %s", "kiv_main_window.png");
    savePicture(picture, QStringLiteral("kiv_main_window.png"), overviewScale(mMainWindow));
}
