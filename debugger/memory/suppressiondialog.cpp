/*
 * Lets the user turn one frame of a process's stack into a suppression for the current memory
 * debugger. The constructor builds the widgets and then fills the list, either at once from the
 * threads the process already holds or later from the session's signal. Filling happens at most
 * once and keeps the rows of the list widget and the entries of mSuppressions in step. Accepting
 * relies on that: it uses the selected row as an index into mSuppressions and passes the entry to
 * the memory debugger.
 */
#include "debugger/memory/suppressiondialog.h"

#include "debugger/memory/memorydebugger.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Functions that allocate or free: never the frame chosen at first.
bool isAllocationFunction(const QString &function)
{
    // The set is built on the first call and then reused. Names must match exactly, so "malloc" is
    // found but a name with anything added, such as "my_malloc", is not.
    static const QSet<QString> names = {
        QStringLiteral("__malloc__"),  QStringLiteral("malloc"),   QStringLiteral("__calloc__"),
        QStringLiteral("calloc"),      QStringLiteral("__realloc__"), QStringLiteral("realloc"),
        QStringLiteral("__recalloc__"), QStringLiteral("recalloc"), QStringLiteral("memalign"),
        QStringLiteral("__valloc__"),  QStringLiteral("valloc"),   QStringLiteral("strdup"),
        QStringLiteral("__free__"),    QStringLiteral("free"),     QStringLiteral("cfree"),
    };
    return names.contains(function);
}

} // namespace

// The widgets must exist before any threads answer is handled, because filling writes to
// listWidget.
SuppressionDialog::SuppressionDialog(int rank, QWidget *parent)
    : QDialog(parent)
    , mRank(rank)
{
    setupUi();
    VProcess *process = VProcess::getVProcessByRank(rank);
    if (process && process->threadsValid() && process->peekThreads()) {
        threadsResponseReceived(process->peekThreads());
        return;
    }
    // Connected before the request below, so that the answer cannot arrive unheard.
    if (VSystem2 *session = VSystem2::getVSystem2())
        connect(session, &VSystem2::threadsResponseReceived, this,
                &SuppressionDialog::threadsResponseReceived);
    // The current process's threads are asked for by the main window already.
    if (process && process != VProcess::getCurrent())
        process->getThreads(true);
}

SuppressionDialog::~SuppressionDialog() = default;

void SuppressionDialog::setupUi()
{
    setObjectName(QStringLiteral("SuppressionDialog"));
    resize(400, 300);
    setWindowTitle(tr("Suppress Memory Errors"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(tr("Use this window to suppress memory errors from a particular "
                                "location. For example, you may wish to suppress memory errors "
                                "in a third party library that you can't fix."),
                             this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *label2 = new QLabel(tr("Select the stack frame that you want to suppress errors from. "
                                 "If you are not sure what to select then leave the default "
                                 "frame selected and just click OK."),
                              this);
    label2->setObjectName(QStringLiteral("label_2"));
    label2->setWordWrap(true);
    layout->addWidget(label2);
    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    layout->addWidget(listWidget);
    buttonBox = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
            Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // Goes to the override of accept() in this class, which stores the suppression before the
    // dialog closes.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &SuppressionDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &SuppressionDialog::reject);
    // This slot is connected by hand although its name fits Qt's automatic pattern. Calling
    // connectSlotsByName() as well would emit launchAssistant twice for one click.
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &SuppressionDialog::on_buttonBox_helpRequested);
}

void SuppressionDialog::threadsResponseReceived(ThreadsResponse *threads)
{
    // The signal reports answers for any ranks of the session, so those that do not cover mRank
    // are passed over and the dialog goes on waiting.
    if (mFilled || !threads || !threads->getNodeIds().contains(CompactSet<int>(mRank)))
        return;
    // Set before the stack is looked at: an answer for the rank without a usable active thread or
    // stack also ends the waiting, and the list stays empty.
    mFilled = true;
    if (VSystem2 *session = VSystem2::getVSystem2())
        disconnect(session, &VSystem2::threadsResponseReceived, this,
                   &SuppressionDialog::threadsResponseReceived);
    const ThreadsResponse::Index active = threads->getActiveThreadIndex();
    if (!active.isValid() || active.value() < 0 || active.value() >= threads->getNumThreads())
        return;
    const ThreadResponse *thread = threads->getThread(active);
    const StackResponse *stack = thread ? thread->getStack() : nullptr;
    if (!stack)
        return;
    // The library's own frames are innermost; the first frame shown is the
    // one just outside the last of them.
    int first = 0;
    // The loop does not stop at the first match, so the last one decides. With the frames
    // dmalloc_a, malloc, dmalloc_b, main, first ends as 3 and only main is listed. Without a match
    // it stays 0 and the whole stack is listed.
    for (int i = 0; i < stack->frameCount(); ++i) {
        const PositionResponse *frame = stack->frameAt(i);
        if (frame && frame->function.contains(QLatin1String("dmalloc_")))
            first = i + 1;
    }
    int chosen = -1;
    for (int i = first; i < stack->frameCount(); ++i) {
        const PositionResponse *frame = stack->frameAt(i);
        if (!frame)
            continue;
        // Taken before the append, so it is the index the new entry gets, and also its row in the
        // list. It counts from the first frame shown: with first at 3, stack frame 3 becomes
        // suppression frame 0. Null frames are skipped in both places and leave no gap.
        const int row = mSuppressions.size();
        const unsigned long long address =
                frame->address == PositionResponse::UnknownAddress ? 0 : frame->address;
        const Position position(frame->function, frame->file, frame->line, -1, address);
        listWidget->addItem(position.displayName());
        // For malloc, strdup, compute, main this picks row 2. Once chosen is set, later frames do
        // not change it.
        if (chosen < 0 && !isAllocationFunction(frame->function))
            chosen = row;
        mSuppressions.append(Suppression(row, position));
    }
    // If every listed frame is an allocation function, chosen is still -1 and the innermost one,
    // row 0, is selected.
    if (listWidget->count() > 0)
        listWidget->setCurrentRow(chosen < 0 ? 0 : chosen);
}

void SuppressionDialog::accept()
{
    // The row is -1 when nothing is selected, as with an empty list. The dialog then closes as
    // accepted without adding a suppression, and it does the same when there is no current memory
    // debugger.
    const int row = listWidget->currentRow();
    if (row >= 0) {
        const Suppression suppression = mSuppressions.value(row);
        MemoryDebugger *memory = MemoryWindowLink::instance()->currentMemoryDebugger();
        if (memory && !suppression.isNull())
            memory->addSuppression(suppression);
    }
    QDialog::accept();
}

void SuppressionDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QStringLiteral(
            "kiv/memory_debugging_kiv/pointer_error_detection_and_validity_checking.html"
            "#suppress-an-error"));
}
