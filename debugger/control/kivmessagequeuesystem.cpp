/*
 * Gathers the MPI message queues of a set of ranks and hands the merged result to the registered
 * dialogs. A dialog's request runs update(), which cancels the previous gather, has the processes
 * paused, empties the old data and sends a request with a list of candidate libraries. An action
 * object takes each answer and passes it to merge(), which collects communicators and messages and
 * updates the views with the last one. The end of being busy reaches the dialogs as
 * finishedUpdate(). The library list of the request is kept, because the warning about a failed
 * load quotes it.
 */
#include "debugger/control/kivmessagequeuesystem.h"

#include "common/launch/mpiversioninfo.h"
#include "common/startup/zorvanetool.h"
#include "common/streams/kivtimer.h"
#include "common/utils/htmlutil.h"
#include "common/utils/linuxsearchpath.h"
#include "common/utils/suiteenv.h"
#include "debugger/control/controlwindowlink.h"
#include "debugger/control/messagequeuedialog.h"
#include "debugger/control/pausequery.h"
#include "debugger/logbook/boxes/offlineboxes.h"
#include "debugger/responses/messagesresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "platform/kiv-util/pathstring.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Key of the timer event that update() starts; gatherDataRemote() ends it when nothing can be sent
// and merge() when the last answer is in, so the three must use the same name.
const char TimingEvent[] = "message_queue";

} // namespace

KIVMessageQueueSystem::KIVMessageQueueSystem()
    : Actor(nullptr)
{
}

KIVMessageQueueSystem::~KIVMessageQueueSystem() = default;

void KIVMessageQueueSystem::registerView(MessageQueueDialog *view)
{
    // A second registration must do nothing: Qt would make every connection below again, and each
    // signal would then arrive twice.
    if (!view || mViews.contains(view))
        return;
    mViews.append(view);
    connect(this, &KIVMessageQueueSystem::clearViews, view, &MessageQueueDialog::clear);
    // The signal's argument types pick the matching updateView overload; a change to the signal's
    // signature has to be repeated here.
    connect(this, &KIVMessageQueueSystem::updateViews, view,
            QOverload<const QStringList &, const QMap<QString, ProcessRankSet> &,
                      const MessageList &>::of(&MessageQueueDialog::updateView));
    connect(this, &KIVMessageQueueSystem::finishedUpdate, view,
            &MessageQueueDialog::finishedUpdate);
    connect(view, &MessageQueueDialog::updateMessageQueues, this, &KIVMessageQueueSystem::update);
    connect(view, &MessageQueueDialog::cancelMessageQueueRequest, this,
            &KIVMessageQueueSystem::cancelUpdate);
    // A view that goes first leaves the list.
    connect(view, &QObject::destroyed, this, [this, view] { mViews.removeAll(view); });
}

QWidget *KIVMessageQueueSystem::parentWindow() const
{
    // The view registered last is the parent; once it is destroyed it leaves the list and the one
    // before it takes its place. With no view left, the main window serves, or null if it is no
    // widget.
    if (!mViews.isEmpty())
        return mViews.last();
    return qobject_cast<QWidget *>(ControlWindowLink::instance()->mainWindow());
}

void KIVMessageQueueSystem::clearData()
{
    // Lets the next gather merge again after one whose library failed. The library list and the
    // reported name are left as they are.
    mLibraryFailed = false;
    mAllMessages.clear();
    mCommunicators.clear();
    // Must be emptied together with mCommunicators: a name left here would count as known in
    // merge() and be missing from the next gather's list.
    mKnownCommunicators.clear();
    mCommRanks.clear();
}

void KIVMessageQueueSystem::clear()
{
    clearData();
    emit clearViews();
}

void KIVMessageQueueSystem::setMessageQueueDllName(const QString &name)
{
    mMessageQueueDllName = name;
}

void KIVMessageQueueSystem::update(const ProcessRankSet &ranks)
{
    KIVTimer::masterTimer.eventStart(TimingEvent);
    Actor::cancel();
    {
        // Whatever the answer: the callers paused and stopped on a refusal
        // already, and the request goes to the ready ranks only.
        PauseQuery pause(parentWindow());
        pause.pauseAllAndContinue(false);
    }
    // Comes before the request, so that the answers are merged into empty containers and the views
    // do not keep the previous result meanwhile.
    clear();
    gatherDataRemote(ranks);
}

