#pragma once

#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "profiler/samples/optimisationremark.h"

#include <QAbstractListModel>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

class OptimisationRemarksFileCache;
class OptimisationRemarksLoad;
class QXmlStreamReader;
class QXmlStreamWriter;

// The compiler's optimisation remarks of one source file, by line: row r is
// source line r. Either embedded (read from the profile file, finished at
// once) or loaded in the background from the report files that the
// profile's file cache lists. Serves the editor's remark column (display:
// the first shown remark's kind; tooltip: the line's remarks as rich text;
// user role: the three texts by kind; user role + 1: the identifiers).
// GUI thread only.
class OptimisationRemarksModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Which remarks a profile save writes: 0 those embedRemark accepts (a
    // gathered run), 1 those displayRemark accepts (the window's save or a
    // converted log), any other value every remark. The profile's WriteMode
    // values.
    enum { WriteGathered = 0, WriteShown = 1 };

    OptimisationRemarksModel(QObject *parent, const QString &debugPath);
    ~OptimisationRemarksModel() override;

    void clear();
    virtual void collectOptimisationRemarks();
    virtual void cancelCollectOptimisationRemarks();

    QSet<QString> optimisationPasses();
    // Cut before the last paragraph starting at or before 30000 minus the
    // marker's length, with the marker "<p>...</p>" appended.
    static QString truncateOverlengthRemarkTooltip(const QString &text);
    QMap<RemarkKind, QString> sortedRemarkStrings(const QVector<OptimisationRemark> &remarks) const;
    bool embedRemark(const OptimisationRemark &remark) const;
    bool displayRemark(const OptimisationRemark &remark) const;

    // "remark" elements of one "item": kind, file, line, column, message
    // (HTML), passes and identifiers (comma-separated), all always written.
    void writeXml(QXmlStreamWriter &writer, int mode) const;
    // Reads the "remark" children of the item the reader stands in, up to
    // the first other element or end tag; marks the model embedded.
    bool readXml(QXmlStreamReader &reader, QString *error);

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString debugPath() const { return mDebugPath; }
    const OptimisationRemarksMap &remarks() const { return mRemarks; }
    int lineCount() const { return mLineCount; }
    bool isCollected() const { return mCollected; }
    bool isEmbedded() const { return mEmbedded; }
    QStringList reportCandidates() const { return mReportCandidates; }
    QString reportFile() const { return mReportFile; }
    bool isLoading() const { return mProgress != nullptr; }

signals:
    void remarksFinished(OptimisationRemarksModel *model);
    void noReportCandidatesFound();
    void reportCandidateFound();

public slots:
    void receivePartialRemarks(QVariant results);
    void doCollectOptimisationRemarks();
    void receiveRemarksFinished(QVariant results, bool success);
    void compilerRemarksFilesReady(OptimisationRemarksFileCache &cache);

protected:
    // The task class that loads remarks; a test model names a double.
    QString mLoadTaskName = QStringLiteral("LoadCompilerOptimisationTask");

private:
    void emitRemarksFinished();
    // Stops the running load, if any, and forgets it.
    void dropLoad();
    // The line's remarks that displayRemark accepts, Failed first, then
    // Success, then Information.
    QVector<OptimisationRemark> shownRemarks(int line) const;

    QString mDebugPath;
    OptimisationRemarksMap mRemarks;
    QSet<QString> mPasses;
    bool mPassesKnown = false;
    int mLineCount = 0;
    bool mCollected = false;
    bool mEmbedded = false;
    QStringList mReportCandidates;
    QString mReportFile;
    QPointer<BackgroundTaskProgress> mProgress;
    // The receiver of the running load; a child of the model.
    QPointer<OptimisationRemarksLoad> mLoad;
};
