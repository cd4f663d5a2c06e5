/*
 * Builds the margin of a source editor and keeps it in step with the selected profile and the
 * settings. The constructor installs the column delegates and opens the file; profilerDataChanged
 * later attaches the models those delegates draw from and starts the collection of remarks. The
 * model of column 0 feeds both the glyphs and the line colours, so updateLineColours reads it
 * again when the profile, the glyph mode or the editor settings change. Settings arrive through
 * configChanged, which the constructor also calls directly to reach its first state. Finished
 * remarks come back by signal to compilerRemarksReady.
 */
#include "profiler/views/lumcodeeditor.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "platform/texteditor/schemes/colorscheme.h"
#include "platform/texteditor/texteditorsettings.h"
#include "profiler/analysis/gui/optimisationremarktooltip.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/analysis/spefileprofilemodel.h"
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"
#include "profiler/profile/optimisationremarksmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/lumeditorhost.h"
#include "profiler/views/model/fileprofilemodel.h"

#include <QScrollBar>
#include <QVector>

namespace {

// Null when there is no KIVConfig instance, so callers test the result and fall back: percentage
// display, no automatic folding, remarks off.
LUMConfig *lumConfig()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

TimeDisplayMode::Enum configuredTimeDisplayMode()
{
    const LUMConfig *config = lumConfig();
    return config ? TimeDisplayMode::Enum(config->getTimeDisplayMode())
                  : TimeDisplayMode::Percentage;
}

} // namespace

// Static, so the constructor's initialiser list can call it before the members exist. qobject_cast
// gives null for a null host as well as for one without the interface, and the glyph delegate is
// then built with a null nomenclature.
LUMNomenclature *LUMCodeEditor::nomenclatureOf(EditorHost *host)
{
    const auto *profiler = qobject_cast<LUMEditorHost *>(host);
    return profiler ? profiler->lumNomenclature() : nullptr;
}

// The virtual calls made in here, open and configChanged, resolve to this class's versions even if
// a subclass overrides them. The delegates are members handed over by address, so the base widget
// must not use them once this object's members are destroyed.
LUMCodeEditor::LUMCodeEditor(EditorHost *mainGUI, const QString &debugPath,
                             const QString &localPath, bool isSource, const QString &pairedFile,
                             QWidget *parent, bool savedSinceSessionStart,
                             version_control::Manager *versionControl)
    : CodeEditor(mainGUI, isSource, parent,
                 QStringLiteral("LUMCodeEditor(%1)").arg(localPath).toLatin1().constData(),
                 savedSinceSessionStart, versionControl),
      mTimeGlyphDelegate(nomenclatureOf(mainGUI)),
      mSavedSinceSessionStart(savedSinceSessionStart)
{
    mTimeGlyphDelegate.setObjectName(QStringLiteral("LUMCodeEditor::mTimeGlyphDelegate"));
    mTimeGlyphDelegate.setShowText(true);
    mTimeGlyphDelegate.textOnRight = false;
    mTimeGlyphDelegate.useWindowBackground = true;
    mTimeGlyphDelegate.drawInsignificant = true;
    hideMarginMarks();

    CodeEditorBaseWidget *base = getBaseEditor();
    base->setLineAnnotationsVisible(true);
    base->setRequestMarkEnabled(false);
    base->setLineHighlightingEnabled(true);
    base->setMarksVisible(false);
    base->setLineAnnotationDelegate(TimeGlyphColumn, &mTimeGlyphDelegate,
                                    mTimeGlyphDelegate.suggestedWidth());
    // This width is provisional: the configChanged call for remarks at the end of the constructor
    // sets it to 0 when remarks are off.
    base->setLineAnnotationDelegate(RemarksColumn, &mRemarkDelegate, RemarksColumnWidth);
    // Sampled code is what the profile's figures name: the version-control
    // column annotates every line and the remarks name lines that never ran.
    base->setFoldingAnnotationColumns({TimeGlyphColumn, SpeColumn});

    open(localPath, debugPath);
    setPairedFile(pairedFile);

    if (KIVConfig *config = KIVConfig::getInstance()) {
        // SLOT() names the slot as text, so renaming configChanged or changing its parameters
        // would break this at run time and not at compile time. The destructor must name the same
        // pairs to undo it.
        config->addConfigListener(LUMConfig::PROFILER_USER_BUILD_CONFIG, this,
                                  SLOT(configChanged(QString)));
        config->addConfigListener(LUMConfig::PROFILER_COMPILER_REMARKS, this,
                                  SLOT(configChanged(QString)));
    }
    // Listeners hear only of later changes, so the present settings are applied by hand.
    // mRemarksModel is still null at this point, so the remarks call settles the column width
    // without collecting anything.
    configChanged(LUMConfig::PROFILER_USER_BUILD_CONFIG);
    configChanged(LUMConfig::PROFILER_COMPILER_REMARKS);
    configChanged(EditorConfig::EDITOR);
}

