#pragma once

#include "common/startup/interactivetoolargparser.h"
#include "profiler/responses/mpicommmatrixtype.h"
#include "profiler/session/lumandyardstickcommonargs.h"
#include "profiler/session/mpicommmatrixdataexporttype.h"
#include "report/render/yardsticktype.h"

#include <QPair>
#include <QSet>
#include <QStringList>

// The profiler's parser: the options of both tools with windows, those it
// shares with the summary-report tool, and its own. It turns the raw values
// into typed settings, rejects bad values and contradictory combinations,
// and tells whether the run has a user. A target whose name ends in ".lum"
// or ".pzr" is a file to open, not a program to start. Callers holding only
// the shared parser reach it with qobject_cast.
class LUMArgParser : public InteractiveToolArgParser, public LUMAndYardstickCommonArgs
{
    Q_OBJECT
    Q_INTERFACES(LUMAndYardstickCommonArgs)

public:
    // The formats of a functions export. The numbers are the stack view's
    // export formats (CSV 0, XML 1), which live in a GUI library above this
    // one: keep them equal.
    enum FunctionsExportFormat {
        FunctionsExportCsv = 0,
        FunctionsExportXml = 1,
    };

    static const QString kProfile; // "profile"
    static const QString kLog2lum; // "log2lum"
    static const QString kStartAfter; // "start-after"
    static const QString kStopAfter; // "stop-after"
    static const QString kView; // "view"
    static const QString kExportFunctions; // "export-functions"
    static const QString kCudaKernelAnalysis; // "cuda-kernel-analysis"
    static const QString kCudaTransferAnalysis; // "cuda-transfer-analysis"
    static const QString kCaptureEnvironmentVariables; // "capture-environment-variables"
    static const QString kSpe; // "spe"
    static const QString kExport; // "export"
    static const QString kReport; // "report"
    static const QString kBuildDirectories; // "build-directories"
    static const QString kEmbedCompilerRemarks; // "embed-compiler-remarks"
    static const QString kExcludeCompilerRemarks; // "exclude-compiler-remarks"
    static const QString kMpiMatrix; // "mpi-matrix"
    static const QString kNoMpiMatrix; // "no-mpi-matrix"
    static const QString kExportMpiMatrix; // "export-mpi-matrix"
    static const QString kProfileExtension; // "lum"

    LUMArgParser(const QStringList &args, Platform::Enum platform, QObject *parent = nullptr);

    bool isArgumentSpecificHelp() const override;
    // False when profile, export or export-mpi-matrix was given.
    bool isInteractive() const override;
    void parseOnly() override;
    bool findContradictions() override;

    bool isExport() const;
    QString getLog2lum() const;
    // The file (null when none) and its format.
    QPair<QString, FunctionsExportFormat> getFunctionsExport() const;
    int getDelayStartSamplingSeconds() const;
    int getStopSamplingSeconds() const;
    QSet<YardstickType> getYardstickTypes() const { return mYardstickTypes; }
    bool isEnableGPUPcSampling() const;
    bool isEnableGPUMemcpyAnalysis() const;
    bool isEnableSPE() const;
    bool captureEnvironmentVariables() const;
    QString speFilter() const { return mSpeFilter; }
    QStringList buildDirectories() const { return mBuildDirectories; }
    bool embedCompilerRemarks() const;
    QSet<QString> excludedCompilerRemarks() const { return mExcludedCompilerRemarks; }
    // Null when absent.
    QString getExportFilename() const;
    // A LUMViewMode::Enum value; Unset when none was chosen.
    int getView() const { return mView; }
    MpiCommMatrixType mpiCommMatrixType() const { return mMpiCommMatrixType; }
    bool isEnableMpiCommMatrix() const;
    bool isDisableMpiCommMatrix() const;
    MpiCommMatrixDataExportType mpiCommMatrixDataExportType() const { return mMatrixExportType; }
    QString mpiCommMatrixDataExportFilename() const { return mMatrixExportFile; }

private:
    // "--X specified N times, expected once" when given more than once.
    bool givenMoreThanOnce(const QString &name);
    void parseExportFunctionsFilename();
    void parseExport();
    void parseView();
    void parseSpe();
    void parseReport();
    void parseBuildDirectories();
    void parseExcludedCompilerRemarks();
    void parseMpiCommMatrix();
    void parseMpiCommMatrixExport();

    QString mFunctionsExportFile;
    FunctionsExportFormat mFunctionsExportFormat = FunctionsExportCsv;
    int mView = 0;
    QString mSpeFilter;
    MpiCommMatrixType mMpiCommMatrixType;
    MpiCommMatrixDataExportType mMatrixExportType = MpiCommMatrixDataExportNone;
    QString mMatrixExportFile;
    QSet<YardstickType> mYardstickTypes;
    QStringList mBuildDirectories;
    QSet<QString> mExcludedCompilerRemarks;
};
