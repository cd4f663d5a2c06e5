// The scenes of the variable dialogs and of the variable panels.
#include "screenshots/debugger/docksshown.h"
#include "screenshots/debugger/kivscreenshots.h"
#include "screenshots/debugger/windowback.h"
#include "screenshots/docktitle.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/editormanager.h"
#include "common/editor/findinfilesdialog.h"
#include "common/editor/findinfilesmodel.h"
#include "common/editor/kivcodeeditor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/tasks/ui/backgroundtaskprogressdialog.h"
#include "common/utils/indexentry.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/ui/addbreakpointdialog.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/mainwindow/focuscontrol.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/kivparallelstackviewmodel.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/responses/disassemblyresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/session/sessionbreakpoints.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/disassemblyactor.h"
#include "debugger/variables/disassemblywindow.h"
#include "debugger/variables/edittypedialog.h"
#include "debugger/variables/editvaluedialog.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variableview.h"
#include "debugger/variables/variableviewcontainer.h"
#include "debugger/variables/viewasvectordialog.h"
#include "gui-util/tiplabel.h"
#include "platform/kiv-util/pathstring.h"
#include "platform/texteditor/findsystem.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVector>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The main window's dock of that object name; a missing one ends the scene.
QDockWidget *requireDock(const QString &objectName)
{
    MainWindow *window = MainWindow::getWindow();
    QDockWidget *dock = window ? window->findChild<QDockWidget *>(objectName) : nullptr;
    if (!dock)
        throw Screenshots::SceneFailure(QStringLiteral("no dock %1").arg(objectName));
    return dock;
}

template<typename View> View *requireView(View *view, const char *name)
{
    if (!view)
        throw Screenshots::SceneFailure(QStringLiteral("no %1").arg(QLatin1String(name)));
    return view;
}

// A plain made-up value as the views get them from a back end.
void addPlain(VariablesResponse *response, const QString &name, const VariablesResponse *nested,
              const QString &value)
{
    response->addVariable(name, nested, value, QString(), QString(), LanguageTag(0), 0,
                          PointerLocation::NotPointer);
}

// One top-level array whose rows hold elements valued by the product of
// the indices as the language counts them (from 0 plus one, or from 1).
QExplicitlySharedDataPointer<VariablesResponse> madeUpArray(const QString &name, int rows,
                                                            int elements, int first)
{
    VariablesResponse rowsResponse;
    for (int r = first; r < first + rows; ++r) {
        VariablesResponse row;
        for (int e = first; e < first + elements; ++e) {
            const int product = first == 0 ? (r + 1) * (e + 1) : r * e;
            addPlain(&row, QStringLiteral("[%1]").arg(e), nullptr, QString::number(product));
        }
        addPlain(&rowsResponse, QStringLiteral("[%1]").arg(r), &row, QString());
    }
    QExplicitlySharedDataPointer<VariablesResponse> top(new VariablesResponse);
    addPlain(top.data(), name, &rowsResponse, QString());
    return top;
}

// Tells the panel of a dock that a session started, and that it ended when
// the scene ends.
class PanelSession
{
public:
    explicit PanelSession(QDockWidget *dock)
        : mPanel(dock->widget())
    {
        if (mPanel)
            QMetaObject::invokeMethod(mPanel, "sessionStartupComplete");
    }
    ~PanelSession()
    {
        if (mPanel)
            QMetaObject::invokeMethod(mPanel, "sessionTerminating");
    }
    PanelSession(const PanelSession &) = delete;
    PanelSession &operator=(const PanelSession &) = delete;

private:
    QPointer<QWidget> mPanel;
};

// A view shown at last has a refresh queued that would empty it (no
// session runs) before the capture: it runs now, before the rows go in.
void settleRefresh(VariableView *view)
{
    if (view->isVisible())
        view->refresh();
}

// Empties the model however the scene ends.
class ClearModel
{
public:
    explicit ClearModel(VariableModel *model)
        : mModel(model)
    {
    }
    ~ClearModel()
    {
        if (mModel)
            mModel->clear();
    }
    ClearModel(const ClearModel &) = delete;
    ClearModel &operator=(const ClearModel &) = delete;

private:
    QPointer<VariableModel> mModel;
};

// The session's scope lookups over the made-up job, so that a point names
// its group or process, while no session runs; its commands go nowhere, as
// the made-up processes have no back ends. A running session's own stays.
class MadeUpBreakpointSession : public SessionBreakpoints
{
public:
    MadeUpBreakpointSession()
    {
        if (!BreakpointSession::get())
            BreakpointSession::install(this);
    }
    ~MadeUpBreakpointSession() override { BreakpointSession::uninstall(this); }
    MadeUpBreakpointSession(const MadeUpBreakpointSession &) = delete;
    MadeUpBreakpointSession &operator=(const MadeUpBreakpointSession &) = delete;

    void addBreakpoint(const CompactSet<int> &, const SimpleBreakpoint &) override { }
    void addTracepoint(const CompactSet<int> &, const SimpleBreakpoint &) override { }
    void addWatchpoint(const CompactSet<int> &, const SimpleBreakpoint &) override { }
    void deleteBreakpoint(const CompactSet<int> &, int) override { }
    void setCondition(const CompactSet<int> &, int, const QString &, int, const QString &) override
    {
    }
    void setVariables(const CompactSet<int> &, int, const QStringList &) override { }
    void setHitCountLimits(const CompactSet<int> &, int, int, int, int) override { }
    void addBreakpoint(VProcess *, Breakpoint *) override { }
    void addTracepoint(VProcess *, Breakpoint *) override { }
    void delBreakpoint(VProcess *, Breakpoint *) override { }
    void setCondition(VProcess *, int, const QString &, int, const QString &) override { }
};

// The table scenes' made-up entries go from the process-wide model, and
// the stacks' tab comes to the front again, whether the picture was taken
// or not: the later scenes must not find them.
class MadeUpBreakpoints
{
public:
    MadeUpBreakpoints(BreakpointModel *model, QDockWidget *stacksDock)
        : mModel(model)
        , mStacksDock(stacksDock)
    {
    }
    ~MadeUpBreakpoints()
    {
        mModel->clear(true, true, SimpleBreakpoint::ALL);
        if (mStacksDock)
            mStacksDock->raise();
    }
    MadeUpBreakpoints(const MadeUpBreakpoints &) = delete;
    MadeUpBreakpoints &operator=(const MadeUpBreakpoints &) = delete;

private:
    BreakpointModel *mModel;
    QPointer<QDockWidget> mStacksDock;
};

// The room a column takes for its header's text and its cells' texts as
// the view paints them: each text between its margins, the sort mark
// beside the sorted section's, a check box before a cell's.
int columnTextsWidth(QAbstractItemView *view, int column, const QHeaderView *header)
{
    const int headerMargin
        = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int widest = header->fontMetrics().horizontalAdvance(
                     view->model()->headerData(column, Qt::Horizontal).toString())
        + 2 * headerMargin;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        widest += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header)
            + headerMargin;
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int check = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex cell = model->index(row, column, view->rootIndex());
        const QVariant font = cell.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
        int width = 0;
        const QString text = cell.data(Qt::DisplayRole).toString();
        if (!text.isEmpty())
            width = metrics.horizontalAdvance(text) + 2 * margin;
        if (cell.data(Qt::CheckStateRole).isValid())
            width += check + 2 * margin;
        widest = qMax(widest, width);
    }
    // Where the delegate asks for more, for an icon among them, it gets it.
    const QAbstractItemView *items = view;
    return qMax(widest, items->sizeHintForColumn(column));
}

int columnTextsWidth(QTreeView *view, int column)
{
    return columnTextsWidth(view, column, view->header());
}

int columnTextsWidth(QTableView *view, int column)
{
    return columnTextsWidth(view, column, view->horizontalHeader());
}

// The table's columns, for its picture, each as wide as its cells' and its
// header's texts ask, without the room the header keeps in every section
// for a sort mark that only the sorted one shows; the widths the table had
// come back afterwards. The header's signals rest meanwhile: the table
// takes a resized column for one the user sized, which it no longer fits
// to its entries.
class ColumnsToTexts
{
public:
    explicit ColumnsToTexts(QTableView *view)
        : mHeader(view->horizontalHeader())
    {
        QHeaderView *header = mHeader;
        const QSignalBlocker quiet(header);
        // The last column as wide as its texts too, not as the view.
        mStretch = header->stretchLastSection();
        header->setStretchLastSection(false);
        // The check box column is narrower than the header's least.
        mMinimum = header->minimumSectionSize();
        header->setMinimumSectionSize(1);
        for (int column = 0; column < header->count(); ++column) {
            mWidths.append(header->sectionSize(column));
            if (!header->isSectionHidden(column))
                header->resizeSection(column, columnTextsWidth(view, column));
        }
        // Grown to show everything, the table has nothing to scroll: the
        // bars shown before the fit would keep their room beside it.
        mView = view;
        mHorizontal = view->horizontalScrollBarPolicy();
        mVertical = view->verticalScrollBarPolicy();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->viewport()->update();
    }
    ~ColumnsToTexts()
    {
        if (mView) {
            mView->setHorizontalScrollBarPolicy(mHorizontal);
            mView->setVerticalScrollBarPolicy(mVertical);
        }
        if (!mHeader)
            return;
        const QSignalBlocker quiet(mHeader.data());
        for (int column = 0; column < mWidths.size() && column < mHeader->count(); ++column)
            mHeader->resizeSection(column, mWidths.at(column));
        mHeader->setMinimumSectionSize(mMinimum);
        mHeader->setStretchLastSection(mStretch);
    }
    ColumnsToTexts(const ColumnsToTexts &) = delete;
    ColumnsToTexts &operator=(const ColumnsToTexts &) = delete;

private:
    QPointer<QHeaderView> mHeader;
    QPointer<QTableView> mView;
    Qt::ScrollBarPolicy mHorizontal = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy mVertical = Qt::ScrollBarAsNeeded;
    QVector<int> mWidths;
    bool mStretch = false;
    int mMinimum = 0;
};