LUMCodeEditor::~LUMCodeEditor()
{
    if (KIVConfig *config = KIVConfig::getInstance()) {
        config->removeConfigListener(LUMConfig::PROFILER_USER_BUILD_CONFIG, this,
                                     SLOT(configChanged(QString)));
        config->removeConfigListener(LUMConfig::PROFILER_COMPILER_REMARKS, this,
                                     SLOT(configChanged(QString)));
    }
}

void LUMCodeEditor::hideMarginMarks()
{
    getBaseEditor()->setMarksVisible(false);
}

// Reads the model back from the widget instead of keeping a second pointer that could fall out of
// step. Null before a profile has supplied a model, or when the selection has none for this file.
FileProfileModel *LUMCodeEditor::fileProfileModel() const
{
    return qobject_cast<FileProfileModel *>(getBaseEditor()->lineAnnotationModel(TimeGlyphColumn));
}

// The marks are hidden again after the base class has run, whether or not the file opened, so they
// stay off whatever opening did to them.
bool LUMCodeEditor::open(const QString &localPath, QString debugPath)
{
    const bool opened = CodeEditor::open(localPath, debugPath);
    hideMarginMarks();
    return opened;
}

// The copy runs the full constructor and so opens the file itself. Only the view is carried over:
// its mProfileSeen starts as false, so its first profile goes through the folding and SPE set-up
// again.
CodeEditor *LUMCodeEditor::clone(QWidget *parent)
{
    auto *copy = new LUMCodeEditor(mainGUI(), getDebugPath(), getLocalPath(), isSource(),
                                   getPairedFile(), parent, mSavedSinceSessionStart,
                                   versionControlManager());
    copyViewTo(copy);
    return copy;
}

// ---- The profile ----

