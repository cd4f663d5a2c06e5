/*
 * Shows libraries in a left pane and the entry points of the selected one in a right pane. A
 * selection on the left reaches setSelectedLibrary, which looks up the entry points in mModel and
 * gives them to the right pane. setModel swaps the data and carries the selection over; the
 * remaining setters pass their arguments to both panes alike. mEmptyRoot stands in whenever there
 * are no entry points to show.
 */
#include "profiler/views/librarytab.h"

#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/views/lumparallelstackview.h"

#include <QHBoxLayout>
#include <QSplitter>

LibraryTab::LibraryTab(QWidget *parent, ProfilerDataSelection *selection,
                       ProjectFilesIndex *projectFiles, const LUMNomenclature *nomenclature)
    : QWidget(parent), mEmptyRoot(std::make_unique<MultiSamplePSVModelRootItem>())
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    // The panes start with different data scopes; the first setDataScope call gives both the same
    // one.
    mLibraryView = new LUMParallelStackView(splitter, selection, projectFiles, nomenclature,
                                            DataScope::Threads, PsvMode::Libraries,
                                            TimeGlyphMode::SelfAndChildHits);
    mLibraryView->setObjectName(QStringLiteral("LibraryTab::mLibraryView"));
    mLibraryEntryPointsView = new LUMParallelStackView(
        splitter, selection, projectFiles, nomenclature, DataScope::OpenMP,
        PsvMode::LibraryEntryPoints, TimeGlyphMode::SelfAndChildHits);
    mLibraryEntryPointsView->setObjectName(QStringLiteral("LibraryTab::mLibraryEntryPointsView"));
    splitter->addWidget(mLibraryView);
    splitter->addWidget(mLibraryEntryPointsView);

    connect(mLibraryEntryPointsView, &LUMParallelStackView::selectedPositionChanged, this,
            &LibraryTab::selectedPositionChanged);
    connect(mLibraryView, &LUMParallelStackView::selectedLibraryChanged, this,
            &LibraryTab::setSelectedLibrary);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

// Left to the QWidget destructor, the child panes would be destroyed only after the members,
// mEmptyRoot among them.
LibraryTab::~LibraryTab()
{
    // The panes may show the empty root: they go before it does.
    delete mLibraryView;
    delete mLibraryEntryPointsView;
}

void LibraryTab::setSelectedLibrary(const QString &library)
{
    // A selection that came from the left pane is not sent back to it, which could otherwise call
    // this slot again.
    if (mLibraryView->selectedLibrary() != library)
        mLibraryView->setSelectedLibrary(library);
    mSelectedLibrary = library;
    MultiSamplePSVModelRootItem *entryPoints
        = mModel ? mModel->libraryEntryPointModel(library) : nullptr;
    // The right pane gets a root in every case, also before the first model and for a library the
    // model has no entry points for.
    mLibraryEntryPointsView->setPsvData(entryPoints ? entryPoints : mEmptyRoot.get());
}

void LibraryTab::setModel(LibraryTabModel *current, LibraryTabModel * /*baseline*/)
{
    // Without a new model the old one and its selection stay on show.
    if (!current)
        return;
    // Read before the data is replaced, since that may change the pane's selection. The last
    // selection wins, then the pane's own, then the library with the most significant self time.
    // The result is stored, so a library picked by default is kept for the next model as well.
    QString library = mSelectedLibrary;
    if (library.isEmpty())
        library = mLibraryView->selectedLibrary();
    if (library.isEmpty())
        library = current->mostSignificantSelfTimeLibrary(mDataScope);
    // Has to precede setSelectedLibrary, which would otherwise look up the entry points in the old
    // model.
    mModel = current;
    mLibraryView->setPsvData(current->libraryModel());
    setSelectedLibrary(library);
}

void LibraryTab::setDataScope(DataScope::Enum scope)
{
    mLibraryView->setDataScope(scope);
    mLibraryEntryPointsView->setDataScope(scope);
    // Used by setModel when it has to pick a library, so set the scope before the model; a later
    // change does not pick again.
    mDataScope = scope;
}

void LibraryTab::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    mLibraryView->setRegionsFocusedTimeGlyphModeEnabled(enabled);
    mLibraryEntryPointsView->setRegionsFocusedTimeGlyphModeEnabled(enabled);
}

void LibraryTab::setRelativeSampleCursorTimeMs(long long ms)
{
    mLibraryView->setRelativeSampleCursorTimeMs(ms);
    mLibraryEntryPointsView->setRelativeSampleCursorTimeMs(ms);
}

void LibraryTab::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mLibraryView->setTimeDisplayMode(mode);
    mLibraryEntryPointsView->setTimeDisplayMode(mode);
}

void LibraryTab::setLumDiffData(const LumDiffData *data, long long startMs, long long endMs,
                                double glyphScaling, double gapScaling, double perMs)
{
    // Both panes get the same time range and scales, which keeps them comparable.
    mLibraryView->setLumDiffData(data, startMs, endMs, glyphScaling, gapScaling, perMs);
    mLibraryEntryPointsView->setLumDiffData(data, startMs, endMs, glyphScaling, gapScaling,
                                            perMs);
}
