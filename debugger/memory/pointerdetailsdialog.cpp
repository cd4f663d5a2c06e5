/*
 * Shows where a pointer points, how large its allocation is and the stacks that allocated and
 * freed it. The dialog starts in a waiting state; getPointerDetails() sends the request,
 * responseReceived() unpacks the answer, and setData() fills and sizes the window. List rows and
 * stored frame positions are matched by index, so a click on a row leads through frameClicked() to
 * jumpToFrame() and on to the code view. Object names matter, because slots are connected by them
 * at the end of setupUi().
 */
#include "debugger/memory/pointerdetailsdialog.h"

#include "common/widgets/humanbytes.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The rank that stands for the current process.
constexpr int CurrentProcessRank = -6;

const char HelpPage[] = "kiv/memory_debugging_kiv/pointer_error_detection_and_validity_checking."
                        "html#view-pointer-details";

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(false);
    // Pointer expressions and the back end's words: "a<b>" is no markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Only the dialog's own advice carries markup: its links start the
// comparisons, so they are shown as links and answer a click.
QLabel *makeLinkLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = makeLabel(parent, name, text);
    // Replaces the plain text format set by makeLabel(). External opening stays off, so that a
    // click emits linkActivated() instead of handing the link to the desktop.
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

} // namespace

PointerDetailsDialog::PointerDetailsDialog(QWidget *parent)
    : FixedHeightDialog(parent)
{
    // setupUi() comes first, since clear() writes to the labels and lists it creates.
    setupUi();
    clear();
    mAllocatedMenu = new QMenu(this);
    QAction *copyAllocated = mAllocatedMenu->addAction(tr("&Copy to clipboard"));
    copyAllocated->setShortcut(QKeySequence::Copy);
    connect(copyAllocated, &QAction::triggered, this,
            &PointerDetailsDialog::copyAllocatedStackToClipboard);
    mDeallocatedMenu = new QMenu(this);
    QAction *copyDeallocated = mDeallocatedMenu->addAction(tr("&Copy to clipboard"));
    copyDeallocated->setShortcut(QKeySequence::Copy);
    connect(copyDeallocated, &QAction::triggered, this,
            &PointerDetailsDialog::copyDeallocatedStackToClipboard);
    // Both list slots emit frameClicked(), so one connection serves the two stacks and the type
    // argument tells them apart.
    connect(this, &PointerDetailsDialog::frameClicked, this, &PointerDetailsDialog::jumpToFrame);
    // The relay only speaks while a main window exists.
    connect(MemoryWindowLink::instance(), &MemoryWindowLink::sessionTerminating, this,
            &QWidget::close);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(mCompareProcessesAdvice, &QLabel::linkActivated, this,
            &PointerDetailsDialog::linkActivated);
    connect(mCompareThreadsAdvice, &QLabel::linkActivated, this,
            &PointerDetailsDialog::linkActivated);
}

PointerDetailsDialog::~PointerDetailsDialog() = default;

