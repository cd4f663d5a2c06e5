#include "common/tasks/backgroundtaskrunnerimpl.h"

#include "common/portal/localportal.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/utils/indexentry.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {
void registerRunnerTypes()
{
    static const bool done = [] {
        qRegisterMetaType<ExceptionBase>("ExceptionBase");
        qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
        qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
        return true;
    }();
    Q_UNUSED(done)
}

QString notInProcessMap()
{
    return QCoreApplication::translate("BackgroundTaskRunnerImpl",
                                       "process not found in mProcessToId");
}

QString notInThreadMap()
{
    return QCoreApplication::translate("BackgroundTaskRunnerImpl",
                                       "BackgroundTask not found in mIdToThread");
}
} // namespace

QStringList splitOutputLines(const QByteArray &output)
{
    QStringList lines;
    int start = 0;
    const int size = output.size();
    while (start < size) {
        int end = output.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = size;
        int textEnd = end;
        if (!lastLine && textEnd > start && output.at(textEnd - 1) == '\r')
            --textEnd;
        lines << QString::fromLocal8Bit(output.constData() + start, textEnd - start);
        start = end + 1;
    }
    return lines;
}

BackgroundTaskRunnerImpl::BackgroundTaskRunnerImpl(QObject *parent)
    : ObjectLooker(parent)
{
    IndexEntry::registerMetaType();
    registerRunnerTypes();
}

BackgroundTaskRunnerImpl::BackgroundTaskRunnerImpl(const BackgroundTaskRunnerImpl &)
    : BackgroundTaskRunnerImpl(nullptr)
{
}

BackgroundTaskRunnerImpl::~BackgroundTaskRunnerImpl()
{
    // A process must not outlive its QProcess running; thread objects wait
    // for their run to end, since the pool still holds them.
    for (auto it = mProcessToId.constBegin(); it != mProcessToId.constEnd(); ++it) {
        QProcess *process = it.key();
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        delete process;
    }
    for (BackgroundTaskThread *thread : qAsConst(mIdToThread)) {
        thread->disconnect(this);
        thread->cancel();
        if (!thread->hasFinished() && !QThreadPool::globalInstance()->tryTake(thread)) {
            // Running: hand it to a deferred delete once its end arrives.
            connect(thread, &BackgroundTaskThread::taskFinished, thread, &QObject::deleteLater);
            continue;
        }
        delete thread;
    }
}

void BackgroundTaskRunnerImpl::registerWithPortal()
{
    static const bool done = [] {
        LocalPortal::registerImplClass<BackgroundTaskRunnerImpl>("BackgroundTaskRunnerImpl");
        return true;
    }();
    Q_UNUSED(done)
}

bool BackgroundTaskRunnerImpl::doProcessTask(int id, const QString &cmd)
{
    if (processForId(id))
        return false;
    if (cmd.simplified().isEmpty() || mShuttingDown)
        return false;
    QStringList words = QProcess::splitCommand(cmd);
    // A command of only "" has no program to start.
    if (words.isEmpty() || words.first().isEmpty())
        return false;
    const QString program = words.takeFirst();

    auto *process = new QProcess;
    mProcessToId.insert(process, id);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &BackgroundTaskRunnerImpl::receiveProcessFinished);
    connect(process, &QProcess::errorOccurred, this,
            &BackgroundTaskRunnerImpl::receiveProcessError);
    process->start(program, words, QIODevice::ReadOnly);
    return true;
}

bool BackgroundTaskRunnerImpl::doThreadTask(int id, const QString &bgTaskName,
                                            const QVariantMap &properties)
{
    if (mIdToThread.contains(id) || bgTaskName.isEmpty() || mShuttingDown)
        return false;
    QVariantMap params = properties;
    auto *thread = new BackgroundTaskThread(id, bgTaskName, params);
    mIdToThread.insert(id, thread);
    connect(thread, &BackgroundTaskThread::taskFinished, this,
            &BackgroundTaskRunnerImpl::receiveThreadFinished);
    connect(thread, &BackgroundTaskThread::taskAborted, this,
            &BackgroundTaskRunnerImpl::receiveThreadAborted);
    connect(thread, &BackgroundTaskThread::taskHitException, this,
            &BackgroundTaskRunnerImpl::receiveThreadException);
    connect(thread, &BackgroundTaskThread::partialResult, this,
            &BackgroundTaskRunnerImpl::partialResult);
    connect(thread, &BackgroundTaskThread::progressUpdate, this,
            &BackgroundTaskRunnerImpl::progressUpdate);
    thread->release();
    QThreadPool::globalInstance()->start(thread, 0);
    return true;
}

