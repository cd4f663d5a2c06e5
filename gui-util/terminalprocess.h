#pragma once

#include "kivutilgui_global.h"

#include <QPointer>
#include <QProcess>

class Terminal;

// A process whose controlling terminal is a Terminal's pseudo-terminal,
// while its standard streams stay the process object's channels.
class KIVUTILGUI_EXPORT TerminalProcess : public QProcess
{
    Q_OBJECT

public:
    explicit TerminalProcess(Terminal *terminal, QObject *parent = nullptr);
    ~TerminalProcess() override;

    Terminal *terminal() const;

    // Announce the command line on the terminal, then start.
    void start(const QString &program, const QStringList &arguments, OpenMode mode = ReadWrite);
    void startScript(const QString &program, const QStringList &arguments, OpenMode mode = ReadWrite);

protected:
    void setupChildProcess() override;
    // Runs in the child between fork and exec: async-signal-safe calls only,
    // no allocation and no locks, also in overrides.
    virtual void modifyChildProcess();

private slots:
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    QPointer<Terminal> term; // not owned; may be destroyed first
};