void KIVMessageQueueSystem::cancelUpdate()
{
    Actor::cancel();
}

void KIVMessageQueueSystem::busyChanged(bool busy)
{
    if (!busy)
        emit finishedUpdate();
}

QStringList KIVMessageQueueSystem::makeLibraryList(const QString &queueDll,
                                                   const QString &reportedName,
                                                   const QStringList &mpiLibraries,
                                                   const QStringList &craySearchPath,
                                                   const QString &mpiPath)
{
    QStringList names;
    // Set, also to nothing: an empty entry is a name the back end tries.
    if (!queueDll.isNull())
        names << queueDll;
    if (!reportedName.isEmpty())
        names << reportedName;
    names << mpiLibraries;

    QStringList directories = craySearchPath;
    // The implementation's path counts even when empty: the root directory.
    directories << mpiPath;
    // Holds one file name per entry of names, in the same order; the loop below puts each of them
    // in each directory.
    QStringList fileNames;
    fileNames.reserve(names.size());
    for (const QString &name : qAsConst(names))
        fileNames << PathString(name).fileName();

    // Example: names /opt/a/libq.so and libm.so with directories /cray and an empty path give 2 *
    // (2 + 1) = 6 entries: the two names, /cray/libq.so, /cray/libm.so, /libq.so, /libm.so.
    QStringList list = names;
    list.reserve(names.size() * (directories.size() + 1));
    // Taken by value because the slash is appended to the copy.
    for (QString directory : qAsConst(directories)) {
        // An empty directory does not end in a slash either, so it becomes the root.
        if (!directory.endsWith(QLatin1Char('/')))
            directory += QLatin1Char('/');
        for (const QString &fileName : qAsConst(fileNames))
            list << PathString::filePath(directory, fileName);
    }
    return list;
}

void KIVMessageQueueSystem::gatherDataRemote(const ProcessRankSet &ranks)
{
    mLibraryList.clear();
    const QString queueDll = suiteEnvText("QUEUE_DLL");
    const VSystem2 *session = VSystem2::getVSystem2();
    const MPIVersionInfo mpi = session ? session->getMPIVersionInfo() : MPIVersionInfo();
    if (!mpi.isValid()) {
        if (!queueDll.isNull())
            mLibraryList << queueDll;
        if (!mMessageQueueDllName.isEmpty())
            mLibraryList << mMessageQueueDllName;
        // Nothing is sent, so no action will end the gather: the dialog
        // that waits for it must not stay locked.
        KIVTimer::masterTimer.eventEnd(TimingEvent, false);
        emit finishedUpdate();
        return;
    }
    mLibraryList = makeLibraryList(queueDll, mMessageQueueDllName, mpi.getMessageQueueLibrary(),
                                   LinuxSearchPath::fromEnvironment("CRAY_LD_LIBRARY_PATH"),
                                   mpi.getMessageQueuePath());
    // The guarded pointer turns null if the action is deleted during the call below, which keeps
    // the check after it from touching a dead object.
    QPointer<KIVMessageQueueSystemAction> action(new KIVMessageQueueSystemAction(this));
    // Ranks the job does not have would never answer and the gather would
    // never end.
    VProcess::getMessages(ranks.intersected(VProcess::getAllRanks()), mLibraryList, action);
    // Without a session nothing took the action: end it here, which ends
    // the gather (an action with no ready rank the session ends itself).
    if (action && !action->wasSentToBackend())
        delete action.data();
}

