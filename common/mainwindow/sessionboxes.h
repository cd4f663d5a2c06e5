#pragma once

#include <QObject>
#include <QPointer>

class QMessageBox;
class VSystem2;

// The session's message boxes: the start-up time-out question (Wait or
// Abort, without blocking, answered by itself in an offline run) and the
// back end's version warning. The session only asks, through its signals;
// these are shown over the window it was made with.
class SessionBoxes : public QObject
{
    Q_OBJECT

public:
    SessionBoxes(VSystem2 *session, QObject *parent = nullptr);
    ~SessionBoxes() override;

    // The session's boxes, made once as a child of the session.
    static SessionBoxes *forSession(VSystem2 *session);

    // The open time-out box; null when none is open.
    QMessageBox *timeoutBox() const;

private:
    void askTimeout(const QString &text);
    void closeTimeout();
    void warnVersion(const QString &text);

    QPointer<VSystem2> mSession;
    // Shown without blocking; deleted when answered or closed.
    QPointer<QMessageBox> mTimeoutBox;
};
