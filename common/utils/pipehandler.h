#pragma once

#include "processwatcher.h"

#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

// A handle on one child process whose standard input, output and error are
// pipes, handled by pid rather than through QProcess. Forwards output
// readiness, writes to the child's input, sends it signals and ends it when
// the handle goes. Subclasses launch the child and open the pipe ends.
class PipeHandler : public QObject
{
    Q_OBJECT

public:
    explicit PipeHandler(QObject *parent = nullptr);
    // Ends a child that is still alive: SIGTERM, up to 500 ms for it to go,
    // then SIGKILL. Returns at once when there is no live child.
    ~PipeHandler() override;

    // Sends the signal to the child; pids of 0 and below are ignored (no
    // process-group signals), and so is a pid that now names another
    // process than the one bound (reaped elsewhere and handed out again).
    virtual void sendSignal(int signal);
    // Starts the child with its three pipes.
    virtual bool launch(const QString &program, const QStringList &arguments) = 0;
    // Takes on a child that already runs.
    virtual bool attach(int pid) = 0;
    virtual void preAttach();
    // Records the pid and starts watching it.
    virtual void postAttach(int pid);
    // The cached liveness, or with refresh a fresh look.
    virtual bool isAlive(bool refresh) const;
    // Called by subclasses once a launched child runs; nothing here.
    virtual void postLaunch();

    int getPid() const { return mPid; }
    // Binds the handle to pid (0 unbinds); a pid already gone gives exited().
    void setPid(int pid);
    void close();
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // False, writing nothing, when the input is not open.
    bool write(const QByteArray &data);
    bool flushWriteChannel();

    // Sets or clears FD_CLOEXEC; -1 on failure, else the result of the
    // change or, when nothing needed changing, the flags read.
    static int setCloseOnExec(int fd, bool on);

signals:
    void exited();
    void readyReadStandardOutput();
    void readyReadStandardError();

public slots:
    virtual void closeWriteChannel();
    void sendExited();

protected:
    QPipeWriter &input() { return mInput; }
    QPipeReader &output() { return mOutput; }
    QPipeReader &errorOutput() { return mErrorOutput; }

private:
    // True while the pid still names the process it was bound to.
    bool sameProcess() const;

    ProcessWatcher mWatcher;
    QPipeWriter mInput;
    QPipeReader mOutput;
    QPipeReader mErrorOutput;
    mutable bool mAlive = false;
    int mPid = 0;
    // Of the bound pid, from /proc when it was bound; 0 when none was readable.
    quint64 mStartTime = 0;
};
