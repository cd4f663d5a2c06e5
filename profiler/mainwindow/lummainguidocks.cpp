/*
 * Builds the profiler's dock widgets and the views inside them, then connects those views to the
 * data selection and to each other. Each init method makes a dock and its view, tabs and hides the
 * dock, and wires the signals. Profile data flows from mProfilerDataSelection into the views,
 * while a position picked in a view goes to the window's selectedPositionChanged signal, which
 * hands it on to the connected views. The selection object must therefore exist before the init
 * methods run. Time display mode changes travel from the window in the same manner.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/position.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/glyphs/view/regionsview.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/librarytab.h"
#include "profiler/views/lumgpumemorytransferparallelstackview.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumparallelstackview.h"

#include <QLabel>

// The label is created without a parent, so it has to be deleted here. If a widget that adopted it
// has already destroyed it, the guarded pointer is null and the delete has no effect.
LUMMainGUI::OwnedLabel::~OwnedLabel()
{
    delete label.data();
}

// Null until initSPETablesWidget() has run, and again if the label is destroyed elsewhere.
QLabel *LUMMainGUI::speStatusLabel() const
{
    return mSpeStatus.label;
}

// Makes an empty dock that the caller fills and places. It starts disabled, and nothing in the
// init methods enables it. Qt identifies docks by object name when it saves or restores a window's
// layout, so these names should stay unique and unchanged.
FeatureDockWidget *LUMMainGUI::createProfilerDock(const QString &objectName, const QString &title)
{
    auto *dock = new FeatureDockWidget(&mWindow);
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                      | QDockWidget::DockWidgetFloatable);
    dock->setWindowTitle(title);
    dock->setEnabled(false);
    return dock;
}

void LUMMainGUI::tabifyAndHide(QDockWidget *dock)
{
    // The profile's docks share the bottom tab area with the program output.
    if (mIODock)
        mWindow.tabifyDockWidget(mIODock, dock);
    // Hidden through the main window's own method instead of the dock's hide(), so visibility
    // changes pass through one place.
    mWindow.setDockWidgetVisible(dock, false);
}

// Lists the docks that exist so far. Entries not yet created are skipped, so callers need no null
// checks. A new profile dock has to be added to this list by hand, or code that walks the result
// will miss it.
QList<QDockWidget *> LUMMainGUI::profileDocks() const
{
    QList<QDockWidget *> docks;
    for (QDockWidget *dock : std::initializer_list<QDockWidget *> {
                 mPSVDock, mMainThreadOnlyPSVDock, mOmpPSVDock, mOmpRegionsPSVDock,
                 mFunctionsDock, mLibraryDock, mRegionsDock, mSpeTablesWidget, mGpuPSVDock,
                 mGpuMemPSVDock, mLineInformationWidget}) {
        if (dock)
            docks.append(dock);
    }
    return docks;
}

// Builds one stack view with its dock and connects both. The scope, mode and glyph mode determine
// what the view shows, and dataSignal decides how its tree arrives: a SIGNAL() string names a
// signal of the selection, and null registers the view as a receiver of the main tree. Either
// output pointer may be null when the caller does not need it.
void LUMMainGUI::installNewPSV(DataScope::Enum scope, PsvMode::Enum mode,
                               TimeGlyphMode::Enum glyphMode, FeatureDockWidget **dockOut,
                               const QString &objectName, const QString &title,
                               LUMParallelStackView **viewOut, const char *dataSignal)
{
    FeatureDockWidget *dock = createProfilerDock(objectName, title);
    // The dock is the view's parent and must be created first. The selection, file index and
    // nomenclature are passed in at construction, so they have to be ready by then.
    auto *view = new LUMParallelStackView(dock, mProfilerDataSelection, getFileIndex(),
                                          mNomenclature, scope, mode, glyphMode);
    if (dockOut)
        *dockOut = dock;
    if (viewOut)
        *viewOut = view;
    // The view names its parent after its own kind; the dock keeps its own.
    dock->setWindowTitle(title);
    dock->setWidget(view);
    tabifyAndHide(dock);

    // The view reports its reason as a plain int, which is converted to the enum the window's
    // signal carries.
    connect(view, &LUMParallelStackView::selectedPositionChanged, this,
            [this](const QString &function, const QString &file, int line, int reason) {
                emit selectedPositionChanged(function, file, line,
                                             LUM::PositionChangeReason(reason));
            });
    // This closes a circle: the view that reported a position receives it back along with the
    // others. A setSelectedPosition() that announced every position again would therefore recurse
    // without end.
    connect(this, &LUMMainGUI::selectedPositionChanged, view,
            &LUMParallelStackView::setSelectedPosition);
    // The views show the current profile's tree only. The stack views take
    // the main tree, each in a turn of its own while a build hands it over.
    if (dataSignal) {
        // The signal is chosen at run time, so the string form of connect is needed. Qt checks
        // such names only when connecting: a misspelt signature compiles, prints a warning and
        // leaves the view without data. The slot takes one argument and so receives just the first
        // of the signal's two trees.
        connect(mProfilerDataSelection, dataSignal, view, SLOT(setPsvData(PSVModelItem *)));
    } else {
        // The callback is handed two trees and passes only the first to the view, matching what
        // the signal route delivers.
        mProfilerDataSelection->addPsvDataReceiver(
            view, [view](PSVModelItem *current, PSVModelItem *) { view->setPsvData(current); });
    }
    connect(mProfilerDataSelection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs,
            view, &LUMParallelStackView::setRelativeSampleCursorTimeMs);
    connect(mProfilerDataSelection, &ProfilerDataSelection::hasMpiDetermined, view,
            &LUMParallelStackView::showMpiColumn);
    // Comes from the window, unlike the neighbouring connections for MPI and CPU power, whose
    // source is the selection.
    connect(this, &LUMMainGUI::hasOmpDetermined, view,
            &LUMParallelStackView::showOmpOverheadColumn);
    connect(mProfilerDataSelection, &ProfilerDataSelection::hasCpuPowerDetermined, view,
            &LUMParallelStackView::setCpuPowerAvailable);
    connect(mProfilerDataSelection,
            &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, view,
            &LUMParallelStackView::setRegionsFocusedTimeGlyphModeEnabled);
    connect(this, &LUMMainGUI::timeDisplayModeChanged, view,
            &LUMParallelStackView::setTimeDisplayMode);
    connect(mProfilerDataSelection, &ProfilerDataSelection::alignmentPointsChangedForPSVs, view,
            &LUMParallelStackView::setLumDiffData);
}

// Creates the stack, region, function and GPU views in turn. The thread, main thread and OpenMP
// stacks pass a null signal and so share the main tree, while the other views each name a signal
// of their own. installNewPSV() fills the member pointers before it returns, which is why they can
// be used straight afterwards.
void LUMMainGUI::initParallelStackView()
{
    installNewPSV(DataScope::Threads, PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits, &mPSVDock,
                  QStringLiteral("mPSVDockWidget"), tr("Thread Stacks"), &mPthreadView,
                  nullptr);
    mPthreadView->setJumpToOmpRegionEnabled(false);
    mPthreadView->setObjectName(QStringLiteral("LUMMainGUI::mPthreadView"));

    installNewPSV(DataScope::MainThreadOnly, PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits,
                  &mMainThreadOnlyPSVDock, QStringLiteral("mMainThreadOnlyPSVDockWidget"),
                  tr("Main Thread Stacks"), &mMainThreadOnlyView,
                  nullptr);
    mMainThreadOnlyView->setJumpToOmpRegionEnabled(false);
    mMainThreadOnlyView->setObjectName(QStringLiteral("LUMMainGUI::mMainThreadOnlyView"));

    installNewPSV(DataScope::OpenMP, PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits,
                  &mOmpPSVDock, QStringLiteral("mMainThreadStretchedPSVDockWidget"),
                  tr("OpenMP Stacks"), &mOmpView,
                  nullptr);
    // Of the stack views set up here, this is the one that offers the jump to a region.
    mOmpView->setJumpToOmpRegionEnabled(true);
    mOmpView->setObjectName(QStringLiteral("LUMMainGUI::mOmpView"));
    // The target view is created just below. That order is fine because jumpToOmpRegion() looks up
    // mOmpRegionView when the request arrives, not when the connection is made.
    connect(mOmpView, &LUMParallelStackView::requestJumpToOmpRegion, this,
            &LUMMainGUI::jumpToOmpRegion);

    // Same scope and mode as the OpenMP stacks above; the difference lies in the data, which comes
    // from a separate region tree.
    installNewPSV(DataScope::OpenMP, PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits,
                  &mOmpRegionsPSVDock, QStringLiteral("mOmpRegionsPSVDockWidget"),
                  tr("OpenMP Regions"), &mOmpRegionView,
                  SIGNAL(ompRegionPsvDataChanged(PSVModelItem *, PSVModelItem *)));
    mOmpRegionView->setJumpToOmpRegionEnabled(false);
    mOmpRegionView->setObjectName(QStringLiteral("LUMMainGUI::mOmpRegionView"));

    // Lists functions instead of stacks, so its glyphs count self hits without those of children.
    installNewPSV(DataScope::OpenMP, PsvMode::Functions, TimeGlyphMode::SelfHits,
                  &mFunctionsDock, QStringLiteral("mFunctionsDockWidget"), tr("Functions"),
                  &mFunctionsView,
                  SIGNAL(functionProfileModelChanged(PSVModelItem *, PSVModelItem *)));
    mFunctionsView->setObjectName(QStringLiteral("LUMMainGUI::mFunctionsView"));
    // The scope given at construction is only a starting value, as the selection can change it
    // later for this view.
    connect(mProfilerDataSelection, &ProfilerDataSelection::functionProfileDataScopeChanged,
            mFunctionsView, &LUMParallelStackView::setDataScope);
    // Removes the expansion arrows from top-level rows, so the view reads as a flat list.
    mFunctionsView->setRootIsDecorated(false);

    // The GPU views are of other classes, so installNewPSV() cannot build them. The dock is made
    // first because it is the view's parent, and installGpuView() does the rest.
    mGpuPSVDock = createProfilerDock(QStringLiteral("mGpuPSVDockWidget"), tr("GPU Kernels"));
    mGpuView = new LUMGpuParallelStackView(mGpuPSVDock, mProfilerDataSelection, getFileIndex(),
                                           mNomenclature);
    installGpuView(mGpuPSVDock, mGpuView, tr("GPU Kernels"),
                   QStringLiteral("LUMMainGUI::mGpuView"),
                   SIGNAL(gpuPsvDataChanged(PSVModelItem *, PSVModelItem *)));

    mGpuMemPSVDock = createProfilerDock(QStringLiteral("mGpuMemPSVDockWidget"),
                                        tr("GPU Memory Transfers"));
    mGpuMemView = new LUMGpuMemoryTransferParallelStackView(
            mGpuMemPSVDock, mProfilerDataSelection, getFileIndex(), mNomenclature);
    installGpuView(mGpuMemPSVDock, mGpuMemView, tr("GPU Memory Transfers"),
                   QStringLiteral("LUMMainGUI::mGpuMemView"),
                   SIGNAL(gpuMemPsvDataChanged(PSVModelItem *, PSVModelItem *)));
}

// Counterpart of installNewPSV() for a dock and view the caller has already created. It accepts
// both GPU views through their common base class and leaves out the MPI, OpenMP, CPU power and
// region glyph connections.
void LUMMainGUI::installGpuView(FeatureDockWidget *dock, LUMGpuCallTreeView *view,
                                const QString &title, const QString &objectName,
                                const char *dataSignal)
{
    // The view's construction names its parent after its kind; the dock
    // keeps its own title, which the view then takes for its tab.
    dock->setWidget(view);
    dock->setWindowTitle(title);
    view->setObjectName(objectName);
    tabifyAndHide(dock);

    connect(view, &LUMGpuCallTreeView::selectedPositionChanged, this,
            [this](const QString &function, const QString &file, int line, int reason) {
                emit selectedPositionChanged(function, file, line,
                                             LUM::PositionChangeReason(reason));
            });
    // As with the stack views, a position reported by this view also comes back to it.
    connect(this, &LUMMainGUI::selectedPositionChanged, view,
            &LUMGpuCallTreeView::setSelectedPosition);
    // Here dataSignal is required, as there is no receiver fallback. The slot takes both trees,
    // whereas the stack views keep only the first.
    connect(mProfilerDataSelection, dataSignal, view,
            SLOT(setPsvData(PSVModelItem *, PSVModelItem *)));
    connect(mProfilerDataSelection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs,
            view, &LUMGpuCallTreeView::setRelativeSampleCursorTimeMs);
    connect(this, &LUMMainGUI::timeDisplayModeChanged, view,
            &LUMGpuCallTreeView::setTimeDisplayMode);
    connect(mProfilerDataSelection, &ProfilerDataSelection::alignmentPointsChangedForPSVs, view,
            &LUMGpuCallTreeView::setLumDiffData);
}

// Builds the library tab and connects it to the selection. The selection is used directly and must
// not be null.
void LUMMainGUI::initLibraryWidget()
{
    mLibraryDock = createProfilerDock(QStringLiteral("LUMMainGUI::mLibraryDockWidget"),
                                      tr("Libraries"));
    mLibraryTabWidget
            = new LibraryTab(&mWindow, mProfilerDataSelection, getFileIndex(), mNomenclature);
    mLibraryTabWidget->setObjectName(QStringLiteral("LUMMainGUI::mLibraryTabWidget"));
    // Sets the scope for the present view mode at once, since the signal connected below reports
    // only later changes.
    mLibraryTabWidget->setDataScope(mProfilerDataSelection->dataScopeForCurrentViewMode());
    // Setting the widget makes the dock its parent in place of mWindow, so the tab is destroyed
    // together with the dock.
    mLibraryDock->setWidget(mLibraryTabWidget);
    tabifyAndHide(mLibraryDock);

    LibraryTab *tab = mLibraryTabWidget;
    connect(mProfilerDataSelection, &ProfilerDataSelection::libraryProfileModelChanged, tab,
            &LibraryTab::setModel);
    connect(mProfilerDataSelection, &ProfilerDataSelection::libraryProfileDataScopeChanged, tab,
            &LibraryTab::setDataScope);
    connect(mProfilerDataSelection,
            &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, tab,
            &LibraryTab::setRegionsFocusedTimeGlyphModeEnabled);
    connect(mProfilerDataSelection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs,
            tab, &LibraryTab::setRelativeSampleCursorTimeMs);
    connect(tab, &LibraryTab::selectedPositionChanged, this,
            [this](const QString &function, const QString &file, int line, int reason) {
                emit selectedPositionChanged(function, file, line,
                                             LUM::PositionChangeReason(reason));
            });
    connect(this, &LUMMainGUI::timeDisplayModeChanged, tab, &LibraryTab::setTimeDisplayMode);
    connect(mProfilerDataSelection, &ProfilerDataSelection::alignmentPointsChangedForPSVs, tab,
            &LibraryTab::setLumDiffData);
}

// Builds the regions view, which receives region data and the cursor time from the selection and
// sends colour resets back to it. It is not connected to selectedPositionChanged, so picking a
// position elsewhere does not reach it.
void LUMMainGUI::initRegionsWindow()
{
    mRegionsDock = createProfilerDock(QStringLiteral("mRegionsWidget"), tr("Regions"));
    mRegionsView = new RegionsView(mNomenclature);
    mRegionsView->setObjectName(QStringLiteral("LUMMainGUI::mRegionsView"));

    RegionsView *view = mRegionsView;
    connect(mProfilerDataSelection, &ProfilerDataSelection::regionsDataChanged, view,
            &RegionsView::setData);
    connect(mProfilerDataSelection, &ProfilerDataSelection::currentRelativeCursorTimeChangedMs,
            view, &RegionsView::setRelativeSampleCursorTimeMs);
    // The one connection here that runs from the view to the selection. The colours are reset in
    // the selection, so the view need not change them itself.
    connect(view, &RegionsView::requestResetRegionColours, mProfilerDataSelection,
            &ProfilerDataSelection::resetRegionColours);
    connect(mProfilerDataSelection, &ProfilerDataSelection::profilerDataSet, view,
            &RegionsView::onProfilerDataSet);
    connect(this, &LUMMainGUI::timeDisplayModeChanged, view, &RegionsView::setTimeDisplayMode);
    connect(mProfilerDataSelection, &ProfilerDataSelection::alignmentPointsChangedForPSVs, view,
            &RegionsView::setLumDiffData);

    // The view was created without a parent; from here on the dock owns it.
    mRegionsDock->setWidget(view);
    tabifyAndHide(mRegionsDock);
}

// Builds the SPE tables widget and the label that names the chosen table. The widget is a dock
// itself, so it bypasses createProfilerDock() and with it the disabled start state and the
// features set there.
void LUMMainGUI::initSPETablesWidget()
{
    // A label that already exists is kept, so pointers obtained from speStatusLabel() stay valid
    // if this runs again.
    if (!mSpeStatus.label) {
        mSpeStatus.label = new QLabel;
        mSpeStatus.label->setObjectName(QStringLiteral("LUMMainGUI::mSpeStatusLabel"));
    }
    mSpeTablesWidget = new SPETablesWidget(&mWindow, getFileIndex());
    tabifyAndHide(mSpeTablesWidget);

    SPETablesWidget *widget = mSpeTablesWidget;
    connect(mProfilerDataSelection,
            qOverload<ProfilerDataSelection *, bool, bool>(
                    &ProfilerDataSelection::selectionChanged),
            widget, &SPETablesWidget::setProfile);
    // The selected table's name goes to the window, not to the widget, because the status label is
    // updated there.
    connect(mProfilerDataSelection,
            qOverload<const QString &>(&ProfilerDataSelection::speTableSelectionChanged), this,
            &LUMMainGUI::setSpeTableDisplay);
    // Signal is joined directly to signal, so no lambda is needed to convert the reason as in the
    // other views.
    connect(widget, &SPETablesWidget::selectedPositionChanged, this,
            &LUMMainGUI::selectedPositionChanged);
    connect(this, &LUMMainGUI::selectedPositionChanged, widget,
            &SPETablesWidget::setSelectedPosition);
}

// Shows the given position in the OpenMP regions view and brings that view forward. The position
// goes to this view alone and is not sent out through selectedPositionChanged here, so the other
// views are not told by this method.
void LUMMainGUI::jumpToOmpRegion(const Position &position)
{
    if (!mOmpRegionView)
        return;
    // Only the file's name is passed, without its directory. The reason marks the change as a
    // jump, so the view can tell it from an ordinary selection.
    mOmpRegionView->setSelectedPosition(position.function, position.file.fileName(),
                                        position.line, LUM::OmpRegionJump);
    // Raising the dock brings its tab in front of the others sharing the area; raising the view
    // alone would not switch tabs.
    if (mOmpRegionsPSVDock)
        mOmpRegionsPSVDock->raise();
    mOmpRegionView->raise();
}

// Updates the status label for the named table. It does nothing when the label has not been
// created or is already gone.
void LUMMainGUI::setSpeTableDisplay(const QString &speTable)
{
    QLabel *label = mSpeStatus.label;
    if (!label)
        return;
    const ProfilerData *profile
            = mProfilerDataSelection ? mProfilerDataSelection->currentProfilerData() : nullptr;
    // Without a current profile an empty table stands in, so the label is rewritten from default
    // values and does not keep the previous profile's table name.
    const PositionMetricTable table
            = profile ? profile->getSpePositionMetricTables().table(speTable)
                      : PositionMetricTable();
    label->setText(table.displayName());
    // All five values are filled in by a single arg() call, so a percent sign followed by a digit
    // in a description is not mistaken for a placeholder. The result is the name in bold, a line
    // break, the brief description with a colon, another break and the full description.
    label->setToolTip(tr("SPE table: %1%2%3:%4%5")
                              .arg(QStringLiteral("<strong>") + table.displayName()
                                           + QStringLiteral("</strong>"),
                                   QStringLiteral("<br/>"), table.briefDescription(),
                                   QStringLiteral("<br/>"), table.fullDescription()));
}