// The find bar back in the place it had, enabled and shown as it was: the
// editor it is lent to closes (and would delete it) after the picture.
class LentFindBar
{
public:
    explicit LentFindBar(QWidget *bar)
        : mBar(bar)
        , mParent(bar->parentWidget())
        , mWasEnabled(bar->isEnabled())
        , mWasHidden(bar->isHidden())
    {
    }
    ~LentFindBar()
    {
        if (!mBar)
            return;
        mBar->hide();
        mBar->setParent(mParent.data());
        if (mParent && mParent->layout())
            mParent->layout()->addWidget(mBar);
        mBar->setEnabled(mWasEnabled);
        mBar->setHidden(mWasHidden);
    }
    LentFindBar(const LentFindBar &) = delete;
    LentFindBar &operator=(const LentFindBar &) = delete;

private:
    QPointer<QWidget> mBar;
    QPointer<QWidget> mParent;
    bool mWasEnabled;
    bool mWasHidden;
};

// The dock held, for its picture, at the size that shows every expanded
// row and every column of its view whole (the columns sized to their
// contents), with no scroll bar: the picture's size comes from what it
// shows, not from what earlier scenes left the window. Where its panel may
// be at most so high, the rows below scroll, the vertical scroll bar beside
// the whole columns. Where the picture shows the dock's title bar, the dock
// is at least as wide as its whole title. The dock's and its panel's size
// limits come back afterwards.
class DockFit
{
public:
    enum Title { TitleShown, TitleNotShown };

    DockFit(QDockWidget *dock, QTreeView *view, int panelHeightLimit = QWIDGETSIZE_MAX,
            Title title = TitleShown)
        : mDock(dock)
        , mPanel(dock->widget())
        , mDockMinimum(dock->minimumSize())
        , mDockMaximum(dock->maximumSize())
        , mPanelMinimum(mPanel ? mPanel->minimumSize() : QSize())
        , mPanelMaximum(mPanel ? mPanel->maximumSize() : QSize())
        , mWindow(dock->window())
        , mWindowSize(dock->window()->size())
    {
        if (mPanel) {
            mPanel->setMinimumSize(0, 0);
            mPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        mView = view;
        // The columns the fitting sizes to their contents come back too.
        mColumns = view->header()->saveState();
        // The type line under a variable tree names the current row's type;
        // with no row current it is an empty strip below the rows, which the
        // picture leaves out, so the dock ends where the tree's rows end.
        mContainer = qobject_cast<VariableViewContainer *>(view->parentWidget());
        if (mContainer && mContainer->showType() && mContainer->typeLabelText().isEmpty()) {
            mContainer->setShowType(false);
            if (mContainer->layout())
                mContainer->layout()->activate();
        } else {
            mContainer = nullptr;
        }
        mHorizontal = view->horizontalScrollBarPolicy();
        mVertical = view->verticalScrollBarPolicy();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // What the dock adds around the view (title, panel, margins) is
        // measured twice: the first size may change the panel's layout.
        for (int pass = 0; pass < 2; ++pass) {
            const QSize around = dock->size() - view->size();
            const int besideView = mPanel ? mPanel->height() - view->height() : 0;
            bool scrolls = false;
            QSize size = neededSize(view, panelHeightLimit - besideView, &scrolls) + around;
            if (scrolls) {
                view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                size.rwidth() += view->verticalScrollBar()->sizeHint().width();
            }
            if (title == TitleShown)
                size.setWidth(qMax(size.width(), docktitle::wholeTitleWidth(dock)));
            dock->setFixedSize(size);
            if (dock->layout())
                dock->layout()->activate();
            if (mPanel && mPanel->layout())
                mPanel->layout()->activate();
            if (mContainer && mContainer->layout())
                mContainer->layout()->activate();
        }
    }
    ~DockFit()
    {
        if (mContainer)
            mContainer->setShowType(true);
        if (mView) {
            mView->setHorizontalScrollBarPolicy(mHorizontal);
            mView->setVerticalScrollBarPolicy(mVertical);
            mView->header()->restoreState(mColumns);
        }
        if (mPanel) {
            mPanel->setMinimumSize(mPanelMinimum);
            mPanel->setMaximumSize(mPanelMaximum);
        }
        if (mDock) {
            mDock->setMinimumSize(mDockMinimum);
            mDock->setMaximumSize(mDockMaximum);
        }
        // A dock larger than its place grew the window.
        if (mWindow) {
            // Its smallest size follows the dock's limits first.
            if (mWindow->layout())
                mWindow->layout()->activate();
            mWindow->resize(mWindowSize);
        }
    }
    DockFit(const DockFit &) = delete;
    DockFit &operator=(const DockFit &) = delete;

    // The view's outer size that shows its expanded rows and its columns;
    // within the height, the rows that fit whole, scrolls telling whether
    // any is left out.
    static QSize neededSize(QTreeView *view, int height = QWIDGETSIZE_MAX,
                            bool *scrolls = nullptr)
    {
        QHeaderView *header = view->header();
        // A last section that stretches is as wide as the view was, not as
        // its texts ask: measured from them, as the tree measures a column.
        const QAbstractItemView *items = view;
        int last = -1;
        for (int column = 0; column < header->count(); ++column) {
            if (!header->isSectionHidden(column))
                last = column;
        }
        int width = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            view->resizeColumnToContents(column);
            width += column == last && header->stretchLastSection()
                ? qMax(items->sizeHintForColumn(column), header->sectionSizeHint(column))
                : header->sectionSize(column);
        }
        const int frame = 2 * view->frameWidth();
        int needed = frame + (header->isHidden() ? 0 : header->sizeHint().height());
        view->doItemsLayout();
        for (QModelIndex row = view->model()->index(0, 0, view->rootIndex()); row.isValid();
             row = view->indexBelow(row)) {
            const int rowHeight = view->visualRect(row).height();
            if (needed + rowHeight > height) {
                if (scrolls)
                    *scrolls = true;
                break;
            }
            needed += rowHeight;
        }
        return QSize(width + frame, needed);
    }

private:
    QPointer<QDockWidget> mDock;
    QPointer<QWidget> mPanel;
    QPointer<QTreeView> mView;
    QByteArray mColumns;
    QPointer<VariableViewContainer> mContainer;
    Qt::ScrollBarPolicy mHorizontal = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy mVertical = Qt::ScrollBarAsNeeded;
    QSize mDockMinimum;
    QSize mDockMaximum;
    QSize mPanelMinimum;
    QSize mPanelMaximum;
    QPointer<QWidget> mWindow;
    QSize mWindowSize;
};

} // namespace

// ---- Variable dialogs ----

void KIVScreenshots::editType()
{
    auto dialog = std::make_unique<EditTypeDialog>(nullptr, nullptr);
    dialog->setVariableName(QStringLiteral("arr"));
    dialog->setOldTypeName(QStringLiteral("integer arr(kind=4)(10,*)"));
    dialog->setNewTypeName(QStringLiteral("integer arr(kind=4)(10,10)"));
    dialog->setLanguage(LanguageTag(3));
    dialog->setFortranMode(true);
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dialog->show();
    if (dialog->newTypeLineEdit)
        dialog->newTypeLineEdit->deselect();
    takeScreenshot(dialog.get(), QStringLiteral("kiv_edit_type_window.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::editValue()
{
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 5);
    auto dialog = std::make_unique<EditValueDialog>(nullptr);
    QLineEdit *newValue = dialog->findChild<QLineEdit *>(QStringLiteral("newValue"));
    if (!newValue)
        throw SceneFailure(QStringLiteral("the edit-value dialog has no new-value field"));
    newValue->setText(QStringLiteral("Hello world"));
    takeScreenshot(dialog.get(), QStringLiteral("kiv_edit_variables.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::viewAsVector()
{
    auto dialog = std::make_unique<ViewAsVectorDialog>(nullptr);
    dialog->setElementCount(1000);
    dialog->show();
    if (auto *spinBox = dialog->findChild<QSpinBox *>()) {
        if (auto *edit = spinBox->findChild<QLineEdit *>())
            edit->deselect();
    }
    takeScreenshot(dialog.get(), QStringLiteral("kiv_view_as_vector.png"), false, true, QRect(),
                   true);
}

// ---- Variable panels ----

void KIVScreenshots::twoDArrayC()
{
    shootCurrentLineArray(QStringLiteral("array"), 5, 3, 0, QStringLiteral("kiv_2d_array_c.png"));
}

void KIVScreenshots::twoDArrayFortran()
{
    shootCurrentLineArray(QStringLiteral("twodee"), 3, 5, 1,
                          QStringLiteral("kiv_2d_array_fortran.png"));
}

void KIVScreenshots::shootCurrentLineArray(const QString &name, int rows, int elements, int first,
                                           const QString &fileName)
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("CurrentLineDockWidget"));
    KIVCurrentLineView *view = requireView(mKivGui->getCurrentLineView(), "current-line view");
    WidgetEnabler dockEnabler(dock, true);
    PanelSession session(dock);
    WidgetEnabler viewEnabler(view, true);
    settleRefresh(view);
    QExplicitlySharedDataPointer<VariablesResponse> top = madeUpArray(name, rows, elements, first);
    ClearModel clear(view->model());
    view->model()->populate(top.data(), QModelIndex());
    view->expandAll();
    std::unique_ptr<VariablesResponse> statistics(makeFakeStatistics(view->model()));
    view->model()->addStatistics(statistics.get());
    DockFit fit(dock, view);
    takeScreenshot(dock, fileName, false, true, QRect(), true);
}

void KIVScreenshots::complexNumbersFortran()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("mEvaluateDock"));
    KIVEvaluateView *view = requireView(mKivGui->getEvaluateView(), "evaluate view");
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    settleRefresh(view);
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    addPlain(response.data(), QStringLiteral("c"), nullptr, QStringLiteral("(3,4)"));
    addPlain(response.data(), QStringLiteral("c(1)"), nullptr, QStringLiteral("3"));
    addPlain(response.data(), QStringLiteral("c(2)"), nullptr, QStringLiteral("4"));
    ClearModel clear(view->model());
    view->model()->populate(response.data(), QModelIndex());
    std::unique_ptr<VariablesResponse> statistics(makeFakeStatistics(view->model()));
    view->model()->addStatistics(statistics.get());
    DockFit fit(dock, view);
    takeScreenshot(dock, QStringLiteral("kiv_complex_numbers_fortran.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::expressions()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("mEvaluateDock"));
    KIVEvaluateView *view = requireView(mKivGui->getEvaluateView(), "evaluate view");
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 3);
    EnsureEvaluateExpressions evaluated(mKivGui);
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    DockFit fit(dock, view);
    takeScreenshot(dock, QStringLiteral("kiv_evaluate_expressions.png"), false, true, QRect(),
                   true);
}

// ---- Breakpoints and watchpoints ----

void KIVScreenshots::addBreakpoint()
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 5);
    auto dialog = std::make_unique<AddBreakpointDialog>(SimpleBreakpoint::BREAKPOINT,
                                                        mKivGui->getFileIndex(), mMainWindow);
    // The first breakpoint of the breakpoints table.
    dialog->setFileAndLine(QStringLiteral("/home/user/examples/hello.c"), 133);
    dialog->show();
    // Shrunk no narrower than keeps the file whole in its field: the field
    // holds the width its text needs while the dialog shrinks; the dialog
    // goes with the scene.
    if (auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("fileEdit")))
        file->setMinimumWidth(file->sizeHint().width());
    takeScreenshot(dialog.get(), QStringLiteral("kiv_add_breakpoint_dialog.png"), true, true,
                   QRect(), true);
}

