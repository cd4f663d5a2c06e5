/*
 * Ties a stack view model to a profile selection and passes display settings on to one time-glyph
 * delegate, which the item delegate uses. The constructor only joins the parts; finishConstruction
 * must follow to register for editor settings and new profile data. From then on onProfilerDataSet
 * renews the sample duration and configChanged the font. The selection may be null and is tested
 * before use.
 */
#include "profiler/views/lumgpucalltreemodel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumgpuparallelstackviewcolumns.h"

// The base class receives the address of mItemDelegate before that member is constructed, so its
// constructor may store the pointer but must not use it. The two delegates are joined in the body,
// when both exist.
LUMGpuCallTreeModel::LUMGpuCallTreeModel(ProfilerDataSelection *selection,
                                         ProjectFilesIndex *projectFilesIndex, QObject *parent,
                                         const QString &title, ColumnDataFunction name,
                                         ColumnCompareFunction nameLessThan,
                                         ColumnCompareFunction nameGreaterThan,
                                         LUMParallelStackViewItemDelegate::DelegateMode mode,
                                         const QString &glyphName, bool glyphText,
                                         int glyphType)
    : ParallelStackViewModel(parent, title, name, nameLessThan, nameGreaterThan, &mItemDelegate)
    , mTimeGlyphDelegate(nullptr)
    , mItemDelegate(mode)
    , mProfilerDataSelection(selection)
    , mProjectFilesIndex(projectFilesIndex)
    , mSourceFont(LUMGpuColumns::sourceFont())
    , mGlyphType(glyphType)
{
    mTimeGlyphDelegate.setObjectName(glyphName);
    mTimeGlyphDelegate.setShowText(glyphText);
    mItemDelegate.setTimeGlyphDelegate(&mTimeGlyphDelegate);
}

LUMGpuCallTreeModel::~LUMGpuCallTreeModel() = default;

// Glyph values are recognised by their meta-type id, the glyphType given at construction, and take
// the delegate's width; all others are measured as text by the base class.
int LUMGpuCallTreeModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    if (value.userType() == mGlyphType)
        return mTimeGlyphDelegate.suggestedWidth();
    return ParallelStackViewModel::getTextWidth(value, metrics);
}

// To be called once: the connect below is not unique, so a second call would make
// onProfilerDataSet run twice for each signal.
void LUMGpuCallTreeModel::finishConstruction()
{
    setCalculateMaxTextWidthForColumns(false);
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    configChanged(EditorConfig::EDITOR);
    if (ProfilerDataSelection *selection = mProfilerDataSelection.data())
        connect(selection, &ProfilerDataSelection::profilerDataSet, this,
                &LUMGpuCallTreeModel::onProfilerDataSet);
}

void LUMGpuCallTreeModel::setRelativeSampleCursorTimeMs(qint64 ms)
{
    mTimeGlyphDelegate.setRelativeSampleCursorTimeMs(ms);
}

void LUMGpuCallTreeModel::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mTimeDisplayMode = mode;
    mTimeGlyphDelegate.timeDisplayMode = mode;
}

void LUMGpuCallTreeModel::setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                                         double glyphScaling, double gapScaling, double perMs)
{
    mTimeGlyphDelegate.setLumDiffData(data);
    mTimeGlyphDelegate.setVisibleRange(TimeGlyphDelegate::StackView, startMs, endMs);
    mTimeGlyphDelegate.setLumDiffScalingFactors(glyphScaling, gapScaling, perMs);
}

void LUMGpuCallTreeModel::setLUMNomenclature(const LUMNomenclature *nomenclature)
{
    mNomenclature = nomenclature;
    mTimeGlyphDelegate.setLUMNomenclature(nomenclature);
}

ProfilerDataSelection *LUMGpuCallTreeModel::getProfile() const
{
    return mProfilerDataSelection.data();
}

// 0 without a selection, so the duration can be asked for at any time.
int LUMGpuCallTreeModel::currentSampleDuration() const
{
    return mProfilerDataSelection ? mProfilerDataSelection->msCurrentSampleDuration() : 0;
}

// The duration is kept both here and in the delegate, so the two are set together.
void LUMGpuCallTreeModel::onProfilerDataSet()
{
    mMsSampleDuration = currentSampleDuration();
    mTimeGlyphDelegate.sampleDurationMs = mMsSampleDuration;
}

// The font is read again only for the editor group, but any group that arrives here causes a
// refresh.
void LUMGpuCallTreeModel::configChanged(const QString &group)
{
    if (group == EditorConfig::EDITOR)
        mSourceFont = LUMGpuColumns::sourceFont();
    refresh();
}
