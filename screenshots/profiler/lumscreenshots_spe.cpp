// The profiler's pictures of the Statistical Profiling Extension: the SPE
// tables dock flat and grouped by function, with and without its warnings,
// the SPE glyphs of the source view, the SPE panel of the run dialog and
// the pop-up warning of a time range that SPE data does not follow.
#include "screenshots/profiler/lumscreenshots.h"

#include "screenshots/profiler/editorfocus.h"
#include "screenshots/profiler/picturefit.h"
#include "screenshots/profiler/sourcefit.h"

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfiles.h"
#include "common/run/kivrun.h"
#include "gui-util/detailswidget.h"
#include "profiler/analysis/spetreeviewmodel.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/mainwindow/lumrundialog.h"
#include "profiler/mainwindow/spetableswidget.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

#include <memory>

namespace {

const QString speSource = QStringLiteral("kivdocs/userguide/screenshot-src/spe/slow.f90");
constexpr int speLine = 114;
constexpr int settleMs = 3000;
// The dock's picture no wider than the guide's page shows readably.
const QSize mainWindowBound(readableGrabWidth, 800);
// The most a table's dock takes of the bounded window.
constexpr int tallestDock = 500;

// Lays the tables' two warnings out one above the other while it lives:
// side by side their one-line texts hold the window wider than the guide's
// page shows readably. The row is laid out side by side again afterwards.
class WarningsStacked
{
public:
    explicit WarningsStacked(SPETablesWidget *tables)
    {
        QWidget *message = tables->fullRangeMessage();
        QWidget *content = message ? message->parentWidget() : nullptr;
        if (!content || !content->layout())
            return;
        for (QBoxLayout *row : content->layout()->findChildren<QBoxLayout *>())
            if (row->indexOf(message) >= 0 && row->indexOf(tables->mainThreadMessage()) >= 0)
                mRow = row;
        if (!mRow)
            return;
        mDirection = mRow->direction();
        mRow->setDirection(QBoxLayout::TopToBottom);
        // The tables' height is measured from the dock as laid out now.
        content->layout()->activate();
    }
    ~WarningsStacked()
    {
        if (mRow)
            mRow->setDirection(mDirection);
    }
    WarningsStacked(const WarningsStacked &) = delete;
    WarningsStacked &operator=(const WarningsStacked &) = delete;

private:
    QPointer<QBoxLayout> mRow;
    QBoxLayout::Direction mDirection = QBoxLayout::LeftToRight;
};

// The tables' dock, fitted to the view's rows and columns in a window no
// larger than the bound (an empty one bounds nothing), the events' bars at
// the view's own width.
PictureFit tablesFit(SPETablesWidget *tables, QTreeView *view, QSize bound,
                     int tallest = std::numeric_limits<int>::max())
{
    PictureFit fit;
    fit.bound = bound;
    fit.dock = tables;
    fit.trees = {view};
    fit.tallest = tallest;
    fit.kept = {SPETreeViewModel::BarColumn};
    return fit;
}

} // namespace

SPETablesWidget *LUMScreenshots::speTables() const
{
    SPETablesWidget *tables = controller()->speTablesWidget();
    if (!tables || !tables->widget())
        throw SceneFailure(tr("the window has no SPE tables"));
    return tables;
}

void LUMScreenshots::speTablesFlatView()
{
    const StateBack back(this);
    loadSpeSlowF();
    boundWindow(mainWindowBound);
    waitFor(settleMs);
    SPETablesWidget *tables = speTables();
    tables->mainThreadMessage()->hide();
    tables->fullRangeMessage()->hide();
    tables->flatView()->expandAll();
    tables->raise();
    // Every source line whole, the bounded window wider where it must be;
    // the other columns no wider than their texts.
    const auto fitted = fitPicture(tablesFit(tables, tables->flatView(), mainWindowBound, tallestDock));
    shootTabbedWidget(tables->widget(), QStringLiteral("lum_spe_tables_flat_view.png"));
}

