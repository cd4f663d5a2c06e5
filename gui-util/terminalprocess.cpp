#include "terminalprocess.h"

#include "terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

TerminalProcess::TerminalProcess(Terminal *terminal, QObject *parent)
    : QProcess(parent), term(terminal)
{
    if (term)
        term->setProcess(this);
    connect(this, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &TerminalProcess::processFinished);
}

TerminalProcess::~TerminalProcess()
{
    if (term)
        term->setProcess(nullptr);
}

Terminal *TerminalProcess::terminal() const
{
    return term;
}

void TerminalProcess::start(const QString &program, const QStringList &arguments, OpenMode mode)
{
    QString commandLine = program;
    if (!arguments.isEmpty())
        commandLine += QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (term)
        term->emitProcessStarted(commandLine);
    QProcess::start(program, arguments, mode);
}

void TerminalProcess::startScript(const QString &program, const QStringList &arguments, OpenMode mode)
{
    start(program, arguments, mode);
}

void TerminalProcess::setupChildProcess()
{
    modifyChildProcess();
}

void TerminalProcess::modifyChildProcess()
{
    const int fd = term ? term->openSubordinate() : -1;
    if (::setsid() < 0 || ::ioctl(fd, TIOCSCTTY, 0) < 0) {
        if (fd >= 0)
            ::close(fd);
        ::_exit(-1);
    }
}

void TerminalProcess::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (term)
        term->emitProcessFinished(exitCode, exitStatus);
}
