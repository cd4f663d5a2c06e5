/*
 * Shows the current GPU thread in six spin boxes and asks for another one when the user edits them
 * and presses Go. update() copies an answer into the boxes and into mCurrent;
 * checkSpinnersShowCurrentThread() compares the two to mark edits and enable Go. A request goes
 * through VProcess with an action whose merged answer arrives in setGpuThreadResponseReceived(),
 * which logs the switch, moves to another process or goes back to mPrevious. mUpdating is set
 * while code, not the user, changes the boxes.
 */
#include "debugger/control/gputhreadwidget.h"

#include "common/config/nomenclature.h"
#include "common/protocol/exception.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/customspinbox.h"
#include "debugger/control/controlwindowlink.h"
#include "debugger/logbook/logmessage.h"
#include "common/widgets/elidedlabel.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/setgputhreadresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QString sizeText(qint64 x, qint64 y, qint64 z)
{
    return QStringLiteral("%1x%2x%3").arg(x).arg(y).arg(z);
}

// Numbers the coordinates 0 to 5 as the spin boxes are numbered: block X, Y, Z, then thread X, Y,
// Z. The names in setupUi() and the constructor call in getDisplayedIndex() rely on the same
// order.
qint64 coordinate(const GpuThreadIdx &index, int i)
{
    switch (i) {
    case 0:
        return index.BlockX();
    case 1:
        return index.BlockY();
    case 2:
        return index.BlockZ();
    case 3:
        return index.ThreadX();
    case 4:
        return index.ThreadY();
    default:
        return index.ThreadZ();
    }
}

} // namespace

// An empty name makes goButtonClicked() send nothing and the kernel progress view drop its current
// row.
QString GpuThreadWidget::currentKernelName()
{
    const VProcess *process = VProcess::getCurrent();
    return process ? process->getCurrentKernelName() : QString();
}

GpuThreadWidget::GpuThreadWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    checkSpinnersShowCurrentThread();
}

GpuThreadWidget::~GpuThreadWidget() = default;

