/*
 * Wraps two parallel stack views and the state that steers them in one widget. Callers push the
 * model, data scope, time display settings and diff data in through the slots, and read the views,
 * the model and the chosen library back through the accessors. A position leaves through the
 * signal, as function, file and line with a reason code.
 */
#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QString>
#include <QWidget>

#include <memory>

class LibraryTabModel;
class LUMNomenclature;
class LumDiffData;
class LUMParallelStackView;
class MultiSamplePSVModelRootItem;
class ProfilerDataSelection;
class ProjectFilesIndex;

// The per-library view: the libraries the selected range spent time in on
// the left and, for the library chosen there, its entry points on the right.
class LibraryTab : public QWidget
{
    Q_OBJECT

public:
    LibraryTab(QWidget *parent, ProfilerDataSelection *selection, ProjectFilesIndex *projectFiles,
               const LUMNomenclature *nomenclature);
    // Defined out of line because mEmptyRoot is a unique_ptr to a type only declared here;
    // deleting it needs the full type.
    ~LibraryTab() override;

    // Null until a model has been set, so callers must check it.
    LibraryTabModel *model() const { return mModel; }
    LUMParallelStackView *libraryView() const { return mLibraryView; }
    LUMParallelStackView *libraryEntryPointsView() const { return mLibraryEntryPointsView; }
    // The tab keeps ownership: callers must not delete the root or hold it longer than the tab.
    MultiSamplePSVModelRootItem *emptyRoot() const { return mEmptyRoot.get(); }
    QString selectedLibrary() const { return mSelectedLibrary; }

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 int reason);

public slots:
    // The models are not owned; the baseline's is not shown.
    void setModel(LibraryTabModel *current, LibraryTabModel *baseline);
    void setDataScope(DataScope::Enum scope);
    void setRegionsFocusedTimeGlyphModeEnabled(bool enabled);
    void setRelativeSampleCursorTimeMs(long long ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void setSelectedLibrary(const QString &library);
    void setLumDiffData(const LumDiffData *data, long long startMs, long long endMs,
                        double glyphScaling, double gapScaling, double perMs);

private:
    LUMParallelStackView *mLibraryView;
    LUMParallelStackView *mLibraryEntryPointsView;
    DataScope::Enum mDataScope = DataScope::Threads;
    LibraryTabModel *mModel = nullptr;
    QString mSelectedLibrary;
    std::unique_ptr<MultiSamplePSVModelRootItem> mEmptyRoot;
};
