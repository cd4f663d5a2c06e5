/*
 * Shows the instructions of one symbol and keeps the row of the current instruction selected. A
 * request starts in disassemble(), which hands the typed text to the actor; the actor's signals
 * then empty the table, fill it or report a failure. The current address and the rows arrive
 * independently, so both paths end in updateSelectedLine(), which looks the address up in mRows.
 * The items in mRows belong to the tree, so the entries must go before the items do.
 */
#include "debugger/variables/disassemblywindow.h"

#include "common/widgets/guiutil.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "common/widgets/readonlyselectiontreewidget.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

DisassemblyWindow::DisassemblyWindow(DisassemblyActor *actor, QWidget *parent)
    : QDialog(parent)
    , mActor(actor)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DisassemblyWindow"));
    setWindowTitle(tr("Disassembly"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(720, 512);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("&Function: "), this);
    label->setObjectName(QStringLiteral("label"));
    mSymbolLineEdit = new QLineEdit(this);
    mSymbolLineEdit->setObjectName(QStringLiteral("symbolLineEdit"));
    label->setBuddy(mSymbolLineEdit);
    mDisassembleButton = new QPushButton(tr("&Disassemble"), this);
    mDisassembleButton->setObjectName(QStringLiteral("disassemblePushButton"));
    row->addWidget(label);
    row->addWidget(mSymbolLineEdit);
    row->addWidget(mDisassembleButton);
    layout->addLayout(row);

    mInstructions = new ReadOnlySelectionTreeWidget(this);
    mInstructions->setObjectName(QStringLiteral("instructionsTreeWidget"));
    mInstructions->setHeaderLabels({tr("Address"), tr("Offset"), tr("Bytes"), tr("Instruction")});
    mInstructions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mInstructions->setRootIsDecorated(false);
    mInstructions->setUniformRowHeights(true);
    mInstructions->setAllColumnsShowFocus(true);
    layout->addWidget(mInstructions);

    mButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->addButton(QDialogButtonBox::Help)->setText(tr("&Help"));
    mButtonBox->addButton(QDialogButtonBox::Close)->setText(tr("&Close"));
    layout->addWidget(mButtonBox);

    // A null actor is allowed: the window then receives nothing, and disassemble() stops before it
    // would send.
    if (actor) {
        connect(actor, &DisassemblyActor::symbolChanged, this, &DisassemblyWindow::symbolChanged);
        connect(actor, &DisassemblyActor::disassembly, this, &DisassemblyWindow::disassembly);
        connect(actor, &Actor::busy, this, &DisassemblyWindow::busy);
        connect(actor, &Actor::idle, this, &DisassemblyWindow::idle);
        connect(actor, &DisassemblyActor::allBusy, this, &DisassemblyWindow::allBusy);
        connect(actor, &DisassemblyActor::currentInstructionAddressChanged, this,
                &DisassemblyWindow::currentInstructionAddressChanged);
        connect(actor, &DisassemblyActor::disassemblyFailed, this,
                &DisassemblyWindow::disassemblyFailed);
        // A dying actor reports no idle: the cursor would stay busy for good.
        connect(actor, &QObject::destroyed, this, &DisassemblyWindow::restoreCursor);
    }
    connect(mSymbolLineEdit, &QLineEdit::returnPressed, this, &DisassemblyWindow::disassemble);
    connect(mDisassembleButton, &QPushButton::clicked, this, &DisassemblyWindow::disassemble);
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this,
            &DisassemblyWindow::helpPushButton_clicked);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DisassemblyWindow::~DisassemblyWindow()
{
    // The override cursor belongs to the whole application and would outlast a window destroyed
    // while a request is out.
    restoreCursor();
}

bool DisassemblyWindow::hasDisassembly() const
{
    return mInstructions->topLevelItemCount() > 0;
}

QString DisassemblyWindow::symbolText() const
{
    return mSymbolLineEdit->text();
}

void DisassemblyWindow::symbolChanged(const QString &symbol)
{
    // The map goes first, since clearing the tree deletes the items it points at.
    mRows.clear();
    mInstructions->clear();
    // During disassemble() the text came from this very field; setting it again would move the
    // text cursor to the end and drop the undo history.
    if (!mEditing)
        mSymbolLineEdit->setText(symbol);
}

