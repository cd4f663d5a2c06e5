#pragma once

#include <QObject>
#include <QString>

// A consumer of what a session reports when nobody may be watching: the
// console and program-output logs of a run without a user, and the reports.
// The offline support keeps them in the order they were registered.
class OfflineLog : public QObject
{
    Q_OBJECT

public:
    explicit OfflineLog(QObject *parent = nullptr);

    // The session is about to end: a log that holds back what it received
    // hands it on now. Logs that hold nothing keep this as it is.
    virtual void sessionToBeKilled();
    // The text the log captured; empty for logs that capture none.
    virtual QString toString() const;
};