bool KIVMessageQueueSystem::merge(const MessagesResponse &answer, bool complete)
{
    // The warning waits for the session to finish routing this answer: its
    // modal loop lets further answers in, which may complete and delete the
    // action while the session still holds it.
    if (mLibraryFailed) {
        QMetaObject::invokeMethod(this, &KIVMessageQueueSystem::showDLLFailedToLoadDialog,
                                  Qt::QueuedConnection);
        return false;
    }
    if (!answer.dllLoaded()) {
        // From now on the answers of this gather are dropped unmerged, and even the last one does
        // not update the views, until clearData() resets the flag.
        mLibraryFailed = true;
        QMetaObject::invokeMethod(this, &KIVMessageQueueSystem::showDLLFailedToLoadDialog,
                                  Qt::QueuedConnection);
        return false;
    }
    const QMap<QString, CompactSet<int>> &ranks = answer.commRanks();
    for (const QString &name : answer.commNames()) {
        // The first answer that names a communicator gives its ranks.
        if (mKnownCommunicators.contains(name))
            continue;
        // The set, the list and the rank map grow together. The list keeps the order in which
        // names first arrived, and a name without an entry in the answer's map gets an empty rank
        // set.
        mKnownCommunicators.insert(name);
        mCommunicators.append(name);
        mCommRanks.insert(name, ranks.value(name));
    }
    const QVector<Message> &messages = answer.messages();
    mAllMessages.reserve(mAllMessages.size() + messages.size());
    // Unlike communicators, messages are appended without a check for duplicates.
    for (const Message &message : messages)
        mAllMessages.append(message);
    // Partial results stay in the members; the views see nothing before the last answer.
    if (!complete)
        return false;
    emit updateViews(mCommunicators, mCommRanks, mAllMessages);
    KIVTimer::masterTimer.eventEnd(TimingEvent, true);
    return true;
}

void KIVMessageQueueSystem::showDLLFailedToLoadDialog()
{
    const QString title = tr("Message Queue Debugging Library");
    if (mLibraryList.isEmpty()) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        OfflineBoxes::warningMsg(
                parentWindow(), title,
                tr("%1 could not find a message queue debugging library to load on the remote "
                   "machine. Please check message queue debugging is supported by your MPI "
                   "implementation.")
                        .arg(tool ? tool->getFriendlyName() : QString()));
        return;
    }
    // The text names the first library tried; the details list them all, one per line, in the
    // order tried.
    OfflineBoxes::warningMsg(
            parentWindow(), title,
            tr("The message queue debugging library <tt>%1</tt> failed to load on the remote "
               "machine. Please check message queue debugging is supported by your MPI "
               "implementation and the library is installed. See details for full list of "
               "libraries checked.")
                    .arg(HtmlUtil::h(mLibraryList.first())),
            mLibraryList.join(QLatin1Char('\n')));
}

KIVMessageQueueSystemAction::KIVMessageQueueSystemAction(KIVMessageQueueSystem *system)
    : ActorAction(system, false)
    , mSystem(system)
{
}

KIVMessageQueueSystemAction::~KIVMessageQueueSystemAction() = default;

// The answer of each rank set:
//   <response name="messages" dll="yes|no">
//     <communicators><communicator name="" size="" ranks="0-3"/>...</communicators>
//     <messages><message>...</message>...</messages>
//   </response>
void KIVMessageQueueSystemAction::execute(Command *, Response *response)
{
    // The cast gives null for a null response as well as for one of another type, so both end in
    // the warning and nothing is merged.
    const auto *messages = dynamic_cast<const MessagesResponse *>(response);
    if (!messages) {
        qWarning("KIVMessageQueueSystemAction::execute : unrecognised response %p.",
                 static_cast<void *>(response));
        return;
    }
    mSystem->merge(*messages, completed());
}

GatherQueueDataDialog::GatherQueueDataDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GatherQueueDataDialog"));
    setWindowTitle(tr("Message Queues"));
    setModal(false);
    resize(270, 141);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    // The window takes the layout's size hint and cannot be resized by the user, so a longer
    // translation makes it wider.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *label = new QLabel(
            tr("<p align=\"center\"><b>Please Wait...<br>Gathering data</b></p>"), this);
    label->setObjectName(QStringLiteral("textLabel3"));
    label->setTextFormat(Qt::RichText);
    label->setMinimumHeight(80);
    label->setWordWrap(false);
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    // This spacer and its twin after the button share the spare width, which centres the button.
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("mCancelButton"));
    cancel->setShortcut(QKeySequence(tr("Alt+C, Esc")));
    row->addWidget(cancel);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    connect(cancel, &QPushButton::released, this, &GatherQueueDataDialog::cancelClicked);
}

GatherQueueDataDialog::~GatherQueueDataDialog() = default;

void GatherQueueDataDialog::cancelClicked()
{
    // Only tells the listeners; the window does not hide itself here.
    emit cancelMessageQueueRequest();
}

// Left empty on purpose of the rule above: a close event starts out accepted, so the window is
// hidden, while QDialog's own handler would call reject() and emit rejected().
void GatherQueueDataDialog::closeEvent(QCloseEvent *)
{
}
