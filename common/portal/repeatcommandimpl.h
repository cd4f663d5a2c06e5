#pragma once

#include "common/utils/objectlooker.h"

#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>

// Runs one command line again and again on the portal's host and hands the
// output of every run to its owner: every second for the first 30 seconds,
// every 5 seconds for the next 5 minutes, then every 30 seconds. Runs never
// overlap; a slow command skips ticks. Lives behind the portal under the
// class name "RepeatCommandImpl".
class RepeatCommandImpl : public ObjectLooker
{
    Q_OBJECT

public:
    // Milliseconds on a monotonic clock; tests replace it to age the object
    // without waiting.
    using Clock = std::function<qint64()>;

    explicit RepeatCommandImpl(QObject *parent = nullptr);
    ~RepeatCommandImpl() override;

    void setClock(Clock clock);
    // The current period between ticks, in milliseconds.
    int tickInterval() const;

signals:
    // Auto start off: a tick asks the owner to call startProcess().
    void requestProcessStart();
    // The whole output of one run (standard output and error merged), or the
    // start-failure message.
    void output(const QString &output);
    // The command could not be started; the repetition has stopped.
    void failedToStart();

public slots:
    void init(const QString &cmd, bool autoStart);
    void startProcess();

private slots:
    void timeout();
    void transferOutput();
    void processError(QProcess::ProcessError error);

private:
    qint64 age() const;

    Clock m_clock;
    qint64 m_ageStart = -1;
    QTimer m_timer;
    QProcess *m_process = nullptr;
    QString m_command;
    bool m_autoStart = false;
};
