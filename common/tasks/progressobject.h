#pragma once

#include <QObject>
#include <QString>

// The state of one long job as its watchers see it: the latest
// percentage, status text and please-wait text, and how it ended. The
// working side feeds it through the receive slots; watchers (dialogs,
// progress strips) listen to the signals.
class ProgressObject : public QObject
{
    Q_OBJECT

public:
    ProgressObject(const QString &name, const QString &pleaseWaitText, QObject *parent = nullptr);

    QString name() const { return mName; }
    // -1 until a percentage has arrived.
    int progress() const { return mProgress; }
    QString statusText() const { return mStatusText; }
    QString pleaseWaitText() const { return mPleaseWaitText; }
    QString abortReason() const { return mAbortReason; }
    QString abortDetails() const { return mAbortDetails; }
    bool isCancelled() const { return mCancelled; }
    bool isRunning() const { return mRunning; }
    bool isFinished() const { return mFinished; }
    bool isAborted() const { return mAborted; }

public slots:
    // A null text leaves that text as it was; an empty one clears it. A
    // progress outside 0..100 is ignored.
    void receiveProgressUpdated(int progress, const QString &statusText,
                                const QString &pleaseWaitText);
    void receiveConsoleText(const QString &lines);
    void receiveAborted(const QString &reason, const QString &details);
    void receiveFinished();
    void receiveCancelled();
    void receiveRunning();

signals:
    void progressChanged(int progress);
    void statusTextChanged(const QString &text);
    void pleaseWaitTextChanged(const QString &text);
    void newConsoleText(const QString &lines);
    void finished();
    void cancelled();
    void aborted();
    void running();

private:
    QString mName;
    int mProgress = -1;
    QString mStatusText;
    QString mPleaseWaitText;
    QString mAbortReason;
    QString mAbortDetails;
    bool mCancelled = false;
    bool mRunning = false;
    bool mFinished = false;
    bool mAborted = false;
};