void BackgroundTaskRunnerImpl::cancelTask(int id)
{
    if (QProcess *process = processForId(id))
        process->kill();
    if (BackgroundTaskThread *thread = mIdToThread.value(id))
        thread->cancel();
}

void BackgroundTaskRunnerImpl::shutdown()
{
    mShuttingDown = true;
    for (auto it = mProcessToId.constBegin(); it != mProcessToId.constEnd(); ++it)
        it.key()->kill();
    for (BackgroundTaskThread *thread : qAsConst(mIdToThread))
        thread->cancel();
}

QProcess *BackgroundTaskRunnerImpl::processForId(int id)
{
    for (auto it = mProcessToId.constBegin(); it != mProcessToId.constEnd(); ++it) {
        if (it.value() == id)
            return it.key();
    }
    return nullptr;
}

void BackgroundTaskRunnerImpl::receiveProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (mShuttingDown)
        return;
    auto *process = qobject_cast<QProcess *>(sender());
    if (!process)
        return;
    auto it = mProcessToId.find(process);
    if (it != mProcessToId.end()) {
        const int id = it.value();
        const QStringList lines = splitOutputLines(process->readAll());
        mProcessToId.erase(it);
        emit processTaskFinished(id, lines, exitCode, exitStatus == QProcess::NormalExit);
    } else if (process->processId() != 0) {
        emit errorReport(
            -1,
            QStringLiteral(
                "void BackgroundTaskRunnerImpl::receiveProcessFinished(int, QProcess::ExitStatus)"),
            notInProcessMap());
    }
    process->deleteLater();
}

void BackgroundTaskRunnerImpl::receiveProcessError(QProcess::ProcessError)
{
    if (mShuttingDown)
        return;
    auto *process = qobject_cast<QProcess *>(sender());
    if (!process)
        return;
    auto it = mProcessToId.find(process);
    const bool known = it != mProcessToId.end();
    const int id = known ? it.value() : -1;
    if (known)
        mProcessToId.erase(it);
    // Its finished() that follows a crash is then seen as already handled.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning)
        process->kill();
    if (known)
        emit processTaskFinished(id, QStringList(), -1, false);
    else
        emit errorReport(
            -1,
            QStringLiteral(
                "void BackgroundTaskRunnerImpl::receiveProcessError(QProcess::ProcessError)"),
            notInProcessMap());
    process->deleteLater();
}

void BackgroundTaskRunnerImpl::receiveThreadFinished(int taskId, bool success,
                                                     const QVariant &output)
{
    if (mShuttingDown)
        return;
    BackgroundTaskThread *thread = mIdToThread.take(taskId);
    if (!thread) {
        emit errorReport(
            -1,
            QStringLiteral(
                "void BackgroundTaskRunnerImpl::receiveThreadFinished(int, bool, QVariant)"),
            notInThreadMap());
        return;
    }
    thread->deleteLater();
    emit threadTaskFinished(taskId, output, success);
}

void BackgroundTaskRunnerImpl::receiveThreadAborted(int taskId, const QString &reason,
                                                    const QString &details)
{
    if (mShuttingDown)
        return;
    if (mIdToThread.contains(taskId))
        emit abortReport(taskId, reason, details);
    else
        emit errorReport(-1,
                         QStringLiteral("void BackgroundTaskRunnerImpl::receiveThreadAborted(int, "
                                        "QString, QString)"),
                         notInThreadMap());
}

void BackgroundTaskRunnerImpl::receiveThreadException(int taskId, const ExceptionBase &e)
{
    if (mShuttingDown)
        return;
    if (mIdToThread.contains(taskId))
        emit exceptionReport(taskId, e);
    else
        emit errorReport(-1,
                         QStringLiteral("void BackgroundTaskRunnerImpl::receiveThreadException("
                                        "int, ExceptionBase)"),
                         notInThreadMap());
}
