#pragma once

#include <QByteArray>
#include <QObject>

class NotBusyWatcher;

// The one-shot call behind OfflineSupport::executeNotBusy: a child of the
// receiver (so it dies with it) whose signal is connected to the receiver's
// member. It fires at once when the watcher has no busy rank, else on the
// watcher's next notRunningIdle(); then it disconnects and goes.
class OfflineNotBusyInvoke : public QObject
{
    Q_OBJECT
public:
    OfflineNotBusyInvoke(NotBusyWatcher *watcher, QObject *receiver, const char *member);

    // The receiver's member it calls, as given.
    const QByteArray &member() const { return mMember; }
    // Calls nothing any more, and goes.
    void cancel();

signals:
    void __invoke();

public slots:
    void invoke();

private:
    QByteArray mMember;
};
