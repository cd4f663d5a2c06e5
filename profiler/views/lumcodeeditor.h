#pragma once

#include "common/editor/codeeditor.h"
#include "profiler/analysis/gui/compilerremarkdelegate.h"
#include "profiler/analysis/gui/speglyphdelegate.h"
#include "profiler/glyphs/timedisplaymode.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class FileProfileModel;
class LumDiffData;
class LUMNomenclature;
class OptimisationRemarksModel;
class OptimisationRemarkToolTip;
class ProfilerDataSelection;

// The profiler's source view: a code editor whose margin shows, per line,
// the activity glyph of the selected samples (column 0, which also colours
// the line), the SPE glyphs of the selected SPE table (column 3) and the
// compiler's remarks (column 4, clicked for a remark tool tip), with
// banners about the matching optimisation report. It follows the profile
// selection through the slots the main window connects; the words for
// processes come from the main window when it is the profiler's.
// GUI thread only.
class LUMCodeEditor : public CodeEditor
{
    Q_OBJECT

public:
    static inline const QString REPORT_NOT_FOUND_KEY = QStringLiteral("report-not-found-key");
    static inline const QString STALE_REPORT_FILE_KEY = QStringLiteral("stale-report-file-key");
    static inline const QString STALE_TARGET_KEY = QStringLiteral("stale-target-key");

    // The annotation columns of the margin.
    enum AnnotationColumn { TimeGlyphColumn = 0, SpeColumn = 3, RemarksColumn = 4 };
    // The width of the remarks column while remarks are on.
    static constexpr int RemarksColumnWidth = 16;
    // The find flag that makes a search text a regular expression.
    static constexpr int RegularExpressionFindFlag = 8;
    // Context-menu labels longer than this are cut, with "..." after.
    static constexpr int MaximumMenuLabelLength = 80;

    LUMCodeEditor(EditorHost *mainGUI, const QString &debugPath, const QString &localPath,
                  bool isSource, const QString &pairedFile, QWidget *parent,
                  bool savedSinceSessionStart, version_control::Manager *versionControl);
    ~LUMCodeEditor() override;

    CodeEditor *clone(QWidget *parent) override;
    bool open(const QString &localPath, QString debugPath) override;

    // One alternative per identifier, each escaped and in parentheses:
    // "(a\.b)|(c)". An empty set gives "()".
    static QString identifiersPattern(const QSet<QString> &identifiers);
    // The text of a context-menu entry: cut after 80 characters.
    static QString menuLabel(const QString &text);

    const TimeGlyphDelegate &timeGlyphDelegate() const { return mTimeGlyphDelegate; }
    OptimisationRemarksModel *remarksModel() const;
    // The remark column's delegate, which also words the remark tool tips.
    const CompilerRemarkDelegate &remarkDelegate() const { return mRemarkDelegate; }
    QDateTime targetLastModified() const { return mTargetLastModified; }
    bool hasSeenProfile() const { return mProfileSeen; }
    // The remark tool tip last shown; null before the first.
    OptimisationRemarkToolTip *remarkToolTip() const { return mRemarkToolTip.get(); }

signals:
    void optimisationPassesLoaded(const QSet<QString> &passes);
    void buildDirectoriesChanged(const QStringList &directories);

public slots:
    // The third argument is not used: the baseline has no source view.
    void profilerDataChanged(ProfilerDataSelection *selection, bool allCurrentSamplesSelected,
                             bool allBaselineSamplesSelected);
    void speTableSelectionChanged(ProfilerDataSelection *selection);
    void setRelativeSampleCursorTimeMs(qint64 ms);
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void compilerRemarksReady(OptimisationRemarksModel *model);
    void requestUpdateOptimisationPasses(CodeEditor *editor);
    void pushNoReportFileBanner();
    void removeNoReportFileBanner();
    void refreshStaleReportFileBanner();
    void refreshStaleTargetBanner();
    void highlightIdentifiers(const QSet<QString> &identifiers) const;
    void showRemarkToolTip(const QList<QModelIndex> &indexes) const;
    void setLumDiffData(const LumDiffData *data, qint64 startMs, qint64 endMs,
                        double glyphScalingFactor, double gapScalingFactor,
                        double perMillisecond);
    void receiveJumpToIdentifierClicked();
    void receiveFindInFilesClicked();

protected:
    void loadingFontSettings(const TextEditor::FontSettings *settings) override;
    void jumpToIdentifier(const QString &identifier) override;
    void hideEvent(QHideEvent *event) override;

protected slots:
    void configChanged(const QString &key) override;
    void contextMenuRequested(int line, int position, QMenu *menu) override;
    void annotationsClicked(int column, int line, const QList<QModelIndex> &indexes,
                            Qt::KeyboardModifiers modifiers, Qt::MouseButton button) override;

private slots:
    void forceUpdateAnnotations();
    void forceUpdateLayout();
    // The line colours from the time-glyph model, after it changed.
    void updateLineColours();

private:
    static LUMNomenclature *nomenclatureOf(EditorHost *host);
    void pushReportBanner(const QString &key, const QString &title, const QString &text,
                          const QString &helpPage);
    void removeReportBanners();
    // Pushed again, naming the model's report file (the model of this
    // file that just finished, or the one kept).
    void refreshStaleBanner(const QString &key, const OptimisationRemarksModel *model);
    void hideMarginMarks();
    FileProfileModel *fileProfileModel() const;

    QPointer<OptimisationRemarksModel> mRemarksModel;
    TimeGlyphDelegate mTimeGlyphDelegate;
    SPEGlyphDelegate mSpeGlyphDelegate;
    CompilerRemarkDelegate mRemarkDelegate;
    bool mProfileSeen = false;
    bool mLastAllSamples = true;
    QDateTime mTargetLastModified;
    const bool mSavedSinceSessionStart;
    // One at a time: a new tool tip replaces the last.
    mutable std::unique_ptr<OptimisationRemarkToolTip> mRemarkToolTip;
};
