/*
 * Runs one request against a version-control proxy and lets at most one outcome through. run
 * starts the timer and calls the derived class's runImpl, which asks the proxy; the answer comes
 * back as a signal, unless the timer fires before it. Answer, failure and time-out all pass
 * through end, and only the first to get there has an effect.
 */
#include "gatherjobs.h"

#include "common/launch/versioncontrolsystem.h"
#include "common/utils/suiteenv.h"

namespace version_control {

GatherJobBase::GatherJobBase(System *proxy, int timeoutMs)
    : m_proxy(proxy)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(timeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &GatherJobBase::onTimeout);
}

GatherJobBase::~GatherJobBase() = default;

void GatherJobBase::run()
{
    // The timer starts before the request because runImpl may fail at once; end must then find it
    // running to stop it. With NO_TIMEOUT set the job waits without limit.
    if (!suiteEnvFlag("NO_TIMEOUT"))
        m_timer.start();
    runImpl();
}

bool GatherJobBase::end()
{
    m_timer.stop();
    if (m_ended)
        return false;
    m_ended = true;
    // Deletion is deferred because end is called from slots of the timer and the proxy, which die
    // with the job, and because callers still use members and emit signals afterwards.
    deleteLater();
    return true;
}

void GatherJobBase::onTimeout()
{
    if (end())
        emit timeout();
}

void GatherJobBase::onFailure(const QString &reason)
{
    if (end())
        emit failure(reason);
}

GatherInfoJob::GatherInfoJob(ItemModel *model, System *proxy, const QString &filePath)
    : GatherJobBase(proxy, timeoutMs)
    , m_model(model)
    , m_filePath(filePath)
{
    connect(proxy, &System::annotationReady, this, &GatherInfoJob::onAnnotationReady);
    connect(proxy, &System::gatherInfoFailed, this, &GatherJobBase::onFailure);
}

void GatherInfoJob::runImpl()
{
    const Maybe<bool> possible = proxy()->canGatherInfoForFile(m_filePath);
    // No value means that the question got no answer, which is told apart from the answer no.
    if (!possible.isValid()) {
        onFailure(QStringLiteral("Remote Launch connection lost."));
        return;
    }
    if (!possible.value()) {
        onFailure(QStringLiteral("Version control information cannot be obtained for files with "
                                 "uncommitted changes using this version control system."));
        return;
    }
    proxy()->gatherInfoForFile(m_filePath);
}

void GatherInfoJob::onAnnotationReady(const version_control::Info &info)
{
    // end is tested first, so the job finishes even when its model is gone.
    if (!end() || !m_model)
        return;
    m_model->setInfo(info);
    emit success(m_filePath);
}

GatherCommitMessagesJob::GatherCommitMessagesJob(const QStringList &revisions,
                                                 const QString &rootDirectory,
                                                 QWeakPointer<CommitMessageCache> commitMessages,
                                                 System *proxy)
    : GatherJobBase(proxy, timeoutMs)
    , m_revisions(revisions)
    , m_rootDirectory(rootDirectory)
    , m_cache(std::move(commitMessages))
{
    connect(proxy, &System::commitMessagesReady, this,
            &GatherCommitMessagesJob::onCommitMessagesReady);
    connect(proxy, &System::gatherCommitMessagesFailed, this, &GatherJobBase::onFailure);
}

void GatherCommitMessagesJob::runImpl()
{
    proxy()->gatherCommitMessages(m_revisions, m_rootDirectory);
}

void GatherCommitMessagesJob::onCommitMessagesReady(const StringMap &messages)
{
    if (!end())
        return;
    // The strong reference keeps the cache alive through the whole loop.
    const QSharedPointer<CommitMessageCache> cache = m_cache.toStrongRef();
    if (!cache)
        return;
    for (auto it = messages.cbegin(); it != messages.cend(); ++it)
        cache->insert(it.key(), it.value());
}

} // namespace version_control
