#include "qprocessxmlstream.h"

#include <QElapsedTimer>

namespace {

// How long a close lets the child take the bytes still waiting for it.
constexpr int WriteOutTimeoutMs = 10000;

} // namespace

const QString QProcessXmlStream::CloseReasonProcessCrashed = QStringLiteral("the client process crashed");
const QString QProcessXmlStream::CloseReasonProcessError =
    QStringLiteral("the client process exited with an error");
const QString QProcessXmlStream::CloseReasonProcessExited = QStringLiteral("the client process exited");
const QString QProcessXmlStream::CloseReasonProcessReadError =
    QStringLiteral("the client closed the read pipe");
const QString QProcessXmlStream::CloseReasonProcessWriteError =
    QStringLiteral("the client closed the write pipe");

QProcessXmlStream::QProcessXmlStream(const QString &name, QObject *parent)
    : QIODeviceXmlStream(name, parent)
{
}

QProcessXmlStream::~QProcessXmlStream()
{
    if (m_process) {
        disconnect(m_process.data(), nullptr, this, nullptr);
        if (!m_pipeBroken && m_process->state() == QProcess::Running && isOpen())
            close();
        else
            m_process->kill();
    }
    // Without devices the base class has nothing to close: a child is never
    // sent a close message.
    setDevices(nullptr, nullptr);
}

bool QProcessXmlStream::open(QProcess *process)
{
    if (!process)
        return false;
    if (m_process)
        disconnect(m_process.data(), nullptr, this, nullptr);
    m_process = process;
    setDevices(process, process);
    connect(process, &QProcess::started, this, &QProcessXmlStream::streamConnected);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &QProcessXmlStream::processFinished);
    connect(process, &QProcess::errorOccurred, this, &QProcessXmlStream::error);
    m_pipeBroken = false;
    if (process->state() == QProcess::Running)
        streamConnected();
    return true;
}

bool QProcessXmlStream::isOpen() const
{
    if (m_pipeBroken || !m_process)
        return false;
    return m_process->state() == QProcess::Running && QIODeviceXmlStream::isOpen();
}

void QProcessXmlStream::close()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // QProcess::close() first writes out whatever is still buffered for the
    // child, without a time limit: a child that has stopped reading its
    // input would hold the caller for ever. It gets the time a sync gets;
    // then it is ended (as close() would end it anyway) with the rest unsent.
    QElapsedTimer timer;
    timer.start();
    while (m_process->bytesToWrite() > 0 && m_process->state() == QProcess::Running) {
        const qint64 left = WriteOutTimeoutMs - timer.elapsed();
        if (left <= 0 || !m_process->waitForBytesWritten(int(left)))
            break;
    }
    if (m_process->bytesToWrite() > 0)
        m_process->kill();
    m_process->close();
}

void QProcessXmlStream::recordReason(const QString &reason)
{
    if (closeReason().isNull())
        setCloseReason(reason);
}

void QProcessXmlStream::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit)
        recordReason(CloseReasonProcessCrashed);
    else
        recordReason(exitCode == 0 ? CloseReasonProcessExited : CloseReasonProcessError);
    if (m_process)
        m_process->close();
    streamDisconnected();
}

void QProcessXmlStream::error(QProcess::ProcessError processError)
{
    switch (processError) {
    case QProcess::ReadError:
        recordReason(CloseReasonProcessReadError);
        m_pipeBroken = true;
        break;
    case QProcess::WriteError:
        recordReason(CloseReasonProcessWriteError);
        m_pipeBroken = true;
        break;
    default:
        // The end of the process arrives through processFinished.
        break;
    }
}
