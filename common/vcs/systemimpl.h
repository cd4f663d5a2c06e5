#pragma once

#include "common/launch/versioncontrolinfo.h"
#include "common/portal/portaltags.h"
#include "common/portal/stringmap.h"
#include "common/streams/boolqstringqpair.h"
#include "common/utils/objectlooker.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// Marks the signals and slots with which a back end fulfils the common
// contract; read through QMetaMethod::tag().
#ifndef Q_MOC_RUN
#define OVERRIDE
#endif

namespace version_control {

// The annotation of a file, or an error text (then the record is default).
using GatherResult = QPair<Info, QString>;
// The commit messages by revision, or an error text (then the map is empty).
using CommitMessagesResult = QPair<StringMap, QString>;

class SystemImplThread;

// A version-control back end behind the portal: runs one program (git, hg or
// svn) where the sources are. Answers every query at once except the two
// slow gathers, which run on a thread of their own per request and answer
// with a signal. The concrete back ends declare the signals themselves,
// because the portal relays only those of the created object's own class.
class SystemImpl : public ObjectLooker
{
    Q_OBJECT

public:
    // Does the slow work of one request on its worker thread.
    class Worker
    {
    public:
        virtual ~Worker() = default;
        virtual GatherResult gatherInfoForFileImpl(const QString &filePath) = 0;
        virtual CommitMessagesResult gatherCommitMessagesImpl(const QStringList &revisions,
                                                              const QString &directory) = 0;
    };

    explicit SystemImpl(QObject *parent = nullptr);

    virtual bool isInstalled() = 0;
    virtual bool isPathTracked(const QString &path) = 0;
    virtual void gatherInfoForFile(const QString &filePath) = 0;
    virtual bool canGatherInfoForFile(const QString &filePath) = 0;
    virtual bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                   const QString &directory) = 0;
    virtual void gatherCommitMessages(const QStringList &revisions, const QString &directory) = 0;
    virtual QStringList getFilesForRevision(const QString &revision, const QString &directory,
                                            bool onlyExistingFiles) = 0;
    virtual QString getRootDirectory(const QString &directory) = 0;
    virtual QString getCurrentRevision(const QString &directory) = 0;
    virtual BoolQStringQPair commit(const QString &directory, const QString &message) = 0;
    virtual BoolQStringQPair updateToLatestVersion(const QString &directory) = 0;
    virtual BoolQStringQPair status(const QString &directory) = 0;
    virtual void annotationReady(const version_control::Info &info) = 0;
    virtual void commitMessagesReady(const StringMap &messages) = 0;
    virtual void gatherInfoFailed(const QString &message) = 0;
    virtual void gatherCommitMessagesFailed(const QString &message) = 0;
    // A new worker for one request; the caller owns it.
    virtual Worker *createWorker() const = 0;

public slots:
    void annotationReadyProxy(const version_control::Info &info);
    void commitMessagesReadyProxy(const StringMap &messages, QObject *thread);

protected:
    // Start one request on a thread of its own and return at once. The
    // thread deletes itself when done; the pointer serves only to watch it.
    SystemImplThread *scheduleGatherInfoForFile(const QString &filePath);
    SystemImplThread *scheduleGatherCommitMessages(const QStringList &revisions,
                                                   const QString &directory);

private:
    SystemImplThread *schedule(const QString &filePath, int requestKind,
                               const QStringList &revisions, const QString &directory);
};

// Runs one request of a back end with the worker it owns on a thread of its
// own, reports the outcome as a signal from the back end's thread and is
// deleted there after the thread ends. Not a QThread itself: Qt reads a
// thread object on its thread after run() has returned, in an order with its
// deletion that the thread sanitizer cannot see; Qt's own thread object is
// read only inside Qt.
class SystemImplThread : public QObject
{
    Q_OBJECT

public:
    enum RequestKind { GatherInfo = 1, GatherCommitMessages = 2 };

    SystemImplThread(SystemImpl::Worker *worker, const QString &filePath, int requestKind,
                     const QStringList &revisions, const QString &directory);
    ~SystemImplThread() override;

    // Once.
    void start();

signals:
    void annotationReady(const version_control::Info &info);
    void commitsReady(const StringMap &messages, QObject *thread);
    void gatherInfoFailed(const QString &message);
    void gatherCommitMessagesFailed(const QString &message);

private:
    // On the thread.
    void run();
    // Runs call on this object's thread.
    template<typename Call> void report(Call call);

    SystemImpl::Worker *m_worker;
    QString m_filePath;
    int m_requestKind;
    QStringList m_revisions;
    QString m_directory;
};

} // namespace version_control
