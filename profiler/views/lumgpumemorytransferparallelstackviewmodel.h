#pragma once

#include "common/plist/parallelstackviewmodel.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/views/lumparallelstackviewitemdelegate.h"

#include <QFont>
#include <QPointer>

class LUMNomenclature;
class LumDiffData;
class ProfilerDataSelection;
class ProjectFilesIndex;

// The item model of the GPU memory transfers call tree: the call sites of
// transfers between host and GPU memory, with their activity over time, the
// bytes moved, the time spent and the number of calls, and per-call figures
// in the tooltip.
class LUMGpuMemoryTransferParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT

public:
    static const int TIMEGLYPH_COLUMN = 1;
    static const int BYTES_COLUMN = 2;
    static const int TIME_COLUMN = 3;
    static const int TRANSFERS_COLUMN = 4;
    static const int SOURCE_LINE_COLUMN = 5;
    static const int POSITION_COLUMN = 6;

    LUMGpuMemoryTransferParallelStackViewModel(ProfilerDataSelection *selection,
                                               ProjectFilesIndex *projectFilesIndex,
                                               QObject *parent = nullptr);
    ~LUMGpuMemoryTransferParallelStackViewModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int visualIndexOfFunctionColumn() const override { return 4; }
    QString stringAt(const QModelIndex &index) const override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;
    int positionColumnIndex() const override { return POSITION_COLUMN; }

    void setRelativeSampleCursorTimeMs(qint64 ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                        double glyphScaling, double gapScaling, double perMs);
    void setLUMNomenclature(const LUMNomenclature *nomenclature);
    // Null once the selection is gone.
    ProfilerDataSelection *getProfile() const;
    QFont sourceFont() const { return mSourceFont; }
    TimeGlyphDelegate &timeGlyphDelegate() { return mTimeGlyphDelegate; }

public slots:
    void onProfilerDataSet();

protected:
    QString getToolTipText(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getFont(const QModelIndex &index, const PSVModelItem *item) const override;
    QVariant getDecoration(const QModelIndex &index, const PSVModelItem *item) const override;

private slots:
    void configChanged(const QString &group);

private:
    TimeGlyphDelegate mTimeGlyphDelegate;
    LUMParallelStackViewItemDelegate mItemDelegate;
    QPointer<ProfilerDataSelection> mProfilerDataSelection;
    QPointer<ProjectFilesIndex> mProjectFilesIndex;
    QFont mSourceFont;
    const LUMNomenclature *mNomenclature = nullptr;
    int mMsSampleDuration = 0;
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Percentage;
};