namespace {

// The made-up C program's breakpoints: one for process 0, one for every
// process under a condition.
QList<Breakpoint *> helloCBreakpoints()
{
    const QString file = QStringLiteral("/home/user/examples/hello.c");
    return QList<Breakpoint *> {
        Breakpoint::createBreakpoint(file, 133, QString(), QString(), QStringLiteral("process 0"),
                                     LanguageTag(0), false, true),
        Breakpoint::createBreakpoint(file, 148, QString(), QStringLiteral("my_rank == 3"),
                                     QStringLiteral("All"), LanguageTag(0), false, true)};
}

} // namespace

void KIVScreenshots::breakpointsTable()
{
    HelloCProgram program(512);
    shootBreakpointTable(&program, SimpleBreakpoint::BREAKPOINT, &helloCBreakpoints,
                         QStringLiteral("kiv_breakpoints_tab.png"));
}

void KIVScreenshots::breakpointsTableFortran()
{
    HelloFProgram program;
    const QString file = QStringLiteral("/home/user/examples/hello.f");
    shootBreakpointTable(
        &program, SimpleBreakpoint::BREAKPOINT,
        [&file] {
            return QList<Breakpoint *> {
                Breakpoint::createBreakpoint(file, 55, QString(), QString(),
                                             QStringLiteral("process 0"), LanguageTag(0), false,
                                             true),
                Breakpoint::createBreakpoint(file, 49, QString(), QStringLiteral("my_rank .EQ. 3"),
                                             QStringLiteral("All"), LanguageTag(0), false, true)};
        },
        QStringLiteral("kiv_breakpoints_tab_fortran.png"));
}

void KIVScreenshots::watchpointsTable()
{
    HelloCProgram program(512);
    shootBreakpointTable(
        &program, SimpleBreakpoint::WATCHPOINT,
        [] {
            return QList<Breakpoint *> {Breakpoint::createWatchpoint(
                SimpleBreakpoint::READ_WRITE, QStringLiteral("beingWatched"), QStringLiteral("All"),
                QString(), LanguageTag(0), true)};
        },
        QStringLiteral("kiv_watchpoints_view.png"));
}

void KIVScreenshots::shootBreakpointTable(Program *program, SimpleBreakpoint::Type type,
                                          const std::function<QList<Breakpoint *>()> &makePoints,
                                          const QString &fileName)
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    BreakpointModel *model = BreakpointModel::getInstance();
    if (!model)
        throw SceneFailure(QStringLiteral("no breakpoint model"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock
        = requireDock(type == SimpleBreakpoint::WATCHPOINT ? QStringLiteral("mWatchpointDock")
                                                           : QStringLiteral("mBreakpointDock"));
    QDockWidget *stacksDock = requireDock(QStringLiteral("mPSVDock"));
    MadeUpBreakpointSession session;
    EnsureProcessGroups groups(mKivGui, program, 5);
    WidgetEnabler dockEnabler(dock, true);
    KIVBreakpointView *view = requireView(mKivGui->breakpointView(type), "breakpoint table");
    WidgetEnabler viewEnabler(view, true);
    // Made once the groups exist, whose names and ranks they resolve; the
    // scene's until the model takes them.
    std::vector<std::unique_ptr<Breakpoint>> owned;
    for (Breakpoint *point : makePoints())
        owned.emplace_back(point);
    MadeUpBreakpoints added(model, stacksDock);
    for (std::unique_ptr<Breakpoint> &point : owned)
        model->addBreakpoint(point.release(), false);
    dock->raise();
    // Every column and entry whole, whatever room the window had given the
    // dock; the limits go first, then the window's size and docks.
    const WindowBack windowBack(mMainWindow);
    DockContentBack limits(dock);
    // The guide shows the breakpoint and watchpoint tables at one scale,
    // the breakpoint table's, whose columns are the most: the watchpoint
    // scene measures the breakpoint table over the C program's
    // breakpoints, which the watchpoint table does not show.
    KIVBreakpointView *measured = view;
    if (type == SimpleBreakpoint::WATCHPOINT) {
        measured = requireView(mKivGui->breakpointView(SimpleBreakpoint::BREAKPOINT),
                               "breakpoint table");
        std::vector<std::unique_ptr<Breakpoint>> others;
        for (Breakpoint *point : helloCBreakpoints())
            others.emplace_back(point);
        for (std::unique_ptr<Breakpoint> &point : others)
            model->addBreakpoint(point.release(), false);
    }
    // The table lays its new rows out and fits its columns to them a turn
    // later: its columns follow their texts once it has.
    settleEvents();
    const ColumnsToTexts columns(view);
    fitDockToContents(dock, view);
    int tableWidth = 2 * measured->frameWidth();
    const QHeaderView *header = measured->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            tableWidth += columnTextsWidth(measured, column);
    }
    QPixmap picture = capture(dock, false, false, QRect(), true);
    const double scale = std::min({1.0, double(Screenshots::pageWidth) / tableWidth,
                                   double(Screenshots::pageWidth) / picture.width()});
    if (scale < 1.0)
        picture = picture.scaledToWidth(qRound(picture.width() * scale), Qt::SmoothTransformation);
    if (mVerbose)
        qDebug("  %s", qPrintable(fileName));
    savePicture(picture, fileName, scale);
}

// ---- Locals, stack and process control ----

void KIVScreenshots::localsTab()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("LocalVariableDockWidget"));
    KIVLocalsView *view = requireView(mKivGui->getLocalsView(), "locals view");
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler viewEnabler(view, true);
    PanelSession session(dock);
    // Before any made-up process exists, whose back end it would ask.
    settleRefresh(view);
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 3);
    EnsureLocals locals(mKivGui);
    // Its values whole, in a panel at most 380 pixels high, which it keeps.
    if (QWidget *panel = dock->widget())
        panel->setMaximumHeight(380);
    DockFit fit(dock, view, 380);
    takeScreenshot(dock, QStringLiteral("kiv_locals_tab.png"), false, true, QRect(), true);
}

void KIVScreenshots::stackTab()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("StackDockWidget"));
    StackArgsListView *list = requireView(mKivGui->getStackView(), "stack list");
    WidgetEnabler dockEnabler(dock, true);
    WidgetEnabler listEnabler(list, true);
    PanelSession session(dock);
    // The made-up frames go with the scene: the list is then as a run
    // without a session has it.
    struct FramesGo
    {
        StackArgsListView *list;
        ~FramesGo() { list->clear(); }
    } framesGo {list};
    dock->raise();
    static const char *const frames[] = {
        "#0  0x00007ffff6d0dce3 in epoll_wait () from /lib/libc.so.6",
        "#1  0x00007ffff7b43eeb in epoll_dispatch () from /opt/openmpi/lib/libmpi.so.1",
        "#2  0x00007ffff7b78c5a in opal_event_base_loop () from /opt/openmpi/lib/libmpi.so.1",
        "#3  0x00007ffff7b4f439 in opal_progress () from /opt/openmpi/lib/libmpi.so.1",
        "#4  0x00007ffff5de03c5 in orte_grpcomm_bad_get_proc_attr () from "
        "/opt/openmpi/lib/openmpi/mca_grpcomm_bad.so",
        "#5  0x00007ffff7abf7a1 in ompi_modex_recv_key_value () from /opt/openmpi/lib/libmpi.so.1",
        "#6  0x00007ffff7aba489 in ompi_proc_set_arch () from /opt/openmpi/lib/libmpi.so.1",
        "#7  0x00007ffff7abd183 in ompi_mpi_init () from /opt/openmpi/lib/libmpi.so.1",
        "#8  0x00007ffff7ad2ef0 in PMPI_Init () from /opt/openmpi/lib/libmpi.so.1",
        "#9  0x0000000000400d91 in main (argc=1, argv=0x7fffffffd418) at "
        "/home/user/programs/offline/simple.c:30",
    };
    // The picture is of this one backtrace: rows an earlier run left would
    // show every frame twice.
    list->clear();
    for (int frame = int(std::size(frames)) - 1; frame >= 0; --frame)
        list->addTopLevelItem(
            new QTreeWidgetItem(list, QStringList {QLatin1String(frames[frame])}, 0));
    DockFit fit(dock, list);
    takeScreenshot(dock, QStringLiteral("kiv_stacks_tab.png"), false, true, QRect(), true);
}

