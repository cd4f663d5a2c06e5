#include "repeatcommandimpl.h"

#include <QElapsedTimer>

namespace {

constexpr int FirstPeriod = 1000;
constexpr int SecondPeriod = 5000;
constexpr int LastPeriod = 30000;
constexpr qint64 FirstPhase = 30000;
constexpr qint64 SecondPhase = 300000;

qint64 monotonicMsecs()
{
    static QElapsedTimer reference = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return reference.elapsed();
}

} // namespace

RepeatCommandImpl::RepeatCommandImpl(QObject *parent)
    : ObjectLooker(parent)
    , m_clock(monotonicMsecs)
{
}

RepeatCommandImpl::~RepeatCommandImpl()
{
    m_timer.stop();
    if (!m_process)
        return;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(1000)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
    delete m_process;
}

void RepeatCommandImpl::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMsecs);
}

int RepeatCommandImpl::tickInterval() const
{
    return m_timer.interval();
}

qint64 RepeatCommandImpl::age() const
{
    return m_ageStart < 0 ? 0 : m_clock() - m_ageStart;
}

void RepeatCommandImpl::init(const QString &cmd, bool autoStart)
{
    m_command = cmd;
    m_autoStart = autoStart;
    m_ageStart = m_clock();

    if (!m_process) {
        m_process = new QProcess;
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
        connect(m_process, &QProcess::errorOccurred, this, &RepeatCommandImpl::processError);
        connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                &RepeatCommandImpl::transferOutput);
        connect(&m_timer, &QTimer::timeout, this, &RepeatCommandImpl::timeout);
    }

    m_timer.start(FirstPeriod);
    timeout();
}

void RepeatCommandImpl::timeout()
{
    if (m_timer.interval() == FirstPeriod && age() >= FirstPhase) {
        m_ageStart = m_clock();
        m_timer.setInterval(SecondPeriod);
    } else if (m_timer.interval() == SecondPeriod && age() >= SecondPhase) {
        m_timer.setInterval(LastPeriod);
    }
    if (m_autoStart)
        startProcess();
    else
        emit requestProcessStart();
}

void RepeatCommandImpl::startProcess()
{
    if (!m_process || m_process->state() != QProcess::NotRunning)
        return;
    QStringList words = QProcess::splitCommand(m_command);
    if (words.isEmpty())
        return;
    const QString program = words.takeFirst();
    m_process->start(program, words, QIODevice::ReadWrite);
}

void RepeatCommandImpl::transferOutput()
{
    emit output(QString::fromLocal8Bit(m_process->readAll()));
}

void RepeatCommandImpl::processError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    m_timer.stop();
    emit output(tr("error: could not execute \"%0\".").arg(m_command));
    emit failedToStart();
}
