#pragma once

#include "kivutilgui_global.h"

#include <QLocalSocket>
#include <QProcess>

#include <memory>

class TerminalPrivate;

// The manager side of a pseudo-terminal as a byte device: reading gives what
// the child wrote to its terminal, writing reaches the child's terminal
// input. The program may also push bytes of its own, which are read before
// any waiting terminal output.
class KIVUTILGUI_EXPORT Terminal : public QLocalSocket
{
    Q_OBJECT

public:
    explicit Terminal(QObject *parent = nullptr);
    ~Terminal() override;

    bool openManager();
    // Opens the subordinate side; called in the child between fork and exec,
    // so it neither allocates nor locks.
    int openSubordinate();

    void setWindowSize(int columns, int rows);
    int columns() const;
    int rows() const;
    void winch();

    void setProcess(QProcess *process);
    void emitProcessStarted(const QString &commandLine);
    void emitProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);

    bool isSequential() const override;
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

public slots:
    void pushBytes(const QByteArray &bytes);

signals:
    void windowSizeChanged(int columns, int rows);
    void processStarted(const QString &commandLine);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    std::unique_ptr<TerminalPrivate> d;
};