void LUMCodeEditor::profilerDataChanged(ProfilerDataSelection *selection,
                                        bool allCurrentSamplesSelected, bool)
{
    // Returning early leaves mProfileSeen untouched, so the first-profile work below still waits
    // for a selection that has data.
    ProfilerData *profile = selection ? selection->currentProfilerData() : nullptr;
    if (!profile)
        return;
    CodeEditorBaseWidget *base = getBaseEditor();
    // May be null; the widget is given the null as well, and updateLineColours then passes on an
    // empty list of colours.
    FileProfileModel *model = selection->fileProfileModel(getDebugPath());
    // Row n of the model is line n.
    base->setLineAnnotationModel(TimeGlyphColumn, model, -1);
    if (model) {
        // Unique: the same model comes back with every selection of the
        // same range.
        connect(model, &FileProfileModel::regionFocusedTimeGlyphModeToggled, this,
                &LUMCodeEditor::forceUpdateAnnotations, Qt::UniqueConnection);
        connect(model, &FileProfileModel::regionFocusedTimeGlyphModeToggled, this,
                &LUMCodeEditor::updateLineColours, Qt::UniqueConnection);
        // Duration and display mode are set before updateLineColours asks the model for its
        // colours.
        model->setMsSampleDuration(selection->msCurrentSampleDuration());
        model->setTimeDisplayMode(configuredTimeDisplayMode());
    }
    updateLineColours();

    // Signal to signal: the profile passes on the directories that configChanged emits. Without
    // Qt::UniqueConnection each further selection of the same profile would add another connection
    // and repeat the signal.
    connect(this, &LUMCodeEditor::buildDirectoriesChanged, profile,
            &ProfilerData::buildDirectoriesChanged, Qt::UniqueConnection);

    mRemarksModel = selection->optimisationRemarksModel(getDebugPath()).data();
    if (mRemarksModel) {
        connect(mRemarksModel.data(), &OptimisationRemarksModel::remarksFinished, this,
                &LUMCodeEditor::compilerRemarksReady, Qt::UniqueConnection);
        connect(mRemarksModel.data(), &OptimisationRemarksModel::noReportCandidatesFound, this,
                &LUMCodeEditor::pushNoReportFileBanner, Qt::UniqueConnection);
        connect(mRemarksModel.data(), &OptimisationRemarksModel::reportCandidateFound, this,
                &LUMCodeEditor::removeNoReportFileBanner, Qt::UniqueConnection);
        // Started only after the three connections are made, so a result emitted during this very
        // call is not missed.
        mRemarksModel->collectOptimisationRemarks();
    }

    mTargetLastModified = profile->targetLastModified();

    // Folding happens once, so later selections do not close blocks the user has opened, and it
    // needs the column 0 model attached above. The SPE column is refreshed on the first profile
    // and then only when the all-samples flag flips: flags of true, true, false, false refresh it
    // on the first and third calls.
    if (!mProfileSeen) {
        const LUMConfig *config = lumConfig();
        if (config && config->getAutoFoldUnsampledBlocks())
            foldUnannotated();
        speTableSelectionChanged(selection);
        mLastAllSamples = allCurrentSamplesSelected;
    } else if (allCurrentSamplesSelected != mLastAllSamples) {
        speTableSelectionChanged(selection);
        mLastAllSamples = allCurrentSamplesSelected;
    }
    mProfileSeen = true;
    mTimeGlyphDelegate.sampleDurationMs = selection->msCurrentSampleDuration();
}

// SPE glyphs appear only when the profile has SPE tables and the selection covers everything. In
// all other cases the model stays null, and the column loses its delegate, its width and its model
// together, so nothing from an earlier selection remains.
void LUMCodeEditor::speTableSelectionChanged(ProfilerDataSelection *selection)
{
    CodeEditorBaseWidget *base = getBaseEditor();
    const ProfilerData *profile = selection ? selection->currentProfilerData() : nullptr;
    SPEFileProfileModel *model = nullptr;
    if (profile && profile->hasSpeTables() && selection->isSelectingAll())
        model = selection->speFileProfileModel(getDebugPath());
    if (model) {
        // Rows past the end of the file show nowhere, however far the
        // table's lines go.
        QList<QModelIndex> indexes;
        // Row n is line n and row 0 is no line, so a file of 100 lines uses rows 0 to 100, which
        // makes 101. Only these rows are measured for the column's width.
        const int rows = qMin(model->rowCount(), base->document()->blockCount() + 1);
        indexes.reserve(rows);
        for (int row = 0; row < rows; ++row)
            indexes.append(model->index(row, 0));
        base->setLineAnnotationDelegate(SpeColumn, &mSpeGlyphDelegate,
                                        mSpeGlyphDelegate.suggestedWidth(indexes));
    } else {
        base->setLineAnnotationDelegate(SpeColumn, nullptr, 0);
    }
    base->setLineAnnotationModel(SpeColumn, model, -1);
}

void LUMCodeEditor::updateLineColours()
{
    CodeEditorBaseWidget *base = getBaseEditor();
    const QAbstractItemModel *model = base->lineAnnotationModel(TimeGlyphColumn);
    QVector<QColor> colours;
    if (model) {
        // Line 1 first; row 0 stands for no line, and rows past the end of
        // the file colour nothing.
        const int rows = qMin(model->rowCount(), base->document()->blockCount() + 1);
        // With 5 model rows and a file of 3 lines, rows is min(5, 4) = 4 and three colours are
        // taken, from rows 1 to 3. A model without rows would give -1 here, hence the qMax.
        colours.reserve(qMax(0, rows - 1));
        for (int row = 1; row < rows; ++row)
            colours.append(model->index(row, 0).data(FileProfileModel::LineColourRole).value<QColor>());
    }
    base->setLineHighlightsByLine(colours);
}

// ---- Time glyphs ----