void PointerDetailsDialog::setupUi()
{
    setObjectName(QStringLiteral("PointerDetailsDialog"));
    setWindowTitle(tr("Pointer Details"));
    resize(704, 378);
    setSizeGripEnabled(true);
    setMinimumSize(0, 0);

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto *formLayout = new QFormLayout;
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setSpacing(6);
    auto *gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    mVariableLabel = makeLabel(this, "mVariableLabel", tr("Pointer:"));
    mPointerLabel = makeLabel(this, "mPointerLabel", tr("address"));
    mPointerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mPointerLabel->setWhatsThis(tr("This is the name or address of the pointer being viewed."));
    gridLayout->addWidget(mVariableLabel, 0, 0);
    gridLayout->addWidget(mPointerLabel, 0, 1);
    gridLayout->addWidget(makeLabel(this, "label", tr("Location: ")), 1, 0);
    mTypeLabel = makeLabel(this, "mTypeLabel", tr("type"));
    gridLayout->addWidget(mTypeLabel, 1, 1);
    mSizeTextLabel = makeLabel(this, "mSizeTextLabel", tr("Size:"));
    gridLayout->addWidget(mSizeTextLabel, 2, 0);
    auto *hboxLayout = new QHBoxLayout;
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    mSizeLabel = makeLabel(this, "mSizeLabel", tr("size"));
    // The fixed policy keeps the number as wide as its text, so the unit stays right beside it.
    mSizeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    mBytesLabel = makeLabel(this, "mBytesLabel", tr("bytes"));
    const QString sizeHelp = tr("The amount of memory that was allocated to this pointer");
    mSizeLabel->setWhatsThis(sizeHelp);
    mBytesLabel->setWhatsThis(sizeHelp);
    hboxLayout->addWidget(mSizeLabel);
    hboxLayout->addWidget(mBytesLabel);
    gridLayout->addLayout(hboxLayout, 2, 1);
    formLayout->setLayout(0, QFormLayout::LabelRole, gridLayout);
    formLayout->setItem(0, QFormLayout::FieldRole,
                        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(formLayout);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOpaqueResize(true);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Makes one half of the splitter: a title above a list. The list is handed out through the
    // last argument, while the return value is the outer widget, so hiding that one widget removes
    // title and list together. Everything in it is owned through the splitter.
    auto stackPart = [splitter](const char *widgetName, const char *frameName,
                                const char *labelName, const QString &title,
                                const char *listName, QListWidget **list) {
        auto *part = new QWidget(splitter);
        part->setObjectName(QLatin1String(widgetName));
        auto *partLayout = new QVBoxLayout(part);
        partLayout->setContentsMargins(0, 0, 0, 0);
        auto *frame = new QFrame(part);
        frame->setObjectName(QLatin1String(frameName));
        frame->setFrameShape(QFrame::NoFrame);
        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(makeLabel(frame, labelName, title));
        *list = new QListWidget(frame);
        (*list)->setObjectName(QLatin1String(listName));
        (*list)->setContextMenuPolicy(Qt::CustomContextMenu);
        // The list is scrolled to its last frame while the dialog is still
        // small; by pixel, the scroll range shrinks with the growing list so
        // that frame #0 comes back into view once all frames fit.
        (*list)->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        frameLayout->addWidget(*list);
        frameLayout->addSpacerItem(new QSpacerItem(6, 6, QSizePolicy::Fixed, QSizePolicy::Fixed));
        partLayout->addWidget(frame);
        splitter->addWidget(part);
        return part;
    };
    mAllocatedStackWidget = stackPart("mAllocatedStackWidget", "mAllocatedStackFrame",
                                      "textLabel3", tr("Allocated at:"),
                                      "mAllocatedStackListWidget", &mAllocatedStackListWidget);
    mDeallocatedStackWidget = stackPart("mDeallocatedStackWidget", "mDeallocatedStackFrame",
                                        "textLabel4", tr("Deallocated at:"),
                                        "mDeallocatedStackListWidget",
                                        &mDeallocatedStackListWidget);
    verticalLayout->addWidget(splitter);

    clickAdvice = makeLabel(this, "clickAdvice",
                            tr("Clicking on one of the above lines will jump to that location in "
                               "your code."));
    clickAdvice->setWordWrap(true);
    clickAdvice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    clickAdvice->setMaximumHeight(79);
    verticalLayout->addWidget(clickAdvice);
    // Both advice labels start hidden until setData() chooses between them. The link targets #cpc
    // and #ctc are compared as text in linkActivated(), so the two places must agree.
    mCompareProcessesAdvice = makeLinkLabel(
            this, "mCompareProcessesAdvice",
            tr("These details are for the current process only.  To find the location for all "
               "processes, <a href=\"#cpc\">compare across processes</a>."));
    mCompareProcessesAdvice->hide();
    verticalLayout->addWidget(mCompareProcessesAdvice);
    mCompareThreadsAdvice = makeLinkLabel(
            this, "mCompareThreadsAdvice",
            tr("These details are for the current thread only.  To find the location for all "
               "threads, <a href=\"#ctc\">compare across threads</a>."));
    mCompareThreadsAdvice->hide();
    verticalLayout->addWidget(mCompareThreadsAdvice);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help,
                                     Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    // Connects the slots named after an object and its signal, such as
    // on_buttonBox_helpRequested(). It finds only children that exist and are named by now, so it
    // has to stay last. Renaming an object without its slot would cut the connection with no
    // compile error.
    QMetaObject::connectSlotsByName(this);
}

void PointerDetailsDialog::init()
{
    clear();
}

// Puts the dialog into its waiting state, at construction and through init(). The pointer is
// emptied as well, so that no earlier expression is left for the comparison links.
void PointerDetailsDialog::clear()
{
    const QString waiting = tr("waiting for data...");
    mPointerLabel->setText(waiting);
    mTypeLabel->setText(waiting);
    mSizeLabel->setText(waiting);
    mBytesLabel->hide();
    mAllocatedStackListWidget->clear();
    mDeallocatedStackListWidget->clear();
    mAllocatedStackWidget->hide();
    mDeallocatedStackWidget->hide();
    clickAdvice->hide();
    mCompareProcessesAdvice->hide();
    mCompareThreadsAdvice->hide();
    mPointer.clear();
    // The constraint goes on here with both stack parts hidden, and setData() lifts it once a list
    // is shown. The size is adjusted after the hiding, so that it fits what remains.
    setFixedHeightConstraint(true);
    adjustSize();
}

void PointerDetailsDialog::getPointerDetails(const QString &pointer, int rank)
{
    // CurrentProcessRank is a marker and not a real rank, so it is tested before the lookup by
    // rank. It means the process that is current at the time of this call.
    VProcess *process = rank == CurrentProcessRank ? VProcess::getCurrent()
                                                   : VProcess::getVProcessByRank(rank);
    if (!process || !process->getVMaster())
        return;
    // The answer arrives through the action's newResponse() signal, which is connected before the
    // request is sent so that it cannot be missed.
    auto *action = new ActorAction(this, false);
    connect(action, &Action::newResponse, this, &PointerDetailsDialog::responseReceived);
    process->getVMaster()->getPointerDetails(pointer, action);
}

QString PointerDetailsDialog::messageForLocation(PointerLocation::Enum location,
                                                 const QString &memkind)
{
    switch (location) {
    case PointerLocation::NullPointer:
        return tr("The expression is a null pointer.");
    case PointerLocation::BeforeHeap:
        return tr("The expression points before the beginning of an allocation.");
    case PointerLocation::Heap:
        return tr("The expression points to a valid heap allocation.");
    case PointerLocation::AfterHeap:
        return tr("The expression points beyond the end of an allocation.");
    case PointerLocation::BeforeFreedHeap:
        return tr("The expression points before the beginning of an allocation that has already "
                  "been freed.");
    case PointerLocation::FreedHeap:
        return tr("The expression points to an allocation that has already been freed.");
    case PointerLocation::AfterFreedHeap:
        return tr("The expression points beyond the end an allocation that has already been "
                  "freed.");
    case PointerLocation::Stack:
        return tr("The expression points to an address on the stack.");
    case PointerLocation::TextSection:
        return tr("The expression points to the program's code section or a shared library.");
    case PointerLocation::DataSection:
        return tr("The expression points to the program's data section or a shared library.");
    case PointerLocation::BssSection:
        return tr("The expression points to the program's bss section (or Fortran COMMON block) "
                  "or a shared library.");
    case PointerLocation::OtherSection:
        return tr("The expression points to the program's executable or a shared library.");
    case PointerLocation::Mapped:
        return tr("The expression points to a memory mapped file.");
    case PointerLocation::GpuHeap:
        return tr("The expression points to a valid GPU heap allocation.");
    case PointerLocation::NotPointer:
        return tr("The expression is not a pointer.");
    case PointerLocation::Memkind:
        return tr("The expression points to a valid location in %1.").arg(memkind);
    case PointerLocation::Pmem:
        return tr("The expression points to a valid PMDK allocation.");
    // These two leave the switch and share the closing sentence, as does a value outside the
    // enumerators. Without a default label, a compiler that checks enum switches can point out a
    // location added later with no case of its own.
    case PointerLocation::Invalid:
    case PointerLocation::NotInScope:
        break;
    }
    return tr("The expression points to invalid memory or memory that was not allocated on the "
              "heap.");
}

void PointerDetailsDialog::responseReceived(Command *, Response *response)
{
    auto *details = dynamic_cast<PointerDetailsResponse *>(response);
    // The cast yields null for a null response as well as for one of another type. That test comes
    // first because the command name is read through the result.
    if (!details || details->getCommandName() != QLatin1String("get pointer details")) {
        qWarning("PointerDetailsDialog::responseReceived : unrecognised response %p.",
                 static_cast<void *>(response));
        return;
    }
    // A stack's lines, and the positions of its frames where it has them.
    auto readStack = [](StackResponse *stack, QList<FramePosition> &positions) {
        QStringList lines;
        if (!stack)
            return lines;
        lines = stack->lines();
        positions.clear();
        // Position i belongs to frame i. A frame without a position still adds an empty entry,
        // since skipping it would shift those behind it: with positions for frames 0 and 2 only, a
        // click on row 2 must find the third entry, and row 1 an empty file that jumps nowhere.
        for (int i = 0; i < stack->frameCount(); ++i) {
            const PositionResponse *frame = stack->frameAt(i);
            positions.append(frame ? FramePosition{frame->file, frame->line} : FramePosition{});
        }
        return lines;
    };
    const QStringList allocated = readStack(details->getAllocatedStack(), mAllocatedPositions);
    const QStringList deallocated =
            readStack(details->getDeallocatedStack(), mDeallocatedPositions);
    mLocation = details->getLocation();
    mMemkindName = details->getMemkind();
    setData(details->getPointer(), messageForLocation(mLocation, mMemkindName),
            details->getSize(), allocated, deallocated, details->getAddress());
    // Sent last, so that whoever waits for it finds the labels and lists already filled.
    emit dataReceived();
}

// Appends to the list, so setData() clears it beforehand, and expects at least one line, as the
// last row is looked up for scrolling. A first line main becomes #0 main. The line goes in with
// the second arg() call, so percent signs within it are left as they are.
void PointerDetailsDialog::fillStack(QListWidget *list, QWidget *part, const QStringList &lines)
{
    part->show();
    for (int i = 0; i < lines.size(); ++i)
        list->addItem(QStringLiteral("#%1 %2").arg(i).arg(lines.at(i)));
    list->scrollToItem(list->item(list->count() - 1));
}

void PointerDetailsDialog::setData(const QString &pointer, const QString &message, quint64 size,
                                   const QStringList &allocatedStack,
                                   const QStringList &deallocatedStack, quint64 address)
{
    // The expression is kept without the address, because the comparison links send it on as it
    // is. The label adds the address in hexadecimal: p at 4096 reads p (0x1000).
    mPointer = pointer;
    mVariableLabel->setText(VProcess::getArrayChar() == QLatin1Char('(')
                                    ? QStringLiteral("Variable:")
                                    : QStringLiteral("Pointer:"));
    mPointerLabel->setText(pointer + QStringLiteral(" (0x") + QString::number(address, 16)
                           + QLatin1Char(')'));
    mTypeLabel->setText(message);
    mAllocatedStackListWidget->clear();
    mDeallocatedStackListWidget->clear();

    // A stack alone is enough: a size of zero with a stack still shows both, and only a zero size
    // with two empty stacks takes the short form.
    if (size != 0 || !allocatedStack.isEmpty() || !deallocatedStack.isEmpty()) {
        mSizeTextLabel->show();
        mSizeLabel->setText(QLocale::system().toString(size));
        mSizeLabel->show();
        // A size of 1023 is followed by the plain word bytes; from 1024 on, the humanBytes() form
        // is added in brackets.
        mBytesLabel->setText(size > 1023 ? tr("bytes (") + humanBytes(size) + QLatin1Char(')')
                                         : tr("bytes"));
        mBytesLabel->show();
        if (!allocatedStack.isEmpty())
            fillStack(mAllocatedStackListWidget, mAllocatedStackWidget, allocatedStack);
        else
            mAllocatedStackWidget->hide();
        if (!deallocatedStack.isEmpty())
            fillStack(mDeallocatedStackListWidget, mDeallocatedStackWidget, deallocatedStack);
        else
            mDeallocatedStackWidget->hide();
        // The advice on clicking needs rows to click, so a size without stacks does not bring it
        // up. The height constraint is lifted to give the lists room, with 300 pixels as the
        // least.
        if (!allocatedStack.isEmpty() || !deallocatedStack.isEmpty()) {
            clickAdvice->show();
            setFixedHeightConstraint(false);
            setMinimumHeight(300);
        }
    } else {
        mSizeTextLabel->hide();
        mSizeLabel->hide();
        mBytesLabel->hide();
        mAllocatedStackWidget->hide();
        mDeallocatedStackWidget->hide();
        clickAdvice->hide();
        setFixedHeightConstraint(true);
    }

    // Without a session the thread advice is chosen, as for a job of one process; 4 processes give
    // the process advice. The two visibilities are opposites, so one label is shown and the other
    // hidden.
    const VSystem2 *session = VSystem2::getVSystem2();
    const bool manyProcesses = session && session->getEntireJobProcCount() != 1;
    mCompareProcessesAdvice->setVisible(manyProcesses);
    mCompareThreadsAdvice->setVisible(!manyProcesses);
    // Comes after the last change of visibility, so that the size is computed from the parts that
    // are shown.
    adjustSize();
}

// Looks at the allocation stack only. A row outside the stored positions and a frame without a
// file both give false.
bool PointerDetailsDialog::canJumpToFrame(int index)
{
    return index >= 0 && index < mAllocatedPositions.size()
            && !mAllocatedPositions.at(index).file.isEmpty();
}

void PointerDetailsDialog::jumpToFrame(int index, PointerDetailsDialog::StackType stack)
{
    // A stack type other than the two leaves this null and ends the call. The row is checked
    // against the stored positions, and a frame without a file does nothing, nor does jump()
    // without a main window.
    const QList<FramePosition> *positions = nullptr;
    if (stack == AllocatedStack)
        positions = &mAllocatedPositions;
    else if (stack == DeallocatedStack)
        positions = &mDeallocatedPositions;
    if (!positions || index < 0 || index >= positions->size())
        return;
    const FramePosition &position = positions->at(index);
    if (!position.file.isEmpty())
        MemoryWindowLink::instance()->jump(position.file, position.line);
}

// Copies the rows as shown, frame numbers included, each ended by a newline. The clipboard's
// earlier text is replaced even when the list is empty.
void PointerDetailsDialog::copyStackToClipboard(QListWidget *list)
{
    QString text;
    for (int i = 0; i < list->count(); ++i)
        text += list->item(i)->text() + QLatin1Char('\n');
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void PointerDetailsDialog::copyAllocatedStackToClipboard()
{
    copyStackToClipboard(mAllocatedStackListWidget);
}

void PointerDetailsDialog::copyDeallocatedStackToClipboard()
{
    copyStackToClipboard(mDeallocatedStackListWidget);
}

QString PointerDetailsDialog::getSizeLabelText() const
{
    return mSizeLabel->text();
}

// isHidden() tells whether the part itself was hidden, so the answer holds even before the dialog
// is on screen, when isVisible() would be false in either case.
bool PointerDetailsDialog::isDeallocatedStackHidden() const
{
    return mDeallocatedStackWidget->isHidden();
}

// The link is the bare target from the advice text; one that matches neither is ignored.
void PointerDetailsDialog::linkActivated(const QString &link)
{
    if (link == QLatin1String("#cpc"))
        emit sendExpressionToCPC(mPointer);
    else if (link == QLatin1String("#ctc"))
        emit sendExpressionToCTC(mPointer);
}

// Connected by its name in setupUi(). Rows are added in frame order, so the row number is the
// frame index that jumpToFrame() expects.
void PointerDetailsDialog::on_mAllocatedStackListWidget_clicked(const QModelIndex &index)
{
    emit frameClicked(index.row(), AllocatedStack);
}

void PointerDetailsDialog::on_mDeallocatedStackListWidget_clicked(const QModelIndex &index)
{
    emit frameClicked(index.row(), DeallocatedStack);
}

// popup() returns at once, so the menu must outlive the call, which it does as a child of the
// dialog. The cursor position is already global, so the list's local point needs no conversion.
void PointerDetailsDialog::on_mAllocatedStackListWidget_customContextMenuRequested(const QPoint &)
{
    mAllocatedMenu->popup(QCursor::pos());
}

void PointerDetailsDialog::on_mDeallocatedStackListWidget_customContextMenuRequested(
        const QPoint &)
{
    mDeallocatedMenu->popup(QCursor::pos());
}

void PointerDetailsDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(QString::fromLatin1(HelpPage));
}