void DisassemblyWindow::disassembly(const QList<DisassemblyResponse::Instruction> &instructions)
{
    // The new rows are appended to the tree, not exchanged for old ones: symbolChanged() has to
    // have emptied it when the request was made.
    mRows.clear();
    const QFont fixed = GuiUtil::getFixedWidthFont();
    mInstructions->setAutoScroll(false);
    QList<QTreeWidgetItem *> items;
    items.reserve(instructions.size());
    QStringList bytes;
    for (const DisassemblyResponse::Instruction &instruction : instructions) {
        bytes.clear();
        // The cast to uchar keeps bytes from 0x80 up from being sign-extended: e8 gives "e8", not
        // "ffffffe8". Small values are padded to two digits, so 5 gives "05".
        for (const char byte : instruction.bytes)
            bytes.append(QStringLiteral("%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')));
        // Name and operands share one column, parted by a tab; an instruction without operands
        // gets no trailing tab.
        QString text = instruction.name;
        if (!instruction.operands.isEmpty())
            text += QLatin1Char('\t') + instruction.operands;
        auto *item = new QTreeWidgetItem(
                QStringList {QLatin1String("0x") + QString::number(instruction.address, 16),
                             instruction.symbol, bytes.join(QLatin1Char(' ')), text});
        for (int column = 0; column < 4; ++column)
            item->setFont(column, fixed);
        items.append(item);
        // A later row at the same address is the one found.
        mRows.insert(instruction.address, item);
    }
    // One insertion for all rows keeps a long function quick to show.
    mInstructions->addTopLevelItems(items);
    for (int column = 0; column < mInstructions->columnCount(); ++column)
        mInstructions->resizeColumnToContents(column);
    // Queued, so the row is selected from the event loop once this slot has returned; Qt drops the
    // call if the window is destroyed first.
    QMetaObject::invokeMethod(this, &DisassemblyWindow::updateSelectedLine, Qt::QueuedConnection);
}

void DisassemblyWindow::busy()
{
    // Override cursors stack: a second one set on a repeated busy would remain after the single
    // restore.
    if (mBusyCursor)
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    mBusyCursor = true;
}

void DisassemblyWindow::idle()
{
    restoreCursor();
}

// Only a cursor this window set is taken back, once: idle also follows
// requests that never made the actor busy.
void DisassemblyWindow::restoreCursor()
{
    if (!mBusyCursor)
        return;
    mBusyCursor = false;
    QApplication::restoreOverrideCursor();
}

void DisassemblyWindow::allBusy()
{
    QQueuedMessageBox::warning(
            this, tr("All Processes Busy"),
            tr("This operation cannot be performed at the moment because all processes are busy."));
}

void DisassemblyWindow::currentInstructionAddressChanged(Address address)
{
    // Kept even when no row matches yet, so that a disassembly arriving later can still select its
    // row.
    mCurrentAddress = address;
    updateSelectedLine();
}

void DisassemblyWindow::disassemblyFailed(const QString &symbol, const QString &error)
{
    // A null error gives the short text; an empty error that is not null still gives the long one.
    // Symbol and error go in with one arg call, so a "%2" inside the symbol stays as it is.
    const QString text = error.isNull()
            ? tr("Disassembly of '%1' failed.").arg(symbol)
            : tr("Disassembly of '%1' failed:\n\n%2").arg(symbol, error);
    QQueuedMessageBox::warning(this, tr("Disassembly Failed"), text);
}

void DisassemblyWindow::updateSelectedLine()
{
    // An address outside the shown instructions, or the initial value with all bits set, finds no
    // row; the null item then leaves no row current.
    QTreeWidgetItem *item = mRows.value(mCurrentAddress, nullptr);
    // The read-only state is lifted just for this change made from code and set again at once.
    mInstructions->setSelectionReadOnly(false);
    mInstructions->setCurrentItem(item);
    mInstructions->setSelectionReadOnly(true);
    if (item)
        mInstructions->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void DisassemblyWindow::disassemble()
{
    const auto *watcher = qobject_cast<IdleWatcher *>(OfflineSupport::idleWatcher());
    // Without a watcher to ask, the request goes ahead.
    if (watcher && !watcher->isIdle()) {
        QMessageBox::warning(this, tr("Processes Busy"),
                             tr("This operation cannot be performed at the moment, because "
                                "there are busy processes. Wait until KIV is idle."));
        return;
    }
    if (!mActor)
        return;
    // The actor emits symbolChanged before setSymbol() returns, so the flag needs to cover just
    // that call.
    mEditing = true;
    mActor->setSymbol(mSymbolLineEdit->text());
    mEditing = false;
}

void DisassemblyWindow::helpPushButton_clicked()
{
    emit launchAssistant(HelpPage);
}