void KIVScreenshots::assemblyModeButton()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    KIVGroupDockWindow *controls
        = requireView(mKivGui->getGroupDockWindow(), "process-control dock");
    QToolBar *toolBar = requireView(controls->processControls(), "process controls");
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 3);
    // However the scene ends, the "Current Line(s)" tab is in front again.
    struct RaiseCurrentLine
    {
        ~RaiseCurrentLine()
        {
            MainWindow *window = MainWindow::getWindow();
            if (auto *dock = window
                    ? window->findChild<QDockWidget *>(QStringLiteral("CurrentLineDockWidget"))
                    : nullptr)
                dock->raise();
        }
    } raise;
    GUIEnabler enabler(mKivGui);
    // The tool bar out of assembly mode and the Locals pane shown again
    // however the scene ends: a later scene pictures them as a session
    // starts them.
    auto *action = controls->findChild<QAction *>(QStringLiteral("assemblymode"));
    struct ModeBack
    {
        KIVGroupDockWindow *controls;
        QAction *action;
        QPointer<QWidget> locals;
        bool assembly;
        bool checked;
        bool localsHidden;
        ~ModeBack()
        {
            controls->setAssemblyMode(assembly);
            if (action)
                action->setChecked(checked);
            if (locals)
                locals->setHidden(localsHidden);
        }
    } modeBack {controls,
                action,
                mKivGui->getLocalsView(),
                controls->inAssemblyMode(),
                action && action->isChecked(),
                mKivGui->getLocalsView() && mKivGui->getLocalsView()->isHidden()};
    if (KIVLocalsView *locals = mKivGui->getLocalsView())
        locals->setVisible(false);
    mKivGui->hideWelcomePage();
    controls->autoResize();
    controls->setAssemblyMode(true);
    if (action)
        action->setChecked(true);
    takeScreenshot(toolBar, QStringLiteral("kiv_assembly_debug_mode_button.png"), false, true,
                   QRect(), true);
}

void KIVScreenshots::fileEditedBanner()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    // A missing example would show an editor's error page under the banner.
    const QString example = installedExample(QStringLiteral("examples/hello.c"));
    if (!QFileInfo::exists(example))
        throw SceneFailure(QStringLiteral("no example source %1").arg(example));
    EnsureCodeDoc code(mKivGui);
    EditorManager *editors = mKivGui->getEditorManager();
    // Without an active editor there is no banner to show: no picture.
    CodeEditor *editor = editors ? editors->getActiveEditor() : nullptr;
    if (editor) {
        editor->pushFileEditedBanner();
        QWidget *banner = editor->findChild<QWidget *>(QStringLiteral("bannerBar"));
        if (!banner)
            throw SceneFailure(QStringLiteral("the editor has no banner bar"));
        // At its size hint: the editor's width would add empty bar, a
        // shrunk bar cuts the text. The editor lays the new bar out first,
        // so that its layout does not take the bar back to its width in
        // the capture.
        settleEvents();
        const QSize size = banner->size();
        banner->resize(banner->sizeHint());
        try {
            takeScreenshot(banner, QStringLiteral("kiv_lum_file_edited_warning.png"), false, true,
                           QRect(), true);
        } catch (...) {
            banner->resize(size);
            throw;
        }
        banner->resize(size);
    }
    if (editors)
        editors->closeAll(false);
}

void KIVScreenshots::rawCommand()
{
    if (!mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    KIVRawCommand dock(mMainWindow);
    // The window the command was typed in is the active one before the dock
    // gives its command box the focus for the next command: in a window
    // activated later the focus would go to another widget, the dock being
    // hidden (as it is after an earlier scene's window closed).
    if (!mMainWindow->isActiveWindow()) {
        waitFor(
            qApp, &QGuiApplication::focusWindowChanged, [this] { mMainWindow->activateWindow(); },
            QStringLiteral("the main window's activation"));
    }
    // The picture is of typing a command: the command box shows its focus
    // and its text cursor, steadily, where the next command goes.
    const Typing typing;
    dock.setCommandText(QStringLiteral("All"), QStringLiteral("bt"));
    RawOutputResponse response;
    response.setNodeId(0);
    response.setCommandName(QStringLiteral("bt"));
    response.setContent(QByteArrayLiteral("#0  0x0000000000400d9c in main (argc=1, "
                                          "argv=0x7fffffffd008, environ=0x7fffffffd018) at "
                                          "/home/user/kiv/examples/hello.c:84"),
                        QByteArray());
    dock.commandOutput(&response);
    // At its size hint the dock is narrower than the answer's source path,
    // which it would break inside "hello.c:84": the picture widens it to the
    // answer's line, within the width a picture keeps.
    if (auto *edit = dock.findChild<QPlainTextEdit *>()) {
        const int line
            = edit->fontMetrics().horizontalAdvance(QString::fromUtf8(response.output()));
        const int frame = dock.width() - edit->viewport()->width()
            + 2 * int(edit->document()->documentMargin());
        dock.resize(qMin(line + frame, Screenshots::pageWidth), dock.height());
    }
    // The dock brings its output up to date a while after the answer; the
    // second passes in the coroutine, the event loop running meanwhile.
    QTimer pause;
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    waitFor(
        &pause, &QTimer::timeout, [&pause] { pause.start(1000); },
        QStringLiteral("the raw command's output"));
    QCoreApplication::processEvents();
    takeScreenshot(&dock, QStringLiteral("kiv_raw_command.png"), false, true, QRect(), true);
}

// ---- Registers and kernel progress ----

void KIVScreenshots::registersView()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("Registers"));
    KIVRegistersView *view = requireView(mKivGui->getRegistersView(), "registers view");
    WidgetEnabler dockEnabler(dock, true);
    PanelSession session(dock);
    WidgetEnabler viewEnabler(view, true);
    // Before any made-up process exists, whose back end it would ask.
    settleRefresh(view);
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 5);
    static const char *const registers[][2] = {
        {"rax", "0x0 0"},
        {"rbx", "0x0 0"},
        {"rcx", "0x0 0"},
        {"rdx", "0x0 0"},
        {"rsi", "0x7ffffffffffbc88 14701541035"},
        {"rdi", "0x1 1"},
        {"rbp", "0x7ffffffffffbba0 0x7ff415461532"},
        {"rbp", "0x7ffffffffffbba0 0x7f12310561"},
        {"rsp", "0x7ffffffffff1c00 0x7f98732161"},
        {"r8", "0x2 2"},
        {"r9", "0x1 1"},
        {"r10", "0x603010 6303760"},
        {"r11", "0x1 1"},
        {"r12", "0x400ad0 4197072"},
        {"r13", "0x7ffffffffffbc88 14701541035"},
        {"r14", "0x0 0"},
        {"r15", "0x0 0"},
        {"rip", "0x400d11 0x400d11"},
        {"longnamehere", "0x400d11 0x400d11"},
    };
    QExplicitlySharedDataPointer<VariablesResponse> response(new VariablesResponse);
    for (const auto &entry : registers)
        addPlain(response.data(), QLatin1String(entry[0]), nullptr, QLatin1String(entry[1]));
    ClearModel clear(view->model());
    view->model()->populate(response.data(), QModelIndex());
    std::unique_ptr<VariablesResponse> statistics(makeFakeStatistics(view->model()));
    view->model()->addStatistics(statistics.get());
    // Every register and its values whole, rather than the few rows a
    // fixed size of the pane would keep.
    const WindowBack windowBack(mMainWindow);
    DockContentBack limits(dock);
    fitDockToContents(dock, view);
    takeScreenshot(dock, QStringLiteral("kiv_registers_tab.png"), false, true, QRect(), true);
}

void KIVScreenshots::fillKernelProgressDelegate(KernelProgressItemDelegate *delegate,
                                                const QMap<QString, GpuThreadIdx> &dimensions,
                                                int steps, int highest)
{
    if (!delegate)
        return;
    // setProgressData takes a shared copy of the map.
    delegate->setProgressData(dimensions, steps, highest);
}

void KIVScreenshots::kpv()
{
    shootKernelProgress(QStringLiteral("saxpy<int>(int, ..."), QStringLiteral("0-330=1,331-999=0"),
                        GpuThreadIdx(180, 1, 1, 16, 1, 1), true,
                        QStringLiteral("Kernels:1\nGPU thread:<<<(24,0,0),(13,0,0)>>>\n"
                                       "Dimensions:<<<(180,1,1),(16,1,1)>>>"),
                        QStringLiteral("kiv_kpv.png"));
}

void KIVScreenshots::kpv_multi_kernel()
{
    shootKernelProgress(QStringLiteral("loop_kernel(int)"),
                        QStringLiteral("0-249=4,250-499=3,500-749=2,750-999=1"),
                        GpuThreadIdx(4, 1, 1, 1, 1, 1), false,
                        QStringLiteral("Kernels:4\nGPU thread:<<<(0,0,0),(0,0,0)>>>\n"
                                       "Dimensions:<<<(4,1,1),(1,1,1)>>>"),
                        QStringLiteral("kiv_kpv_multiple_kernels.png"));
}

KIVScreenshots::DockContentBack::DockContentBack(QDockWidget *dock)
    : mDock(dock)
    , mWidget(dock->widget())
    , mMinimumSize(dock->minimumSize())
    , mMaximumSize(dock->maximumSize())
    , mWasEnabled(dock->isEnabled())
{
}

KIVScreenshots::DockContentBack::~DockContentBack()
{
    if (!mDock)
        return;
    // The scene's own content goes with the scene; the dock's comes back.
    if (mDock->widget() != mWidget.data()) {
        QWidget *own = mWidget.data();
        mDock->setWidget(own);
        if (own)
            own->show();
    }
    mDock->setMinimumSize(mMinimumSize);
    mDock->setMaximumSize(mMaximumSize);
    mDock->setEnabled(mWasEnabled);
}

