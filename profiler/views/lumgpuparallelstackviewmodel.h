#pragma once

#include "common/plist/parallelstackviewmodel.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/views/lumparallelstackviewitemdelegate.h"

#include <QFont>
#include <QPixmap>
#include <QPointer>

class LUMNomenclature;
class LumDiffData;
class ProfilerDataSelection;
class ProjectFilesIndex;

// The item model of the GPU kernels call tree: the program, its kernels and
// the lines in which warps were sampled, with a glyph of their warp stalls,
// the shares of samples selected for issue and blocked, and the source line
// and position of each row.
class LUMGpuParallelStackViewModel : public ParallelStackViewModel
{
    Q_OBJECT

public:
    static const int TIME_COLUMN = 1;
    static const int COMPUTE_COLUMN = 2;
    static const int BLOCKED_COLUMN = 3;
    static const int SOURCE_LINE_COLUMN = 4;
    static const int POSITION_COLUMN = 5;

    LUMGpuParallelStackViewModel(ProfilerDataSelection *selection,
                                 ProjectFilesIndex *projectFilesIndex, QObject *parent = nullptr);
    ~LUMGpuParallelStackViewModel() override;

    int visualIndexOfFunctionColumn() const override { return 3; }
    QString stringAt(const QModelIndex &index) const override;
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;
    int positionColumnIndex() const override { return POSITION_COLUMN; }

    void setRelativeSampleCursorTimeMs(qint64 ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    TimeDisplayMode::Enum timeDisplayMode() const { return mTimeDisplayMode; }
    void setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                        double glyphScaling, double gapScaling, double perMs);
    void setLUMNomenclature(const LUMNomenclature *nomenclature);
    // Null once the selection is gone.
    ProfilerDataSelection *getProfile() const;
    QPixmap cudaKernelIcon() const { return mCudaKernelIcon; }
    // The selection's current sample duration; 0 once it is gone.
    int currentSampleDuration() const;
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
    QPixmap mProgramIcon;
    QPixmap mCudaKernelIcon;
};
