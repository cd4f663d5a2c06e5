/*
 * Looks up a name both in the running debugger and in the project index, then lists the matches or
 * jumps straight to one. A search sends an action to the current process; its answer comes back
 * through the action to the dialog, which adds the index's matches, fills the tree and may
 * activate a row by itself. Without a process the index alone answers. Dialog and action point at
 * each other, and whichever goes first clears the other's pointer, so neither calls into a deleted
 * object. The search text must be set before the search starts.
 */
#include "common/projectfiles/findfileorfunction.h"

#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/symbolicons.h"
#include "common/utils/position.h"
#include "common/utils/singleton.h"
#include "common/widgets/guiutil.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "platform/kiv-util/pathstring.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Only the first three columns have a header and are shown. The line and the debugger's path ride
// along as hidden item text, from which itemActivated builds the jump.
enum Column { NameColumn = 0, TypeColumn = 1, PathColumn = 2, LineColumn = 3, DebugPathColumn = 4 };
}

FindFileOrFunctionAction::FindFileOrFunctionAction(FindFileOrFunction *dialog)
    : Action(nullptr)
    , mDialog(dialog)
{
    // Override cursors form a stack, so this needs exactly one restore. Tying the pair to the
    // action's lifetime keeps them balanced whether it is answered, cancelled or just deleted.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

FindFileOrFunctionAction::~FindFileOrFunctionAction()
{
    QApplication::restoreOverrideCursor();
    // Still set only when no answer was taken and the dialog has not let go; the dialog must then
    // forget its pending pointer.
    if (mDialog)
        mDialog->actionGone(this);
}

void FindFileOrFunctionAction::execute(Command *, Response *response)
{
    if (!mDialog)
        return;
    // An answer of another type, or one without a positive line, leaves the position
    // default-built, and the search still finishes with the index's matches.
    const auto *answer = dynamic_cast<const PositionResponse *>(response);
    Position position;
    if (answer && answer->line > 0)
        position = Position(answer->function, answer->file, answer->line, -1, 0);
    // Copied first, because actionGone clears mDialog.
    FindFileOrFunction *dialog = mDialog;
    // The answer is taken: a later deletion must not touch a newer request.
    dialog->actionGone(this);
    dialog->finishSearch(position);
}

FindFileOrFunction::FindFileOrFunction(ProjectFilesIndex *index, QWidget *parent)
    : QDialog(parent)
    , mIndex(index)
{
    setObjectName(QStringLiteral("FindFileOrFunction"));
    resize(550, 300);
    setWindowTitle(tr("Find Files Or Functions"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    mLabel = new QLabel(tr("Please Wait..."), this);
    mLabel->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(mLabel);
    mTreeWidget = new QTreeWidget(this);
    mTreeWidget->setObjectName(QStringLiteral("treeWidget"));
    mTreeWidget->setRootIsDecorated(false);
    mTreeWidget->setHeaderLabels({tr("Name"), tr("Type"), tr("Path")});
    mTreeWidget->setSortingEnabled(true);
    mTreeWidget->sortByColumn(NameColumn, Qt::AscendingOrder);
    verticalLayout->addWidget(mTreeWidget);
    mIndexingInProgressLabel
        = new QLabel(tr("Indexing in progress - these results may be incomplete."), this);
    mIndexingInProgressLabel->setObjectName(QStringLiteral("mIndexingInProgressLabel"));
    verticalLayout->addWidget(mIndexingInProgressLabel);
    mButtonBox = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mButtonBox->button(QDialogButtonBox::Ok)->setText(tr("&Show"));
    mButtonBox->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    mButtonBox->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    verticalLayout->addWidget(mButtonBox);
    mIndexingInProgressLabel->hide();

    connect(mTreeWidget, &QTreeWidget::itemActivated, this, &FindFileOrFunction::itemActivated);
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this,
            &FindFileOrFunction::helpPushButton_clicked);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Show goes through itemActivated, not directly to accept(), so the dialog is accepted only
    // together with a jump request.
    connect(mButtonBox, &QDialogButtonBox::accepted, this,
            &FindFileOrFunction::showPushButton_clicked);
}

FindFileOrFunction::~FindFileOrFunction()
{
    FindFileOrFunctionAction *pending = mPending;
    mPending = nullptr;
    if (pending) {
        // The session keeps the action; it must no longer reach this dialog.
        pending->mDialog = nullptr;
        if (VSystem2 *system = VSystem2::getVSystem2())
            system->cancel(pending, false);
    }
}

void FindFileOrFunction::actionGone(FindFileOrFunctionAction *action)
{
    action->mDialog = nullptr;
    // An action that has already been replaced must not clear the pointer to its successor.
    if (mPending == action)
        mPending = nullptr;
}

// Stored only. The text is read again when the answer arrives, so changing it during a search
// would pair the debugger's answer for the old text with index matches for the new one.
void FindFileOrFunction::setSearchText(const QString &text)
{
    mSearchText = text;
}

void FindFileOrFunction::setIndexingInProgressWarning(bool indexing)
{
    mIndexingInProgressLabel->setVisible(indexing);
}

void FindFileOrFunction::search()
{
    mLabel->setText(tr("Please Wait..."));
    mTreeWidget->clear();
    VProcess *process = VProcess::getCurrentOrFirstReady();
    if (!process) {
        finishSearch(Position());
        return;
    }
    if (mPending) {
        FindFileOrFunctionAction *earlier = mPending;
        if (VSystem2 *system = VSystem2::getVSystem2()) {
            // Only the newest answer fills the list.
            actionGone(earlier);
            system->cancel(earlier, false);
        }
    }
    auto *action = new FindFileOrFunctionAction(this);
    // Set before the request goes out, so that an action answered or deleted during the call still
    // finds itself here and clears the pointer.
    mPending = action;
    process->findFunction(mSearchText, action);
}

void FindFileOrFunction::finishSearch(const Position &position)
{
    mPending = nullptr;
    QVector<IndexEntry> results
        = mIndex ? mIndex->findFilesOrFunctions(mSearchText) : QVector<IndexEntry>();
    const QString file = position.file;
    if (!position.function.isEmpty() || !file.isEmpty()) {
        IndexEntry debugger;
        debugger.name = file;
        // The star marks the debugger's own answer: a search for "main" adds a row "*main" beside
        // the index's "main".
        debugger.displayText = QLatin1Char('*') + mSearchText;
        debugger.line = position.line;
        debugger.type = IndexEntry::TypeDebuggerExpression;
        results.append(debugger);
    }
    const int current = populate(results);
    const int count = mTreeWidget->topLevelItemCount();
    const auto nameAt = [this](int row) { return mTreeWidget->topLevelItem(row)->text(NameColumn); };
    // With two rows, 1 - current is the other one. For "widget.cpp", the sorted rows are
    // "moc_widget.cpp" and "widget.cpp"; current is 1, row 0 is the generated file, so row 1 opens
    // without asking.
    if (count == 2 && !nameAt(current).startsWith(QLatin1String("moc_"))
        && nameAt(1 - current).startsWith(QLatin1String("moc_"))) {
        itemActivated(mTreeWidget->topLevelItem(current), 0);
    } else if (count == 1) {
        // In ascending name order "*" comes before letters, so the debugger's "*main" is row 0 and
        // "main" row 1. When both show the same path, the debugger's position is taken.
        itemActivated(mTreeWidget->topLevelItem(0), 0);
    } else if (count == 2 && nameAt(0).startsWith(QLatin1Char('*'))
               && mTreeWidget->topLevelItem(0)->text(PathColumn)
                   == mTreeWidget->topLevelItem(1)->text(PathColumn)) {
        itemActivated(mTreeWidget->topLevelItem(0), 0);
    }
}

// Appends to the tree, which search() has emptied, and returns the row to select: the first whose
// name equals the search text, otherwise 0. That 0 is also returned for an empty list, so callers
// check the row count before using it.
int FindFileOrFunction::populate(const QVector<IndexEntry> &entries)
{
    const FileTypes *types = Singleton<FileTypes>::instance();
    for (const IndexEntry &entry : entries) {
        QString local = mIndex && !entry.name.isEmpty()
            ? mIndex->getLocalPath(entry.name, ProjectFilesIndex::DoNotAdd,
                                   ProjectFilesIndex::SearchFilesystem)
            : QString();
        // The index found a symbol in a file of its own: that file is where
        // the match is, whether or not its debugger path still maps to it.
        if (local.isNull() && !entry.file.isEmpty())
            local = entry.file;
        const QString shown = local.isNull() ? entry.name : local;
        auto *item = new QTreeWidgetItem(mTreeWidget);
        const QString typeName = IndexEntry::typeToString(entry.type);
        const bool isFile = entry.type == IndexEntry::TypeFile;
        item->setText(NameColumn, isFile ? PathString(shown).fileName() : entry.displayText);
        item->setToolTip(NameColumn, QStringLiteral("%1: %2").arg(typeName, entry.displayText));
        if (local.isNull()) {
            // A debugger answer that names no file has no path to show.
            if (!entry.name.isEmpty())
                item->setText(PathColumn, tr("not found"));
        } else {
            item->setText(PathColumn, local);
            item->setToolTip(PathColumn, local + QLatin1Char(':') + QString::number(entry.line));
        }
        item->setText(TypeColumn, typeName);
        item->setText(LineColumn, QString::number(entry.line));
        item->setText(DebugPathColumn, entry.name);
        // Passing true keeps the icon lookup from opening files, so a long result list stays
        // quick.
        item->setIcon(NameColumn, isFile ? QIcon(types->getIcon(shown, true))
                                         : QIcon(SymbolIcons::getIcon(entry.type)));
    }
    mTreeWidget->resizeColumnToContents(NameColumn);
    const int n = entries.size();
    mLabel->setText(plural(n, tr("%1 Match Found"), tr("%1 Matches Found")));
    int current = 0;
    // Looked up only after all rows are in, since sorting moves rows as they are added and an
    // entry's index says nothing about its row.
    for (int row = 0; row < mTreeWidget->topLevelItemCount(); ++row) {
        if (mTreeWidget->topLevelItem(row)->text(NameColumn) == mSearchText) {
            current = row;
            break;
        }
    }
    if (mTreeWidget->topLevelItemCount() > 0)
        mTreeWidget->setCurrentItem(mTreeWidget->topLevelItem(current));
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(n > 0);
    if (n == 0)
        mButtonBox->button(QDialogButtonBox::Close)->setFocus(Qt::OtherFocusReason);
    else
        mTreeWidget->setFocus(Qt::OtherFocusReason);
    return current;
}

void FindFileOrFunction::itemActivated(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    const int line = item->text(LineColumn).toInt();
    const QString path = item->text(DebugPathColumn);
    // The jump uses the debugger's path, not the local one displayed in the path column.
    emit requestJumpTo(path, line);
    accept();
}

void FindFileOrFunction::helpPushButton_clicked()
{
    emit launchAssistant(
        QStringLiteral("kiv/source_code/find_files_or_functions.html#find-files-or-functions"));
}

void FindFileOrFunction::showPushButton_clicked()
{
    // With no rows there is no current item; itemActivated ignores the null and the dialog stays
    // open.
    itemActivated(mTreeWidget->currentItem(), 0);
}