void KIVScreenshots::shootKernelProgress(const QString &kernel, const QString &progress,
                                         const GpuThreadIdx &dimensions, bool currentCell,
                                         const QString &toolTip, const QString &fileName)
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("mPSVDock"));
    GpuThreadWidget *threads = requireView(mKivGui->getGpuThreadWidget(), "GPU thread widget");
    DockContentBack back(dock);
    // Declared after the guard: the view goes before the dock's own content
    // comes back.
    auto view = std::make_unique<KernelProgressView>(mKivGui, dock, *threads);
    // The view makes its table when first asked for it, in the window's
    // focus: the picture's process focus goes to the table once it is there.
    QTableWidget *table = requireView(view->table(), "kernel progress table");
    view->morphToFocus(FocusMode(1));
    table->setRowCount(1);
    table->setItem(0, 0, new QTableWidgetItem(kernel));
    auto *bar = new QTableWidgetItem;
    bar->setData(Qt::DisplayRole, QVariant::fromValue(IntProcessMap(progress)));
    table->setItem(0, 2, bar);
    if (currentCell)
        table->setCurrentCell(0, 0);
    QMap<QString, GpuThreadIdx> kernels;
    kernels.insert(kernel, dimensions);
    fillKernelProgressDelegate(
        qobject_cast<KernelProgressItemDelegate *>(table->itemDelegateForColumn(2)), kernels, 1000,
        1);
    dock->setWidget(view.get());
    dock->setEnabled(true);
    dock->raise();
    dock->setFixedWidth(700);
    dock->setFixedHeight(250);
    // The grab comes before any event is processed: the dock lays its new
    // content out now.
    if (dock->layout())
        dock->layout()->activate();
    QPixmap picture = view->grab();
    // The selected GPU thread's place on the kernel's bar, as the bar's
    // delegate places the current thread: the scene has no current thread.
    const QRect cell(table->viewport()->mapTo(view.get(), table->visualItemRect(bar).topLeft()),
                     table->visualItemRect(bar).size());
    QPoint tipAt = cell.topLeft() + QPoint(0, cell.height());
    if (currentCell) {
        const int left = cell.left() + 2;
        const int right = cell.right() - 2;
        const GpuThreadIdx selected(24, 0, 0, 13, 0, 0);
        const int x = selected.linearise(dimensions, left, right);
        const QRect mark(x - 1, cell.top(), 3, cell.height());
        QPainter painter(&picture);
        painter.fillRect(mark, Qt::blue);
        tipAt = mark.bottomRight() + QPoint(1, 0);
    }
    drawTooltip(picture, toolTip, tipAt);
    if (mVerbose)
        qDebug("  %s", qPrintable(fileName));
    savePicture(picture, fileName);
}

// ---- Find ----

void KIVScreenshots::find()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    EnsureCodeDoc code(mKivGui);
    mKivGui->hideWelcomePage();
    TextEditor::FindSystem *findSystem = TextEditor::FindSystem::instance();
    findSystem->openFindToolBar(TextEditor::FindSystem::Forward);
    KIVCodeEditor *editor = mKivGui->getActiveKIVEditor();
    if (!editor)
        throw SceneFailure(QStringLiteral("no source editor for the find bar"));
    QWidget *bar = findSystem->findToolBarWidget();
    LentFindBar lent(bar);
    bar->setEnabled(true);
    bar->setParent(editor);
    bar->show();
    // Shrunk from its size hint, not from the size an earlier editor left.
    bar->resize(bar->sizeHint());
    takeScreenshot(bar, QStringLiteral("Find.png"), true, true, QRect(), true);
}

void KIVScreenshots::findInFiles()
{
    if (!mKivGui || !mMainWindow)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    ProjectFilesIndex *index = mKivGui->getFileIndex();
    if (!index)
        throw SceneFailure(QStringLiteral("no project files index"));
    std::unique_ptr<Program> program = std::make_unique<TestLinearProgram>();
    EnsureFiles files(mKivGui, program.get());
    auto dialog = std::make_unique<FindInFilesDialog>(index, mMainWindow);
    mKivGui->hideWelcomePage();
    dialog->show();
    // Connected before the search starts, so that one ending at once is
    // not missed.
    waitFor(
        dialog.get(), &FindInFilesDialog::searchFinished,
        [&dialog] { dialog->startSearchForString(QStringLiteral("iarr2d")); },
        QStringLiteral("the search in files"));
    // The matches under the paths the session reports for their files, as
    // the index pairs them, where the search found them in the tree the run
    // reads; the main window's index then holds the files as an installed
    // program's does.
    {
        const FindInFilesModel *found = dialog->resultsModel();
        struct Hit
        {
            QString path;
            int line;
            QString text;
        };
        std::vector<Hit> hits;
        QSet<QString> paths;
        for (int row = 0; row < found->rowCount(); ++row) {
            const QString reported = index->getCanonicalDebuggerPathFromLocalPath(
                PathString::cleanPath(found->path(row)));
            hits.push_back({reported.isEmpty() ? found->path(row) : reported, found->line(row),
                            found->lineText(row)});
            paths.insert(hits.back().path);
        }
        dialog->reset();
        for (const Hit &hit : hits)
            dialog->addHit(hit.path, hit.line, hit.text);
        dialog->finished(int(hits.size()), int(hits.size()), paths.size());
        files.pictureInstalled(this);
    }
    // Every match whole, its folder's path to the end: the columns that fit
    // their contents keep no room for a sort mark they do not show, and the
    // dialog widens to its results' columns, the picture then scaled to the
    // page's width.
    if (auto *results = dialog->findChild<QTreeView *>()) {
        settleEvents();
        QHeaderView *header = results->header();
        header->setStretchLastSection(false);
        int length = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            if (header->sectionResizeMode(column) == QHeaderView::ResizeToContents) {
                header->setSectionResizeMode(column, QHeaderView::Interactive);
                header->resizeSection(column, columnTextsWidth(results, column));
            }
            length += header->sectionSize(column);
        }
        const int missing = length - results->viewport()->width();
        if (missing > 0)
            dialog->resize(dialog->width() + missing, dialog->height());
    }
    takeScreenshot(dialog.get(), QStringLiteral("kiv_find_in_files.png"), false, true, QRect(),
                   true);
    index->clear(ProjectFilesIndex::ClearAll);
}

void KIVScreenshots::findFilesOrFunctions()
{
    const QString file = QStringLiteral("/home/user/code/extreme.f90");
    // As the index gives its matches: each names its file's debugger path.
    QVector<IndexEntry> entries(3);
    entries[0].file = file;
    entries[0].name = file;
    entries[0].type = IndexEntry::TypeFunction;
    entries[1].file = file;
    entries[1].name = file;
    entries[1].type = IndexEntry::TypeModule;
    // A file entry is named by its path; the dialog shows the file's name.
    entries[2].file = file;
    entries[2].name = file;
    entries[2].type = IndexEntry::TypeFile;
    // The dialog shows a symbol by its display text.
    entries[0].displayText = QStringLiteral("extremes");
    entries[1].displayText = QStringLiteral("extremes_mod");
    ProjectFilesIndex index(nullptr, QStringList());
    index.addLocalFileImpl(file, file);
    auto dialog = std::make_unique<FindFileOrFunction>(&index, nullptr);
    dialog->setSearchText(QStringLiteral("extremes"));
    dialog->populate(entries);
    takeScreenshot(dialog.get(), QStringLiteral("kiv_find_files_or_functions.png"), false, true,
                   QRect(), true);
}

// ---- Code viewer tool tips and focus ----

void KIVScreenshots::codeViewerToolTipGroup()
{
    shootLineToolTip(std::nullopt, QStringLiteral("CodeViewerTipGroup.png"));
}

void KIVScreenshots::codeViewerToolTipProcess()
{
    shootLineToolTip(FocusProcess, QStringLiteral("CodeViewerTipProcess.png"));
}

void KIVScreenshots::codeViewerToolTipThread()
{
    shootLineToolTip(FocusThread, QStringLiteral("CodeViewerTipThread.png"));
}

void KIVScreenshots::waitForIndexIdle(ProjectFilesIndex *index)
{
    if (!index || !index->isBusy())
        return;
    // The index's please-wait box stays up while the script waits for the
    // index to become idle, without an event loop of its own.
    std::unique_ptr<BackgroundTaskProgressDialog> pleaseWait
        = index->createPleaseWaitDialog(ProjectFilesIndex::SetupFileIndex);
    waitFor(
        index, &ProjectFilesIndex::busyFinished,
        [&] {
            if (pleaseWait)
                pleaseWait->show();
            if (!index->isBusy())
                QMetaObject::invokeMethod(index, &ProjectFilesIndex::busyFinished,
                                          Qt::QueuedConnection);
        },
        tr("the project files index"));
}

void KIVScreenshots::shootLineToolTip(std::optional<FocusMode> mode, const QString &fileName)
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    const DocksShown docks(mKivGui);
    std::unique_ptr<Program> program = std::make_unique<HelloCProgram>(512);
    EnsureProcessGroups groups(mKivGui, program.get(), 5);
    EnsureCodeDoc code(mKivGui);
    ProcessChanger process(1);
    // Before the stacks come: they are those of the focus.
    std::optional<FocusChanger> focus;
    if (mode)
        focus.emplace(*mode);
    EnsureThreads threads(mKivGui, program.get(), 1);
    EnsurePSV stacks(mKivGui, program.get());
    mKivGui->hideWelcomePage();
    if (ProjectFilesIndex *index = mKivGui->getFileIndex()) {
        index->scheduleRebuildIndexTask(true);
        waitForIndexIdle(index);
    }
    KIVCodeEditor *editor = mKivGui->getActiveKIVEditor();
    if (!editor)
        throw SceneFailure(QStringLiteral("no source editor for the line's tool tip"));
    QString text;
    QTextStream stream(&text, QIODevice::ReadWrite);
    editor->addLineToolTipToStream(stream, 141);
    stream.flush();
    auto label = std::make_unique<TipLabel>(text, editor);
    takeScreenshot(label.get(), fileName, false, true, QRect(), true);
}