void LUMCodeEditor::forceUpdateAnnotations()
{
    // update() only schedules a repaint, so several calls in a row are cheap. Column widths are
    // not worked out again; forceUpdateLayout is for that.
    getBaseEditor()->extraArea()->update();
}

void LUMCodeEditor::forceUpdateLayout()
{
    // The margin takes the widths of its columns afresh.
    CodeEditorBaseWidget *base = getBaseEditor();
    // Sets the flag to the value it already has, so a hidden margin stays hidden; the call is made
    // for its effect on the layout.
    base->setLineAnnotationsVisible(base->lineAnnotationsVisible());
    base->viewport()->update();
}

void LUMCodeEditor::setRelativeSampleCursorTimeMs(qint64 ms)
{
    mTimeGlyphDelegate.setRelativeSampleCursorTimeMs(ms);
    forceUpdateAnnotations();
}

// The mode is held by the delegate, which draws the glyphs, and by the file model, so both are
// told. Without a model the delegate alone takes it.
void LUMCodeEditor::setTimeDisplayMode(TimeDisplayMode::Enum mode)
{
    mTimeGlyphDelegate.timeDisplayMode = mode;
    forceUpdateAnnotations();
    if (FileProfileModel *model = fileProfileModel())
        model->setTimeDisplayMode(mode);
}

void LUMCodeEditor::setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                                   double glyphScalingFactor, double gapScalingFactor,
                                   double perMillisecond)
{
    mTimeGlyphDelegate.setLumDiffData(data);
    mTimeGlyphDelegate.setLumDiffScalingFactors(glyphScalingFactor, gapScalingFactor,
                                                perMillisecond);
    // A negative start or end leaves the visible range as it was, while the data and scaling
    // factors above are applied regardless. Zero is a valid time.
    if (startMs >= 0 && endMs >= 0)
        mTimeGlyphDelegate.setVisibleRange(TimeGlyphDelegate::CodeEditor, startMs, endMs);
    forceUpdateAnnotations();
}

void LUMCodeEditor::loadingFontSettings(const TextEditor::FontSettings *settings)
{
    if (!settings)
        return;
    QFont font = settings->font();
    // The zoom is a percentage: size 11 at 150 gives 16.5, cut to 16. Size 10 at 5 would give 0,
    // which Qt does not accept as a point size, so 1 is the least.
    font.setPointSize(qMax(1, int(settings->fontSize() * settings->fontZoom() / 100)));
    mTimeGlyphDelegate.setFont(font, settings->fontZoom());
    // Asked for after setFont, so that the column follows the width of the new font.
    getBaseEditor()->setLineAnnotationWidth(TimeGlyphColumn, mTimeGlyphDelegate.suggestedWidth());
    // The category info is one shared instance, so the scheme set here reaches beyond this editor.
    CpuTimeGlyphDataCategoryInfo::instance().setColourScheme(settings->colorScheme());
}

// ---- Settings ----

void LUMCodeEditor::configChanged(const QString &key)
{
    LUMConfig *config = lumConfig();
    if (key == LUMConfig::PROFILER_COMPILER_REMARKS) {
        const bool enabled = config && config->compilerRemarksEnabled();
        CodeEditorBaseWidget *base = getBaseEditor();
        // Width 0 hides the column while its delegate and model stay attached, so turning remarks
        // on again takes only the width and a new collection.
        base->setLineAnnotationWidth(RemarksColumn, enabled ? RemarksColumnWidth : 0);
        if (enabled && mRemarksModel)
            mRemarksModel->collectOptimisationRemarks();
        if (!enabled)
            removeReportBanners();
        forceUpdateAnnotations();
        forceUpdateLayout();
        return;
    }
    if (key == LUMConfig::PROFILER_USER_BUILD_CONFIG) {
        // Build directories are announced only while remarks are on. Both profiler keys return
        // before the base class, which sees only the remaining keys.
        if (config && config->compilerRemarksEnabled())
            emit buildDirectoriesChanged(config->buildDirectories());
        return;
    }
    CodeEditor::configChanged(key);
    // The file model takes the scheme's colours from the same change.
    if (key == EditorConfig::EDITOR)
        updateLineColours();
}
