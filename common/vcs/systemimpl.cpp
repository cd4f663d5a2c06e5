#include "systemimpl.h"

namespace version_control {

namespace {

// Queued connections copy these between the worker and the back end.
const bool typesRegistered = [] {
    qRegisterMetaType<version_control::Info>("version_control::Info");
    qRegisterMetaType<StringMap>("StringMap");
    return true;
}();

} // namespace

SystemImpl::SystemImpl(QObject *parent)
    : ObjectLooker(parent)
{
    Q_UNUSED(typesRegistered)
}

void SystemImpl::annotationReadyProxy(const version_control::Info &info)
{
    annotationReady(info);
}

void SystemImpl::commitMessagesReadyProxy(const StringMap &messages, QObject *thread)
{
    Q_UNUSED(thread)
    commitMessagesReady(messages);
}

SystemImplThread *SystemImpl::scheduleGatherInfoForFile(const QString &filePath)
{
    return schedule(filePath, SystemImplThread::GatherInfo, QStringList(), QString());
}

SystemImplThread *SystemImpl::scheduleGatherCommitMessages(const QStringList &revisions,
                                                           const QString &directory)
{
    return schedule(QString(), SystemImplThread::GatherCommitMessages, revisions, directory);
}

SystemImplThread *SystemImpl::schedule(const QString &filePath, int requestKind,
                                       const QStringList &revisions, const QString &directory)
{
    auto *thread = new SystemImplThread(createWorker(), filePath, requestKind, revisions,
                                        directory);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The back end is the receiver of every result, so that results of a
    // request outliving it are dropped.
    connect(thread, &SystemImplThread::annotationReady, this, &SystemImpl::annotationReadyProxy,
            Qt::QueuedConnection);
    connect(thread, &SystemImplThread::commitsReady, this,
            &SystemImpl::commitMessagesReadyProxy, Qt::QueuedConnection);
    connect(
        thread, &SystemImplThread::gatherInfoFailed, this,
        [this](const QString &message) { gatherInfoFailed(message); }, Qt::QueuedConnection);
    connect(
        thread, &SystemImplThread::gatherCommitMessagesFailed, this,
        [this](const QString &message) { gatherCommitMessagesFailed(message); },
        Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
    return thread;
}

SystemImplThread::SystemImplThread(SystemImpl::Worker *worker, const QString &filePath,
                                   int requestKind, const QStringList &revisions,
                                   const QString &directory)
    : m_worker(worker)
    , m_filePath(filePath)
    , m_requestKind(requestKind)
    , m_revisions(revisions)
    , m_directory(directory)
{
}

SystemImplThread::~SystemImplThread()
{
    // Only a thread that never ran still holds its worker.
    delete m_worker;
}

void SystemImplThread::run()
{
    if (m_worker) {
        if (m_requestKind & GatherInfo) {
            const GatherResult result = m_worker->gatherInfoForFileImpl(m_filePath);
            if (!result.second.isEmpty())
                emit gatherInfoFailed(result.second);
            else
                emit annotationReady(result.first);
        } else if (m_requestKind & GatherCommitMessages) {
            const CommitMessagesResult result =
                m_worker->gatherCommitMessagesImpl(m_revisions, m_directory);
            if (!result.second.isEmpty())
                emit gatherCommitMessagesFailed(result.second);
            else
                emit commitsReady(result.first, this);
        }
    }
    delete m_worker;
    m_worker = nullptr;
}

} // namespace version_control
