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

// What the GPU kernels and GPU memory transfers models share: the glyph
// painter and the cell painter, the profile selection and the project files
// index they read, the font of their source column, and the wording, sample
// duration and display mode their texts use. Each model adds its columns,
// tooltips and icons.
class LUMGpuCallTreeModel : public ParallelStackViewModel
{
    Q_OBJECT

public:
    ~LUMGpuCallTreeModel() override;

    // A glyph value measures the glyph's width.
    int getTextWidth(const QVariant &value, const QFontMetrics &metrics) const override;

    void setRelativeSampleCursorTimeMs(qint64 ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    TimeDisplayMode::Enum timeDisplayMode() const { return mTimeDisplayMode; }
    void setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                        double glyphScaling, double gapScaling, double perMs);
    void setLUMNomenclature(const LUMNomenclature *nomenclature);
    // Null once the selection is gone.
    ProfilerDataSelection *getProfile() const;
    // The selection's current sample duration; 0 once it is gone.
    int currentSampleDuration() const;
    QFont sourceFont() const { return mSourceFont; }
    TimeGlyphDelegate &timeGlyphDelegate() { return mTimeGlyphDelegate; }
    const TimeGlyphDelegate &timeGlyphDelegate() const { return mTimeGlyphDelegate; }

public slots:
    void onProfilerDataSet();

protected:
    // The function column's title, value and orders; the cell painter's
    // mode, the glyph painter's object name, whether it writes its text
    // inside the glyphs, and the meta-type of the model's glyph values.
    LUMGpuCallTreeModel(ProfilerDataSelection *selection, ProjectFilesIndex *projectFilesIndex,
                        QObject *parent, const QString &title, ColumnDataFunction name,
                        ColumnCompareFunction nameLessThan,
                        ColumnCompareFunction nameGreaterThan,
                        LUMParallelStackViewItemDelegate::DelegateMode mode,
                        const QString &glyphName, bool glyphText, int glyphType);
    // The rest of the construction, once the columns are added.
    void finishConstruction();

    // The text of a glyph cell for copies.
    template <typename Glyph>
    QString glyphString(const QVariant &value) const
    {
        return mTimeGlyphDelegate.timeUtilisationString(
            value.userType() == qMetaTypeId<Glyph>() ? value.value<Glyph>() : Glyph());
    }

    TimeGlyphDelegate mTimeGlyphDelegate;
    LUMParallelStackViewItemDelegate mItemDelegate;
    QPointer<ProfilerDataSelection> mProfilerDataSelection;
    QPointer<ProjectFilesIndex> mProjectFilesIndex;
    QFont mSourceFont;
    const LUMNomenclature *mNomenclature = nullptr;
    int mMsSampleDuration = 0;
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Percentage;

private slots:
    void configChanged(const QString &group);

private:
    const int mGlyphType;
};
