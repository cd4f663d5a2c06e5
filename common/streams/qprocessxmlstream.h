#pragma once

#include "common/streams/qiodevicexmlstream.h"

#include <QPointer>
#include <QProcess>

// Talks to a child process over its standard input and output, and turns the
// end of the process into a close reason. The process is not owned. No close
// message is ever sent to the child: closing ends the process.
class QProcessXmlStream : public QIODeviceXmlStream
{
    Q_OBJECT

public:
    static const QString CloseReasonProcessCrashed;
    static const QString CloseReasonProcessError;
    static const QString CloseReasonProcessExited;
    static const QString CloseReasonProcessReadError;
    static const QString CloseReasonProcessWriteError;

    explicit QProcessXmlStream(const QString &name, QObject *parent = nullptr);
    ~QProcessXmlStream() override;

    bool open(QProcess *process);
    bool isOpen() const override;

public slots:
    void close() override;

protected slots:
    virtual void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    virtual void error(QProcess::ProcessError processError);

private:
    void recordReason(const QString &reason);

    QPointer<QProcess> m_process;
    bool m_pipeBroken = false;
};
