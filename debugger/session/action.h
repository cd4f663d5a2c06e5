#pragma once

#include "common/utils/compactset.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>

class Command;
class Response;

// One logical request to the back-end debuggers over a set of ranks. Every
// command built for it carries a pointer to it; the session registers it
// under each command's uid, tells it which ranks were asked, feeds it every
// answer and completes and deletes it when all asked ranks have answered or
// were cancelled. Handing an action to a command builder hands it to the
// session; a caller that gives up on a request calls cancel().
//
// Counting: a request on a single rank waits for one answer per command
// sent; a request over several ranks waits for one answer per distinct
// rank. "progress" answers raise the progress without being counted, and an
// answer in parts is counted once, on its last part.
class Action : public QObject
{
    Q_OBJECT
public:
    explicit Action(QObject *parent = nullptr);
    ~Action() override;

    virtual bool completed() const;
    bool wasSentToBackend() const { return m_expected > 0; }
    bool wasCancelled() const { return m_cancelled; }

    // Every later answer is merged into this one; the action holds a
    // reference on it.
    void setTemplateResponse(Response *response);
    Response *mergedResponse() const { return m_template.data(); }

    // Per-answer hook for subclasses; not called for progress reports.
    virtual void execute(Command *command, Response *response);

    // Driven by the session only.
    virtual void addRanks(const CompactSet<int> &ranks);
    virtual void cancelRanks(const CompactSet<int> &ranks);
    virtual void responseReceived(Command *command, Response *response);
    void complete(Command *command);
    void reset();

    const CompactSet<int> &pendingRanks() const { return m_pending; }
    int answered() const { return m_answered; }
    int expected() const { return m_expected; }
    double progress() const { return m_progress; }

signals:
    void newResponse(Command *command, Response *response);
    void mergedResponse(Command *command, Response *response);
    void completeMergedResponse(Command *command, Response *response);
    void actionCompleted();
    void progressChanged(double progress);

public slots:
    void cancel();

private:
    CompactSet<int> m_pending;
    QExplicitlySharedDataPointer<Response> m_template;
    double m_progress = 0.0;
    int m_answered = 0;
    int m_expected = 0;
    bool m_cancelled = false;
};