void GpuThreadWidget::setupUi()
{
    setObjectName(QStringLiteral("GpuThreadWidget"));
    setWindowTitle(tr("Form"));
    resize(692, 27);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContentsMargins(0, 5, 0, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(3, 0, 3, 0);
    gpuThreadsLabel = new ElidedLabel(tr("GPU Threads"), this);
    gpuThreadsLabel->setObjectName(QStringLiteral("gpuThreadsLabel"));
    layout->addWidget(gpuThreadsLabel);
    layout->addItem(new QSpacerItem(40, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    // The position in this list is the index that coordinate() takes.
    static const char *const names[6] = {"BlockX", "BlockY", "BlockZ",
                                         "ThreadX", "ThreadY", "ThreadZ"};
    for (int i = 0; i < 6; ++i) {
        if (i == 0 || i == 3) {
            auto *label = new QLabel(i == 0 ? tr("Block") : tr("Thread"), this);
            label->setObjectName(i == 0 ? QStringLiteral("BlockLabel")
                                        : QStringLiteral("ThreadLabel"));
            layout->addWidget(label);
        }
        auto *spin = new CustomSpinBox(this);
        spin->setObjectName(QLatin1String(names[i]));
        // Stepping up from the maximum goes on at 0, and down from 0 at the maximum.
        spin->setWrapping(true);
        spin->setAlignment(Qt::AlignCenter);
        spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        spin->setMinimum(0);
        layout->addWidget(spin);
        mSpins[i] = spin;
    }
    ChangeThreadButton = new QPushButton(tr("Go"), this);
    ChangeThreadButton->setObjectName(QStringLiteral("ChangeThreadButton"));
    layout->addWidget(ChangeThreadButton);
    InfoLabel = new QLabel(tr("Info"), this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    layout->addWidget(InfoLabel);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Connected once the six boxes and the button exist, because the slot reads all the boxes and
    // sets the button.
    for (CustomSpinBox *spin : mSpins) {
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &GpuThreadWidget::checkSpinnersShowCurrentThread);
        // animateClick() does nothing on a disabled button, so Enter on unedited coordinates sends
        // no request.
        connect(spin, &CustomSpinBox::enterPressed, ChangeThreadButton,
                [this] { ChangeThreadButton->animateClick(); });
    }
    connect(ChangeThreadButton, &QPushButton::clicked, this, &GpuThreadWidget::goButtonClicked);
}

// A null answer changes nothing. An answer without GPU threads clears the widget and hides the
// dock; one whose active thread has no valid current GPU thread clears the widget but leaves the
// dock shown.
void GpuThreadWidget::update(ThreadsResponse *threads)
{
    if (!threads)
        return;
    // Null when the widget does not sit directly in a dock; then just the contents are updated.
    auto *dock = qobject_cast<QDockWidget *>(parentWidget());
    if (!threads->hasGpuThreads()) {
        clear();
        if (dock)
            dock->hide();
        return;
    }
    if (dock)
        dock->show();
    if (ControlWindowLink::instance()->showKernelProgressView)
        ControlWindowLink::instance()->showKernelProgressView();
    ThreadResponse *active = threads->getActiveThread();
    GpuThreadsResponse *gpu = active ? active->gpuThreads() : nullptr;
    if (!gpu || !gpu->current().isValid()) {
        clear();
        return;
    }

    const GpuThreadIdx &dimensions = gpu->dimensions();
    // A smaller maximum can cut a box's value and emit valueChanged. The flag keeps that from
    // being compared with mCurrent, which is still the old thread here.
    mUpdating = true;
    for (int i = 0; i < 6; ++i) {
        const qint64 size = coordinate(dimensions, i);
        // The boxes count from 0: a size of 8 gives a maximum of 7. A size of 0 would give -1 and
        // is raised to 0, and sizes beyond int are cut to INT_MAX.
        mSpins[i]->setMaximum(int(qBound<qint64>(0, size - 1, INT_MAX)));
        // With a size of 1 the coordinate can only be 0, so there is nothing to edit.
        mSpins[i]->setEnabled(size > 1);
    }
    // Must follow the new maxima, since setValue() cuts to the maximum in force: under an old
    // maximum of 3, coordinate 6 would show as 3.
    displayIndex(gpu->current());
    mUpdating = false;
    InfoLabel->setText(QStringLiteral("Grid size: ")
                       + sizeText(dimensions.BlockX(), dimensions.BlockY(), dimensions.BlockZ())
                       + QStringLiteral(" Block size: ")
                       + sizeText(dimensions.ThreadX(), dimensions.ThreadY(),
                                  dimensions.ThreadZ()));

    // For rank 3 of 8 processes and a kernel foo the label becomes "GPU Threads (Process 3, foo)";
    // with a single process it is "GPU Threads (foo)".
    QString text = QCoreApplication::translate("QWidget", "GPU Threads (");
    const int rank = VProcess::getCurrentRank();
    if (rank >= 0 && VProcess::getTotal() >= 2)
        text += QCoreApplication::translate("QWidget", "Process %1").arg(rank)
                + QStringLiteral(", ");
    VProcess *process = VProcess::getCurrent();
    const GpuThreadsResponse *own = process ? process->getGpuThreadsForCurrentThread() : nullptr;
    // Without a current process the answer stands for it.
    if (!process)
        own = gpu;
    // The name comes from the process's own GPU threads for its current thread; when it has none,
    // the label falls back to a kernel number.
    if (own) {
        text += own->kernel() ? own->kernel()->function
                              : QCoreApplication::translate("QWidget", "<unknown kernel>");
    } else {
        const int id = process ? process->getKernelDisplayId(threads->getActiveThreadIndex()) : -1;
        text += QCoreApplication::translate("QWidget", "Kernel %1").arg(id);
    }
    text += QLatin1Char(')');
    gpuThreadsLabel->setText(text);
    // Escaped because kernel names may hold template brackets, and "<unknown kernel>" does: as
    // rich text they would be read as tags. The zero-width spaces go in after the escaping and
    // give long names places to wrap.
    gpuThreadsLabel->setToolTip(QStringLiteral("<p>")
                                + HtmlUtil::insertZeroWidthSpaces(text.toHtmlEscaped()));

    // Keeps the thread shown until now before mCurrent is overwritten; a refused request returns
    // to it.
    mPrevious = mCurrent;
    mCurrent = gpu->current();
    // The check inside displayIndex() was suppressed by mUpdating and would have used the old
    // mCurrent, so it runs again now that boxes and mCurrent belong together.
    checkSpinnersShowCurrentThread();
    setEnabled(true);
}

// Changes the boxes but not mCurrent, so an index other than the current one shows up as an edit
// and enables Go. Negative coordinates appear as 0.
void GpuThreadWidget::displayIndex(const GpuThreadIdx &index)
{
    // update() calls this with the flag already set; restoring the old value instead of writing
    // false keeps its own suppression in force.
    const bool updating = mUpdating;
    mUpdating = true;
    for (int i = 0; i < 6; ++i)
        mSpins[i]->setValue(int(qBound<qint64>(0, coordinate(index, i), INT_MAX)));
    mUpdating = updating;
    checkSpinnersShowCurrentThread();
}

// Reads what the boxes show, which may be an edit not sent yet; currentGpuThread() gives the
// thread last reported.
GpuThreadIdx GpuThreadWidget::getDisplayedIndex() const
{
    return GpuThreadIdx(mSpins[0]->value(), mSpins[1]->value(), mSpins[2]->value(),
                        mSpins[3]->value(), mSpins[4]->value(), mSpins[5]->value());
}

void GpuThreadWidget::clear()
{
    // Disabling the whole widget also blocks Go, whatever the check at the end decides for the
    // button; update() enables it again. mCurrent keeps its value.
    setEnabled(false);
    mUpdating = true;
    gpuThreadsLabel->setText(tr("GPU Threads"));
    gpuThreadsLabel->setToolTip(QString());
    InfoLabel->clear();
    for (CustomSpinBox *spin : mSpins)
        spin->setValue(0);
    mUpdating = false;
    checkSpinnersShowCurrentThread();
}

void GpuThreadWidget::updateValueWatcher()
{
    // peekThreads() may return null, which update() ignores.
    if (VProcess *process = VProcess::getCurrent())
        update(process->peekThreads());
}

void GpuThreadWidget::checkSpinnersShowCurrentThread()
{
    if (mUpdating)
        return;
    bool anyChanged = false;
    for (int i = 0; i < 6; ++i) {
        // If the current thread's ThreadX is 3, typing 4 marks that one box and enables Go; going
        // back to 3 removes the mark and disables Go again.
        const bool changed = mSpins[i]->value() != coordinate(mCurrent, i);
        mSpins[i]->setChanged(changed);
        anyChanged = anyChanged || changed;
    }
    ChangeThreadButton->setEnabled(anyChanged);
}

void GpuThreadWidget::goButtonClicked()
{
    // Tells the caller whether a request went out. setGpuThreadResponseReceived() calls this
    // method directly and reads the flag afterwards, so it has to be cleared before the kernel is
    // looked up.
    mRetrySent = false;
    const QString kernel = currentKernelName();
    if (!kernel.isEmpty()) {
        mRetrySent = true;
        setGpuThread(kernel, getDisplayedIndex());
    }
}

// Acts on the result of VProcess::setGpuThread(): 1 reports a new GPU thread, 2 a new GPU thread
// and a new thread, and 0 nothing yet. The jump to the process comes first, so receivers of the
// signals run after it.
void GpuThreadWidget::emitSelection(int selected)
{
    const ControlWindowLink *link = ControlWindowLink::instance();
    if ((selected == 1 || selected == 2) && link->hasMainWindow() && link->jumpToProcess) {
        if (VProcess *process = VProcess::getCurrent())
            link->jumpToProcess(process);
    }
    if (selected == 1) {
        emit gpuThreadChanged();
    } else if (selected == 2) {
        emit gpuThreadChanged();
        emit threadChanged();
    }
}

bool GpuThreadWidget::setGpuThread(const QString &kernel, const GpuThreadIdx &index)
{
    // Remembered before the request, so that a refusal can put this thread back into the boxes.
    mPrevious = mCurrent;
    const int selected = VProcess::setGpuThread(VSystem2::getFocusedProcs(), kernel, index,
                                                createSetGpuThreadAction());
    emitSelection(selected);
    return selected != 0;
}

// The position on the bar goes out together with the dimensions by kernel name. A result of 0
// means nothing was selected at once; the answer then decides in setGpuThreadResponseReceived().
bool GpuThreadWidget::setGpuThreadByProgress(const QString &kernel,
                                             const QMap<QString, GpuThreadIdx> &dimensions,
                                             int progress)
{
    const int selected = VProcess::setGpuThreadByProgress(
            VSystem2::getFocusedProcs(), kernel, progress, dimensions, createSetGpuThreadAction());
    if (selected == 1)
        emit gpuThreadChanged();
    else if (selected == 2)
        emit threadChanged();
    return selected != 0;
}

void GpuThreadWidget::setKernel(const QString &kernel)
{
    setGpuThread(kernel, GpuThreadIdx());
}

Action *GpuThreadWidget::createSetGpuThreadAction()
{
    // Comes before the new action is made, so the cancelling cannot touch it.
    ActorBase::cancel();
    auto *action = new Action;
    // The slot casts the merged answer to this same type and ignores anything else.
    action->setTemplateResponse(new SetGpuThreadResponse);
    connect(action, &Action::completeMergedResponse, this,
            &GpuThreadWidget::setGpuThreadResponseReceived);
    return action;
}

void GpuThreadWidget::setGpuThreadResponseReceived(Command *, Response *response)
{
    auto *answer = dynamic_cast<SetGpuThreadResponse *>(response);
    if (!answer)
        return;
    // Read and cleared at once, so the mark covers a single answer. On a first refusal wasRetry is
    // false and the previous thread is asked for; if that is refused too, wasRetry is true and no
    // further request follows.
    const bool wasRetry = mRetryingPrevious;
    mRetryingPrevious = false;
    // The index and the process word fill %1 and %2 in one arg() call; the rank then takes the
    // remaining %3.
    const QString text = QCoreApplication::translate("QWidget", "Select GPU thread %1 for %2 %3");
    const QString process = Nomenclature::process(false, false, false, true).toLower();
    if (answer->changedOnCurrentProc()) {
        LogMessage::create(LogMessage::Select,
                           text.arg(answer->idx().toString(), process)
                                   .arg(VProcess::getCurrentRank()),
                           CompactSet<int>())
                .log();
        return;
    }
    // Another process holds the thread: it is logged under that rank, and the main window, if
    // there is one, is told to select that process in the current group.
    if (answer->validProc() >= 0) {
        LogMessage::create(LogMessage::Select,
                           text.arg(answer->idx().toString(), process).arg(answer->validProc()),
                           CompactSet<int>())
                .log();
        const ControlWindowLink *link = ControlWindowLink::instance();
        const VProcessGroup *group = VProcessGroup::getCurrent();
        if (group && link->hasMainWindow() && link->processSelected)
            link->processSelected(group->getName(), answer->validProc());
        return;
    }
    // No process holds the GPU thread asked for: back to the one that was
    // current before, asked for once. A return that fails too is only
    // reported, so that two failures never ask each other forever.
    displayIndex(mPrevious);
    // The boxes already show mPrevious, and goButtonClicked() sends what they show. The mark is
    // set before the call, since the answer to that request is the one it is meant for.
    if (!wasRetry) {
        mRetryingPrevious = true;
        goButtonClicked();
        // Nothing was sent (no kernel, no process): no answer will come.
        if (mRetryingPrevious && !mRetrySent)
            mRetryingPrevious = false;
    }
    // A local object whose address is emitted: receivers may use it only until the emit returns.
    Exception error(ExceptionBase::makeTrace(1058),
                    {answer->kernel(), answer->idx().toString(), answer->error()});
    if (VSystem2 *session = VSystem2::getVSystem2())
        emit session->reportException(&error);
}

GpuThreadDockWindow::GpuThreadDockWindow(QWidget *parent)
    : QDockWidget(parent)
    , mWidget(new GpuThreadWidget(this))
{
    // QMainWindow::saveState() knows docks by their object name, so a stored layout loses this
    // dock's place if the name changes.
    setObjectName(QStringLiteral("GPU Thread DockWindow"));
    setWindowTitle(tr("GPU Threads"));
    setFeatures(QDockWidget::DockWidgetClosable);
    // An empty widget replaces the native title bar together with its buttons and drag area.
    setTitleBarWidget(new QWidget(this));
    setWidget(mWidget);
    // Passes the inner widget's signal on, so that others need to connect to the dock alone.
    connect(mWidget, &GpuThreadWidget::launchAssistant, this,
            &GpuThreadDockWindow::launchAssistant);
}

GpuThreadDockWindow::~GpuThreadDockWindow() = default;
