#pragma once

#include <QObject>

class QShutdown;

// Deletes a finished participant from the event loop, and then itself.
class QShutdownDeleter : public QObject
{
    Q_OBJECT

public:
    explicit QShutdownDeleter(QShutdown *participant);

private slots:
    void deleteIt();

private:
    QShutdown *mParticipant;
};
