#pragma once

#include "common/portal/clientmessage.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>

class AskPassProcess;

// Answers the prompts that programs on the remote host relay through the
// daemon ("askpass request": "id", "prompt"), by running the passphrase
// prompt program here with the prompt as its only argument (none for an
// empty prompt). Each request gets its own prompt process, so several can
// be open at once and be answered in any order; each is answered exactly
// once with an "askpass response":
//   "password"  what the program printed, up to a NUL byte, newline kept;
//               a null string when it printed nothing
//   "exit code" 0 when it ended normally with status 0, else 1 (cancelled,
//               crashed, could not be started)
//   "id"        the request's id
// The owner (the remote portal) sends each answered() message to the daemon;
// this class keeps no copy of an answer once it has been handed out.
class RemotePasswordPrompt : public QObject
{
    Q_OBJECT

public:
    explicit RemotePasswordPrompt(QObject *parent = nullptr);
    ~RemotePasswordPrompt() override;

    // The prompt program; by default "passprompt" in the suite's libexec
    // directory.
    void setProgram(const QString &program) { m_program = program; }
    QString program() const;

    // Starts a prompt for an "askpass request" and returns at once. A
    // request whose id is still being prompted for is ignored (false), so
    // that a repeated request does not get two answers.
    bool askForPassword(const ClientMessage &request);
    // Requests that have not been answered yet.
    int pendingCount() const { return m_pending.size(); }

    static ClientMessage buildResponse(int id, const QByteArray &output, int exitCode);

signals:
    void answered(const ClientMessage &response);

private:
    void askPassFinished(AskPassProcess *process);

    QString m_program;
    // Open requests by id; the processes are children of this object.
    QHash<int, AskPassProcess *> m_pending;
};
