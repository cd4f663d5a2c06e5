#pragma once

#include "profiler/glyphs/timedisplaymode.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class InstructionsPerLineDataModel;
class InstructionsPerLineWidget;
class LineMetrics;
class MultiSampleGpuPSVModelItem;
class MultiSamplePSVModelItem;
class ProfilerDataSelection;
class QLabel;
class StallReasonCounts;

// What the lines selected in the active source view cost: an overview of
// their time (executing instructions or calling functions), the mix of the
// instructions they executed, and the reasons the GPU kernels' warps on
// them stalled, as three bar tables under a note about regions. Every
// input recomputes the tables from the selection's current trees; the
// nodes of the file are found once per tree, so a caret move costs the
// nodes of the file at most. Lines without time say so, and so does the
// panel while no lines are chosen. The dock around it shows it once a range
// with data comes.
class LineInformationPanel : public QWidget
{
    Q_OBJECT

public:
    // The instruction classes of the mix, in their order, and the memory
    // accesses that other instructions make.
    static const QStringList &instructionMetricIds();
    static inline const QString METRIC_INSTR_SCALAR_FP = QStringLiteral("instr_scalar_fp");
    static inline const QString METRIC_INSTR_VECTOR_FP = QStringLiteral("instr_vector_fp");
    static inline const QString METRIC_INSTR_SCALAR_INT = QStringLiteral("instr_scalar_int");
    static inline const QString METRIC_INSTR_VECTOR_INT = QStringLiteral("instr_vector_int");
    static inline const QString METRIC_INSTR_MEM = QStringLiteral("instr_mem");
    static inline const QString METRIC_INSTR_BRANCH = QStringLiteral("instr_branch");
    static inline const QString METRIC_INSTR_OTHER = QStringLiteral("instr_other");
    static inline const QString METRIC_INSTR_IMPLICIT_MEM = QStringLiteral("instr_implicit_mem");

    explicit LineInformationPanel(QWidget *parent = nullptr);
    ~LineInformationPanel() override;

    bool isSingleLineSelected() const { return mFirstLine == mLastLine; }
    // The lines last given, as given.
    QString fileName() const { return mFileName; }
    int firstLine() const { return mFirstLine; }
    int lastLine() const { return mLastLine; }
    // The title of the dock: which lines, and whether only GPU data was
    // found on them.
    QString title() const { return mTitle; }

    QLabel *regionsNote() const { return mRegionsNote; }
    // Shown while no lines are chosen (no source view, or nothing selected
    // in it): the dock says so rather than stand empty.
    QLabel *noLinesNote() const { return mNoLinesNote; }
    InstructionsPerLineDataModel *overviewModel() const { return mOverviewModel; }
    InstructionsPerLineDataModel *instructionsModel() const { return mInstructionsModel; }
    InstructionsPerLineDataModel *cudaStallsModel() const { return mCudaStallsModel; }
    InstructionsPerLineWidget *overviewWidget() const { return mOverviewWidget; }
    InstructionsPerLineWidget *instructionsWidget() const { return mInstructionsWidget; }
    InstructionsPerLineWidget *cudaStallsWidget() const { return mCudaStallsWidget; }

signals:
    void titleChanged(const QString &title);
    // The lines hold CPU or GPU data.
    void linesWithDataShown();

public slots:
    void updateModel();
    void setLines(const QString &fileName, int firstLine, int lastLine);
    void setProfile(ProfilerDataSelection *selection);
    void setRegionsNotIncludedMessageVisible(bool visible);
    void onProfilerDataSet();
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void syncColumnWidths();

private:
    struct CpuNode
    {
        int line;
        // The entry of the nearest enclosing node of the file; -1 for none.
        int fileParent;
        // Below a node whose category counts its children's time as its
        // own: out of the line metrics.
        bool keptOut;
        const MultiSamplePSVModelItem *node;
    };
    struct GpuNode
    {
        int line;
        // The entry of the nearest enclosing node of the file; -1 for none.
        int fileParent;
        const MultiSampleGpuPSVModelItem *node;
    };

    bool updateCpuModels();
    bool updateGpuModels();
    void updateOverviewModel(double total, double executing, double calling);
    bool updateLineMetricsModel(bool hasTime, double executing, const LineMetrics &metrics);
    void obtainLineSummaries(double &total, double &executing, double &calling);
    // The time of a range of lines with each sample counted once.
    void sumRangeHits(const MultiSamplePSVModelItem &root, double &executing, double &calling);
    void collectLineMetrics(LineMetrics &metrics);
    // The stalls of the outermost nodes of the file on the lines, and the
    // processes with kernel samples there.
    void collectStallCounts(const MultiSampleGpuPSVModelItem &root, StallReasonCounts &stalls,
                            quint64 &processes);
    static void mergeWidths(QList<int> &widths, const QList<int> &other);
    void setTitle(const QString &title);
    // The value against the total in the panel's time display mode;
    // empty when it is no share at all.
    QString share(double value, double total) const;
    int lowLine() const { return qMin(mFirstLine, mLastLine); }
    int highLine() const { return qMax(mFirstLine, mLastLine); }

    bool isOfFile(const QString &file);
    const QVector<CpuNode> &cpuNodes(const MultiSamplePSVModelItem &root);
    const QVector<GpuNode> &gpuNodes(const MultiSampleGpuPSVModelItem &root);
    void forgetTrees();

    QLabel *mNoLinesNote = nullptr;
    QLabel *mRegionsNote = nullptr;
    InstructionsPerLineDataModel *mOverviewModel = nullptr;
    InstructionsPerLineWidget *mOverviewWidget = nullptr;
    InstructionsPerLineDataModel *mInstructionsModel = nullptr;
    InstructionsPerLineWidget *mInstructionsWidget = nullptr;
    InstructionsPerLineDataModel *mCudaStallsModel = nullptr;
    InstructionsPerLineWidget *mCudaStallsWidget = nullptr;
    QPointer<ProfilerDataSelection> mSelection;
    // Until the main window sets them: one second per sample, percentages.
    int mMsSampleDuration = 1000;
    TimeDisplayMode::Enum mTimeDisplayMode = TimeDisplayMode::Percentage;
    QString mFileName;
    int mFirstLine = 0;
    int mLastLine = 0;
    bool mRegionsNoteWanted = false;
    QString mTitle;

    // The nodes of the file in the trees last read, each after the nodes
    // that enclose it, and the trees they were read from; forgotten with
    // every new selection or file.
    const MultiSamplePSVModelItem *mCpuRoot = nullptr;
    QVector<CpuNode> mCpuNodes;
    const MultiSampleGpuPSVModelItem *mGpuRoot = nullptr;
    QVector<GpuNode> mGpuNodes;
    QString mInternedFileName;
    QHash<QString, bool> mFileMatches;
};
