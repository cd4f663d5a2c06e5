#include "systemimpl.h"

#include "common/utils/threadhandoff.h"

#include <QThread>

namespace version_control {

namespace {

// Queued connections copy these from the request to the back end.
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
    thread->start();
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
    // Only a request that never ran still holds its worker.
    delete m_worker;
}

void SystemImplThread::start()
{
    QThread *thread = QThread::create([this] {
        run();
        ThreadHandOff::release(this);
    });
    thread->setParent(this);
    // Queued from the ending thread, after every report: QThread::finished
    // orders the end inside Qt, where the sanitizer does not see it.
    connect(thread, &QThread::finished, this, [this] {
        ThreadHandOff::acquire(this);
        deleteLater();
    });
    thread->start(QThread::InheritPriority);
}

template<typename Call> void SystemImplThread::report(Call call)
{
    ThreadHandOff::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void SystemImplThread::run()
{
    // The signals go out on the thread this object lives on, so that their
    // arguments are handed over in a marked call rather than copied by Qt's
    // queued connection where the sanitizer cannot see the order. A call
    // still queued when the object goes is dropped with it.
    if (m_worker) {
        if (m_requestKind & GatherInfo) {
            const GatherResult result = m_worker->gatherInfoForFileImpl(m_filePath);
            if (!result.second.isEmpty())
                report([this, message = result.second] { emit gatherInfoFailed(message); });
            else
                report([this, info = result.first] { emit annotationReady(info); });
        } else if (m_requestKind & GatherCommitMessages) {
            const CommitMessagesResult result =
                m_worker->gatherCommitMessagesImpl(m_revisions, m_directory);
            if (!result.second.isEmpty())
                report([this, message = result.second] {
                    emit gatherCommitMessagesFailed(message);
                });
            else
                report([this, messages = result.first] { emit commitsReady(messages, this); });
        }
    }
    delete m_worker;
    m_worker = nullptr;
}

} // namespace version_control