void LUMScreenshots::speTablesTreeView()
{
    const StateBack back(this);
    loadSpeSlowF();
    waitFor(settleMs);
    SPETablesWidget *tables = speTables();
    tables->groupByFunctionBox()->setChecked(true);
    tables->mainThreadMessage()->hide();
    tables->fullRangeMessage()->hide();
    tables->treeView()->expandAll();
    tables->raise();
    // Every function and its events whole, the bounded window wider and
    // higher where it must be; the other columns no wider than their texts.
    const auto fitted = fitPicture(tablesFit(tables, tables->treeView(), mainWindowBound));
    shootTabbedWidget(tables->widget(), QStringLiteral("lum_spe_tables_tree_view.png"));
}

void LUMScreenshots::speSourceCodeGlyphs()
{
    const StateBack back(this);
    LUMMainGUI *gui = controller();
    loadSpeSlowF();
    boundWindow(mainWindowBound);
    ProjectFiles *files = gui->getProjectFiles();
    if (!files)
        throw SceneFailure(tr("the window has no project files"));
    emit files->requestJumpTo(examplePath(speSource), speLine);
    waitFor(settleMs);
    gui->jumpTo(speLine);
    CodeEditor *editor = gui->getActiveCodeEditor();
    if (!editor || !editor->parentWidget())
        throw SceneFailure(tr("no code editor shows %1").arg(speSource));
    const EditorFocus focus(editor->getBaseEditor());
    // The scroll bar's range counts every line of the source, not only
    // those an earlier view of it happened to lay out.
    if (QTextDocument *document = editor->getBaseEditor()->document()) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            document->documentLayout()->blockBoundingRect(block);
        QCoreApplication::processEvents();
    }
    // The lines in view end inside the picture, the last one whole.
    fitWindowToSourceLines(mMainWindow, editor->getBaseEditor(), 1, [this] { waitFor(0); });
    takeScreenshot(editor->parentWidget(), QStringLiteral("lum_spe_sourcecode_glyphs.png"), false,
                   true, QRect(), true);
}

void LUMScreenshots::speRunDialog()
{
    const StateBack back(this);
    std::unique_ptr<KIVRun> run = newRunDialog();
    auto *dialog = qobject_cast<LUMRunDialog *>(run.get());
    if (!dialog)
        throw SceneFailure(tr("the run dialog is not the profiler's"));
    childField<QComboBox>(dialog, "appName")->setEditText(QStringLiteral("/home/user/code/slow_f"));
    auto *spe = childField<DetailsWidget>(dialog, "SPE Run Details");
    spe->setDetailButtonEnabled(true);
    spe->setChecked(true);
    // As if the machine had SPE: no scan runs.
    dialog->finishedSPEScan(QStringList(), 0, true);
    spe->show();
    takeScreenshot(dialog, QStringLiteral("lum_spe_run_dialog.png"), false, true, QRect(), true);
}

void LUMScreenshots::speWarningMessages()
{
    const StateBack back(this);
    loadSpeSlowF();
    waitFor(settleMs);
    SPETablesWidget *tables = speTables();
    tables->mainThreadMessage()->show();
    tables->fullRangeMessage()->show();
    tables->groupByFunctionBox()->setChecked(true);
    tables->treeView()->expandAll();
    tables->raise();
    const WarningsStacked stacked(tables);
    boundWindow(mainWindowBound);
    // A window left narrower than the warnings' one-line texts lays the
    // dock out past its edge, and the picture would cut the dock's tab bar.
    layOutNow(mMainWindow);
    mMainWindow->resize(mMainWindow->size().expandedTo(mMainWindow->minimumSizeHint()));
    layOutNow(mMainWindow);
    // Bounded above, before it widened for the warnings: the fit bounds it
    // no further, which would narrow it past them again.
    const auto fitted = fitPicture(tablesFit(tables, tables->treeView(), QSize()));
    shootTabbedWidget(tables->widget(), QStringLiteral("lum_spe_warning_messages.png"));
}

void LUMScreenshots::spePopUpWarningMessage()
{
    const StateBack back(this);
    const std::unique_ptr<QMessageBox> box(controller()->speWarningMessage());
    if (!box)
        throw SceneFailure(tr("the window gave no SPE warning"));
    box->show();
    takeScreenshot(box.get(), QStringLiteral("lum_spe_popup_warning.png"), false, true, QRect(),
                   true);
}