void KIVScreenshots::focusToolbar()
{
    if (!mKivGui)
        throw SceneFailure(QStringLiteral("the debugger's main window is not there"));
    KIVGroupDockWindow *controls
        = requireView(mKivGui->getGroupDockWindow(), "process-control dock");
    QToolBar *toolBar = requireView(controls->focusControls(), "focus controls");
    FocusControl *control = requireView(toolBar->findChild<FocusControl *>(), "focus control");
    WidgetEnabler toolBarEnabler(toolBar, true);
    WidgetEnabler controlEnabler(control, true);
    takeScreenshot(control, QStringLiteral("kiv_focus_control_options.png"), false, true, QRect(),
                   true);
}

// ---- Disassembly ----

namespace {

struct ListedInstruction
{
    int offset;
    // The whole encoding: it may hold zero bytes, so its length is given.
    const char *bytes;
    int length;
    const char *name;
    const char *operands;
};

// The made-up function "sweep1d": 815 bytes of unoptimised code with two
// nested loops over scalar double-precision arithmetic.
const ListedInstruction sweep1d[] = {
    {0, "\x55", 1, "push", "%rbp"},
    {1, "\x48\x89\xe5", 3, "mov", "%rsp,%rbp"},
    {4, "\x41\x54", 2, "push", "%r12"},
    {6, "\x53", 1, "push", "%rbx"},
    {7, "\x48\x83\xec\x18", 4, "sub", "$0x18,%rsp"},
    {11, "\x48\x89\x7d\x88", 4, "mov", "%rdi,-0x78(%rbp)"},
    {15, "\x48\x89\x75\x80", 4, "mov", "%rsi,-0x80(%rbp)"},
    {19, "\x48\x89\x95\x78\xff\xff\xff", 7, "mov", "%rdx,-0x88(%rbp)"},
    {26, "\x48\x89\x8d\x70\xff\xff\xff", 7, "mov", "%rcx,-0x90(%rbp)"},
    {33, "\x4c\x89\x85\x68\xff\xff\xff", 7, "mov", "%r8,-0x98(%rbp)"},
    {40, "\x4c\x89\x8d\x60\xff\xff\xff", 7, "mov", "%r9,-0xa0(%rbp)"},
    {47, "\x48\x8b\x85\x78\xff\xff\xff", 7, "mov", "-0x88(%rbp),%rax"},
    {54, "\x8b\x00", 2, "mov", "(%rax),%eax"},
    {56, "\x83\xc0\x01", 3, "add", "$0x1,%eax"},
    {59, "\x48\x98", 2, "cltq", ""},
    {61, "\x48\x89\x45\xe0", 4, "mov", "%rax,-0x20(%rbp)"},
    {65, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {69, "\x48\x83\xc0\x01", 4, "add", "$0x1,%rax"},
    {73, "\xba\x00\x00\x00\x00", 5, "mov", "$0x0,%edx"},
    {78, "\x48\x85\xc0", 3, "test", "%rax,%rax"},
    {81, "\x48\x89\xd1", 3, "mov", "%rdx,%rcx"},
    {84, "\x48\x0f\x49\xc8", 4, "cmovns", "%rax,%rcx"},
    {88, "\x48\x8b\x85\x70\xff\xff\xff", 7, "mov", "-0x90(%rbp),%rax"},
    {95, "\x8b\x00", 2, "mov", "(%rax),%eax"},
    {97, "\x48\x63\xd0", 3, "movslq", "%eax,%rdx"},
    {100, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {104, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {108, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {112, "\x8b\x45\xec", 3, "mov", "-0x14(%rbp),%eax"},
    {115, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {119, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {123, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {127, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {131, "\x0f\xaf\xc2", 3, "imul", "%edx,%eax"},
    {134, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {138, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {142, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {146, "\x48\x01\xd0", 3, "add", "%rdx,%rax"},
    {149, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {153, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {157, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {161, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {165, "\x3b\x45\xe8", 3, "cmp", "-0x18(%rbp),%eax"},
    {168, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {172, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {176, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {180, "\x48\x89\xc2", 3, "mov", "%rax,%rdx"},
    {183, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {187, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {191, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {195, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {199, "\x48\x63\xd0", 3, "movslq", "%eax,%rdx"},
    {202, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {206, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {210, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {214, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {218, "\x8b\x45\xec", 3, "mov", "-0x14(%rbp),%eax"},
    {221, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {225, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {229, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {233, "\x0f\xaf\xc2", 3, "imul", "%edx,%eax"},
    {236, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {240, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {244, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {248, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {252, "\x48\x01\xd0", 3, "add", "%rdx,%rax"},
    {255, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {259, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {263, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {267, "\x3b\x45\xe8", 3, "cmp", "-0x18(%rbp),%eax"},
    {270, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {274, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {278, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {282, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {286, "\x48\x89\xc2", 3, "mov", "%rax,%rdx"},
    {289, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {293, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {297, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {301, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {305, "\x48\x63\xd0", 3, "movslq", "%eax,%rdx"},
    {308, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {312, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {316, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {320, "\x8b\x45\xec", 3, "mov", "-0x14(%rbp),%eax"},
    {323, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {327, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {331, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {335, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {339, "\x0f\xaf\xc2", 3, "imul", "%edx,%eax"},
    {342, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {346, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {350, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {354, "\x48\x01\xd0", 3, "add", "%rdx,%rax"},
    {357, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {361, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {365, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {369, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {373, "\x3b\x45\xe8", 3, "cmp", "-0x18(%rbp),%eax"},
    {376, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {380, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {384, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {388, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {392, "\xf2\x0f\x10\x0d\xec\x03\x00\x00", 8, "movsd",
     "0x3ec(%rip),%xmm1        # 0x400ac0 <_IO_stdin_used+8>"},
    {400, "\xf2\x0f\x10\x04\xc2", 5, "movsd", "(%rdx,%rax,8),%xmm0"},
    {405, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {409, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {413, "\xf2\x0f\x11\x04\xc2", 5, "movsd", "%xmm0,(%rdx,%rax,8)"},
    {418, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {422, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {426, "\xba\x00\x00\x00\x00", 5, "mov", "$0x0,%edx"},
    {431, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {435, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {439, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {443, "\x0f\x8f\x65\x01\x00\x00", 6, "jg", "0x40086a <sweep1d+806>"},
    {449, "\xeb\x01", 2, "jmp", "0x400708 <sweep1d+452>"},
    {451, "\x90", 1, "nop", ""},
    {452, "\xf2\x0f\x10\x04\xc2", 5, "movsd", "(%rdx,%rax,8),%xmm0"},
    {457, "\xf2\x0f\x11\x04\xc2", 5, "movsd", "%xmm0,(%rdx,%rax,8)"},
    {462, "\xc7\x45\xec\x01\x00\x00\x00", 7, "movl", "$0x1,-0x14(%rbp)"},
    {469, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {473, "\x0f\x8f\x2f\x01\x00\x00", 6, "jg", "0x400852 <sweep1d+782>"},
    {479, "\xeb\x01", 2, "jmp", "0x400726 <sweep1d+482>"},
    {481, "\x90", 1, "nop", ""},
    {482, "\x48\x89\xc2", 3, "mov", "%rax,%rdx"},
    {485, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {489, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {493, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {497, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {501, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {505, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {509, "\x48\x63\xd0", 3, "movslq", "%eax,%rdx"},
    {512, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {516, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {520, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {524, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {528, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {532, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {536, "\x8b\x45\xec", 3, "mov", "-0x14(%rbp),%eax"},
    {539, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {543, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {547, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {551, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {555, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {559, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {563, "\x0f\xaf\xc2", 3, "imul", "%edx,%eax"},
    {566, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {570, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {574, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {578, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {582, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {586, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {590, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {594, "\x48\x01\xd0", 3, "add", "%rdx,%rax"},
    {597, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {601, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {605, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {609, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {613, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {617, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {621, "\x3b\x45\xe8", 3, "cmp", "-0x18(%rbp),%eax"},
    {624, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {628, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {632, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {636, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {640, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {644, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {648, "\x48\x89\xc2", 3, "mov", "%rax,%rdx"},
    {651, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {655, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {659, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {663, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {667, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {671, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {675, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {679, "\xf2\x0f\x10\x05\xd5\x02\x00\x00", 8, "movsd",
     "0x2d5(%rip),%xmm0        # 0x400ac8 <_IO_stdin_used+16>"},
    {687, "\xba\x00\x00\x00\x00", 5, "mov", "$0x0,%edx"},
    {692, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {696, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {700, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {704, "\xf2\x0f\x10\x04\xc2", 5, "movsd", "(%rdx,%rax,8),%xmm0"},
    {709, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {713, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {717, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {721, "\xf2\x0f\x11\x04\xc2", 5, "movsd", "%xmm0,(%rdx,%rax,8)"},
    {726, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {730, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {734, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {738, "\xba\x00\x00\x00\x00", 5, "mov", "$0x0,%edx"},
    {743, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {747, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {751, "\xf2\x0f\x59\xc1", 4, "mulsd", "%xmm1,%xmm0"},
    {755, "\xf2\x0f\x10\x04\xc2", 5, "movsd", "(%rdx,%rax,8),%xmm0"},
    {760, "\xf2\x0f\x5c\xc1", 4, "subsd", "%xmm1,%xmm0"},
    {764, "\xf2\x0f\x5e\xc1", 4, "divsd", "%xmm1,%xmm0"},
    {768, "\x83\x45\xec\x01", 4, "addl", "$0x1,-0x14(%rbp)"},
    {772, "\x48\x8b\x45\xe0", 4, "mov", "-0x20(%rbp),%rax"},
    {776, "\x0f\x84\xd3\xfe\xff\xff", 6, "je", "0x400725 <sweep1d+481>"},
    {782, "\x48\x63\xd0", 3, "movslq", "%eax,%rdx"},
    {785, "\xf2\x0f\x2a\xc0", 4, "cvtsi2sd", "%eax,%xmm0"},
    {789, "\x8b\x45\xec", 3, "mov", "-0x14(%rbp),%eax"},
    {792, "\xf2\x0f\x58\xc1", 4, "addsd", "%xmm1,%xmm0"},
    {796, "\x48\x8d\x14\x02", 4, "lea", "(%rdx,%rax,1),%rdx"},
    {800, "\x0f\x84\x9d\xfe\xff\xff", 6, "je", "0x400707 <sweep1d+451>"},
    {806, "\x48\x83\xc4\x18", 4, "add", "$0x18,%rsp"},
    {810, "\x5b", 1, "pop", "%rbx"},
    {811, "\x41\x5c", 2, "pop", "%r12"},
    {813, "\x5d", 1, "pop", "%rbp"},
    {814, "\xc3", 1, "retq", ""},
};

} // namespace

QList<DisassemblyResponse::Instruction> KIVScreenshots::sweep1dListing()
{
    const quint64 start = 0x400544;
    QList<DisassemblyResponse::Instruction> listing;
    listing.reserve(int(std::size(sweep1d)));
    for (const ListedInstruction &entry : sweep1d) {
        DisassemblyResponse::Instruction instruction;
        instruction.address = start + quint64(entry.offset);
        instruction.symbol = QStringLiteral("<+%1>").arg(entry.offset);
        instruction.bytes = QByteArray(entry.bytes, entry.length);
        instruction.name = QLatin1String(entry.name);
        instruction.operands = QLatin1String(entry.operands);
        listing.append(instruction);
    }
    return listing;
}

void KIVScreenshots::disassembly()
{
    auto actor = std::make_unique<DisassemblyActor>(nullptr);
    // Declared after the actor: the window goes first.
    auto window = std::make_unique<DisassemblyWindow>(actor.get(), nullptr);
    // The window only, not the actor, which would ask a process.
    window->symbolChanged(QStringLiteral("sweep1d"));
    window->disassembly(sweep1dListing());
    window->show();
    settleWindowSize(window.get());
    // As high as whole rows fill: the listing's long operands scroll
    // sideways, and the scroll bar would stand across a last row cut.
    auto *listing = childField<QTreeWidget>(window.get(), "instructionsTreeWidget");
    if (!endViewsOnWholeRow({listing}, WholeRowBy::GivingUp, [&window](int by) {
            window->resize(window->width(), window->height() + by);
        }))
        throw SceneFailure(QStringLiteral("the listing ends on a row cut across"));
    takeScreenshot(window.get(), QStringLiteral("kiv_disassembly_dialog.png"), false, true, QRect(),
                   true);
}

// ---- Parallel stacks ----

namespace {

using Node = KIVPSVModelItem;
const auto noThread = TypesafeIndex<ThreadIndexTag>::ZERO;

Node *frame(const QString &function, const QString &file, int line)
{
    return new Node(Position(function, file, line, -1, 0));
}

Node *functionOnly(const QString &function)
{
    return new Node(Position(function));
}

std::unique_ptr<Node> psvTree()
{
    auto root = std::make_unique<Node>();
    Node *a = frame(QStringLiteral("main()"), QStringLiteral("hello.c"), 123);
    Node *b = frame(QStringLiteral("func1()"), QStringLiteral("hello.c"), 40);
    Node *c = frame(QStringLiteral("main()"), QStringLiteral("hello.c"), 125);
    Node *d = frame(QStringLiteral("func2()"), QStringLiteral("hello.c"), 31);
    b->addThread(0, false, false);
    a->addThread(0, false, false);
    root->addThreads(0, 0, false, false);
    for (int rank = 1; rank <= 3; ++rank) {
        d->addThreads(rank, 0, false, false);
        c->addThreads(rank, 0, false, false);
        root->addThreads(rank, 0, false, false);
    }
    a->addChild(b);
    root->addChild(a);
    c->addChild(d);
    root->addChild(c);
    return root;
}

std::unique_ptr<Node> psvTooltipTree()
{
    auto root = std::make_unique<Node>();
    Node *m = frame(QStringLiteral("main"), QStringLiteral("hello.c"), 117);
    Node *f1 = frame(QStringLiteral("func1"), QStringLiteral("hello.c"), 39);
    Node *f2 = frame(QStringLiteral("func2"), QStringLiteral("hello.c"), 30);
    Node *pe = functionOnly(QStringLiteral("progress_engine"));
    for (int rank = 0; rank <= 3; ++rank) {
        root->addThreads(rank, 3, false, false);
        m->addThreads(rank, 1, false, false);
        f1->addThreads(rank, 1, false, false);
        f2->addThreads(rank, 1, false, false);
        pe->addThreads(rank, 2, false, false);
    }
    root->addChild(m);
    m->addChild(f1);
    f1->addChild(f2);
    root->addChild(pe);
    pe->addChild(new Node);
    return root;
}

std::unique_ptr<Node> psvHighlightTree()
{
    auto root = std::make_unique<Node>();
    Node *m = frame(QStringLiteral("main"), QStringLiteral("hello.c"), 117);
    Node *f1 = frame(QStringLiteral("func1"), QStringLiteral("hello.c"), 39);
    Node *pe1 = frame(QStringLiteral("progress_engine"), QStringLiteral("minheap-internal.h"), 97);
    Node *pe2 = functionOnly(QStringLiteral("progress_engine"));
    for (int rank = 0; rank <= 15; ++rank) {
        root->addThreads(rank, 3, false, false);
        m->addThreads(rank, 1, false, false);
        f1->addThreads(rank, 1, false, false);
        pe1->addThreads(rank, 1, false, false);
        pe2->addThreads(rank, 1, false, false);
    }
    root->addChild(m);
    m->addChild(f1);
    root->addChild(pe1);
    pe1->addChild(new Node);
    root->addChild(pe2);
    pe2->addChild(new Node);
    return root;
}

std::unique_ptr<Node> cudaTree()
{
    const QString file = QStringLiteral("/tmp/test/cuda/prefix.cu");
    auto root = std::make_unique<Node>();
    Node *z1 = frame(QStringLiteral("zarro"), file, 89);
    Node *z2 = frame(QStringLiteral("zarro"), file, 90);
    Node *m = frame(QStringLiteral("main"), file, 198);
    Node *c = frame(QStringLiteral("cudasummer"), file, 143);
    Node *q = frame(QStringLiteral("??"), QString(), 0);
    root->addThreads(0, 5, false, false);
    root->addGpuThreads(0, noThread, 512, false, false);
    z1->addGpuThreads(0, noThread, 512, false, false);
    z2->addGpuThreads(0, noThread, 512, false, false);
    m->addThreads(0, 1, false, false);
    c->addThreads(0, 1, false, false);
    q->addThreads(0, 3, false, false);
    root->addChild(z1);
    z1->addChild(z2);
    root->addChild(m);
    m->addChild(c);
    root->addChild(q);
    return root;
}

std::unique_ptr<Node> rocmTree()
{
    const QString file = QStringLiteral("/tmp/test/matrixMul.cpp");
    auto root = std::make_unique<Node>();
    // The kernel's frame by its name, as its inlined frame below it: its
    // parameter list would not fit the dock beside the thread counts.
    Node *k1 = frame(QStringLiteral("MatrixMulHIPShared"), file, 16);
    Node *k2 = frame(QStringLiteral("MatrixMulHIPShared"), file, 26);
    Node *m = frame(QStringLiteral("main"), file, 191);
    Node *mm = frame(QStringLiteral("MatrixMultiply"), file, 124);
    k2->addGpuThreads(0, noThread, 1024, false, false);
    k1->addThreads(0, 0, false, false);
    k1->addGpuThreads(0, noThread, 1024, false, false);
    root->addGpuThreads(0, noThread, 1024, false, false);
    root->addThreads(0, 4, false, false);
    m->addThreads(0, 1, false, false);
    mm->addThreads(0, 1, false, false);
    k1->addChild(k2);
    root->addChild(k1);
    m->addChild(mm);
    root->addChild(m);
    return root;
}

std::unique_ptr<Node> intelTree()
{
    const QString file = QStringLiteral("demo.cpp");
    // A kernel written as a function object: its frame's name fits the
    // dock beside the thread counts, as a lambda's long name would not.
    const QString kernel = QStringLiteral("Saxpy::operator()(sycl::id<1>) const");
    auto root = std::make_unique<Node>();
    Node *a = frame(kernel, file, 64);
    Node *b = frame(kernel, file, 65);
    Node *c = frame(QStringLiteral("func1"), file, 198);
    Node *d = frame(QStringLiteral("func2"), file, 201);
    Node *e = frame(QStringLiteral("func3"), file, 718);
    Node *f = frame(QStringLiteral("inner_func"), file, 987);
    Node *g = frame(QStringLiteral("<truncated>"), QString(), 0);
    Node *h = frame(QStringLiteral("inner_func"), file, 987);
    Node *i = frame(QStringLiteral("main"), file, 69);
    root->addThreads(0, 2, false, false);
    root->addGpuThreads(0, noThread, 64, false, false);
    const std::pair<Node *, int> kernelNodes[]
        = {{a, 64}, {b, 16}, {c, 16}, {d, 16}, {e, 16}, {f, 16}, {g, 48}, {h, 48}};
    for (const auto &[node, gpuThreads] : kernelNodes) {
        node->addGpuThreads(0, noThread, gpuThreads, false, false);
        node->addThreads(0, 1, false, false);
    }
    root->addChild(a);
    a->addChild(b);
    b->addChild(c);
    c->addChild(d);
    d->addChild(e);
    e->addChild(f);
    a->addChild(g);
    g->addChild(h);
    i->addThreads(0, 2, false, false);
    root->addChild(i);
    return root;
}

// The view's outer size that shows every open row and every column whole
// as the columns stand, the last one as wide as its longest text asks
// beside the branches that indent it.
QSize wholeStacksSize(QTreeView *view)
{
    QHeaderView *header = view->header();
    view->doItemsLayout();
    int last = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            last = header->logicalIndex(visual);
    }
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    int lastWidth = header->sectionSizeHint(last);
    for (QModelIndex row = view->model()->index(0, 0, view->rootIndex()); row.isValid();
         row = view->indexBelow(row)) {
        const QModelIndex cell = row.siblingAtColumn(last);
        const int indent = view->visualRect(cell).left() - header->sectionViewportPosition(last);
        lastWidth = qMax(lastWidth,
                         indent + view->itemDelegate(cell)->sizeHint(option, cell).width());
    }
    int width = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            width += column == last ? lastWidth : header->sectionSize(column);
    }
    // Around the rows: the frame and the header as the view has them now,
    // without a scroll bar.
    const QScrollBar *across = view->horizontalScrollBar();
    int height = view->height() - view->viewport()->height()
        - (across->isVisible() ? across->height() : 0);
    for (QModelIndex row = view->model()->index(0, 0, view->rootIndex()); row.isValid();
         row = view->indexBelow(row))
        height += view->visualRect(row).height();
    return QSize(width + 2 * view->frameWidth(), height);
}

} // namespace

void KIVScreenshots::psv()
{
    std::unique_ptr<Node> root = psvTree();
    // Declared after the tree: the view, which points into it, goes first.
    auto view = std::make_unique<KIVParallelStackView>(nullptr);
    view->setPsvData(root.get(), true);
    view->setWindowFlags(view->windowFlags() | Qt::FramelessWindowHint);
    // No row current: the first would become current where the shown view
    // took the focus, which it does only when no window kept it (after a
    // dialog scene closed its own, not when run alone).
    view->setFocusPolicy(Qt::NoFocus);
    view->show();
    // Every row and column whole: the function and its line are the point.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(DockFit::neededSize(view.get()));
    takeScreenshot(view.get(), QStringLiteral("kiv_parallel_stack_view.png"), false, true, QRect(),
                   true);
}

void KIVScreenshots::psvTooltip()
{
    shootStacksDock(
        psvTooltipTree(), StacksShot::AllProcesses, QSize(482, 165),
        Position(QStringLiteral("func2"), QStringLiteral("hello.c"), 30, -1, 0),
        QStringLiteral("/home/user/strix/examples/hello.c:30\n\n4 Processes: ranks 0-3"),
        Position(QStringLiteral("func2"), QStringLiteral("hello.c"), 30, -1, 0),
        QStringLiteral("kiv_psv_tooltip.png"));
}

void KIVScreenshots::psvHighlight()
{
    shootStacksDock(psvHighlightTree(), StacksShot::Highlight, QSize(),
                    Position(QStringLiteral("progress_engine")), QString(), std::nullopt,
                    QStringLiteral("kiv_psv_highlight.png"));
}

void KIVScreenshots::cuda_psv()
{
    shootStacksDock(cudaTree(), StacksShot::Gpu, QSize(700, 250), std::nullopt,
                    QStringLiteral("/tmp/test/cuda/prefix.cu:90\n\nKernel 1: 512 GPU Threads\n"
                                   "<<<(0,0,0),(0,0,0)>>>...<<<(7,0,0),(63,0,0)>>> (512 threads)"),
                    Position(QStringLiteral("zarro"), QStringLiteral("/tmp/test/cuda/prefix.cu"), 90,
                             -1, 0),
                    QStringLiteral("kiv_cuda_psv.png"));
}

void KIVScreenshots::rocm_psv()
{
    // The kernel's block of 32 x 32 threads in the two halves it stopped
    // in: the tip below the rows fits the dock.
    const QString tip = QStringLiteral(
        "/tmp/test/matrixMul.cpp:26\n\nKernel 2: 1024 GPU Threads\n"
        "<<<(0,0,0),(0,0,0)>>>...<<<(0,0,0),(31,15,0)>>> (512 threads)\n"
        "<<<(0,0,0),(0,16,0)>>>...<<<(0,0,0),(31,31,0)>>> (512 threads)");
    shootStacksDock(rocmTree(), StacksShot::Gpu, QSize(700, 250), std::nullopt, tip,
                    Position(QStringLiteral("MatrixMulHIPShared"),
                             QStringLiteral("/tmp/test/matrixMul.cpp"), 26, -1, 0),
                    QStringLiteral("kiv_rocm_psv.png"));
}

void KIVScreenshots::intel_psv()
{
    shootStacksDock(intelTree(), StacksShot::GpuExpanded, QSize(750, 250), std::nullopt, QString(),
                    std::nullopt, QStringLiteral("kiv_intel_xe_psv.png"));
}

void KIVScreenshots::shootStacksDock(std::unique_ptr<KIVPSVModelItem> root, StacksShot shot,
                                     const QSize &size, const std::optional<Position> &current,
                                     const QString &toolTip,
                                     const std::optional<Position> &described,
                                     const QString &fileName)
{
    const DocksShown docks(mKivGui);
    QDockWidget *dock = requireDock(QStringLiteral("mPSVDock"));
    DockContentBack back(dock);
    // The mode slots keep their mode as the preference that a new stack
    // view starts in: the configuration's own comes back afterwards.
    struct PreferredModeBack
    {
        KIVConfig *config = KIVConfig::getInstance();
        ParallelStackMode mode = config ? config->getParallelStackPreferredMode()
                                        : ParallelStackCurrentGroup;
        ~PreferredModeBack()
        {
            if (config)
                config->setParallelStackPreferredMode(mode);
        }
    } preferredMode;
    // Declared after the tree and the guard: the view goes first, then the
    // dock gets its own content back.
    auto view = std::make_unique<KIVParallelStackView>(nullptr);
    // The mode's slots, which the view's own menu runs.
    QMetaObject::invokeMethod(view.get(),
                              shot == StacksShot::AllProcesses || shot == StacksShot::Highlight
                                  ? "setModeAllProcesses"
                                  : "setModeCurrentThread",
                              Qt::DirectConnection);
    view->setPsvData(root.get(), true);
    if (shot == StacksShot::GpuExpanded)
        view->expandAll();
    if (shot == StacksShot::Gpu || shot == StacksShot::GpuExpanded)
        view->resizeColumnToContents(KIVParallelStackViewModel::GPU_THREADS_COLUMN);
    dock->setWidget(view.get());
    dock->setEnabled(true);
    if (shot != StacksShot::Highlight)
        view->updateTabTitle();
    dock->raise();
    // The highlight picture shows every row, the highlighted one among
    // them; the others keep the dock's size for their tool tips, larger
    // where their rows or function names would not be whole in it.
    std::optional<DockFit> fit;
    if (shot == StacksShot::Highlight) {
        fit.emplace(dock, view.get(), QWIDGETSIZE_MAX, DockFit::TitleNotShown);
    } else {
        // Grown to show everything, the view has nothing to scroll; bars
        // left to themselves may still take room from each other.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        dock->setFixedWidth(size.width());
        dock->setFixedHeight(size.height());
        if (dock->layout())
            dock->layout()->activate();
        const QSize whole = wholeStacksSize(view.get()) + (dock->size() - view->size());
        if (whole.width() > dock->width() || whole.height() > dock->height()) {
            dock->setFixedSize(whole.expandedTo(dock->size()));
            if (dock->layout())
                dock->layout()->activate();
        }
    }
    if (current) {
        // A position not found gives no current item.
        view->setCurrentIndex(view->psvModel()->findItem(*current, QModelIndex(),
                                                         ParallelStackViewModel::FindItemMode(0)));
    }
    // The described row across every column, and where its function's
    // text starts, in the dock's coordinates; the tip goes below every row
    // from there down, so that it covers none of the stacks it sits among.
    QRect row;
    int tipLeft = 0;
    const QModelIndex describedIndex = described && !toolTip.isEmpty()
        ? view->psvModel()->findItem(*described, QModelIndex(),
                                     ParallelStackViewModel::FindItemMode(0))
        : QModelIndex();
    if (described && !toolTip.isEmpty() && !describedIndex.isValid())
        throw SceneFailure(tr("the stack view has no row of %1 for its tool tip")
                               .arg(described->displayName()));
    if (describedIndex.isValid()) {
        view->scrollTo(describedIndex);
        QModelIndex last = describedIndex;
        for (QModelIndex below = view->indexBelow(last); below.isValid();
             below = view->indexBelow(below))
            last = below;
        for (const QModelIndex &index : {describedIndex, last}) {
            for (int column = 0; column < view->model()->columnCount(index.parent()); ++column) {
                if (!view->isColumnHidden(column))
                    row |= view->visualRect(index.siblingAtColumn(column));
            }
        }
        row.moveTopLeft(view->viewport()->mapTo(dock, row.topLeft()));
        tipLeft = view->viewport()->mapTo(dock, view->visualRect(describedIndex).topLeft()).x();
        // Room below the rows for the whole tip inside the dock's frame.
        const QPixmap tip = tooltipPicture(toolTip);
        const int needed = row.bottom() + 1 + tooltipGap + tip.height() + tooltipMargin
            + (dock->height() - view->mapTo(dock, QPoint(0, view->height())).y()) + 1;
        if (!tip.isNull() && needed > dock->height()) {
            dock->setFixedHeight(needed);
            if (dock->layout())
                dock->layout()->activate();
        }
        // Shown again as it is painted, over the dock at its final size.
        QToolTip::hideText();
        if (auto *label = mMainWindow ? mMainWindow->findChild<QLabel *>(
                              QStringLiteral("qtooltip_label"))
                                      : nullptr)
            label->hide();
    }
    // The rows and scroll bars laid out for the dock's final size, not the
    // size an earlier scene left it at.
    view->doItemsLayout();
    QPixmap picture = shot == StacksShot::Highlight ? view->grab() : dock->grab();
    if (describedIndex.isValid())
        drawTooltipBeside(picture, toolTip, row, tipLeft);
    if (mVerbose)
        qDebug("  %s", qPrintable(fileName));
    savePicture(picture, fileName);
}
