#include "remotepasswordprompt.h"

#include "common/portal/portalcommands.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <cstring>

// One prompt process, remembering the request it answers.
class AskPassProcess : public QProcess
{
public:
    AskPassProcess(int requestId, QObject *parent)
        : QProcess(parent)
        , mRequestId(requestId)
    {
    }

    const int mRequestId;
    // A process that fails after starting reports both an error and its
    // end; only the first report answers.
    bool mAnswered = false;
};

RemotePasswordPrompt::RemotePasswordPrompt(QObject *parent)
    : QObject(parent)
{
}

RemotePasswordPrompt::~RemotePasswordPrompt()
{
    // Prompts still open die with us without answering: no one would send
    // the answer any more.
    for (AskPassProcess *process : qAsConst(m_pending)) {
        process->disconnect(this);
        process->kill();
    }
}

QString RemotePasswordPrompt::program() const
{
    if (!m_program.isEmpty())
        return m_program;
    return Singleton<ZorvaneGlobals>::instance()->libexecPath() + QLatin1String("/passprompt");
}

bool RemotePasswordPrompt::askForPassword(const ClientMessage &request)
{
    const int id = request.value(QLatin1String(RCMD_ATTR_ID)).toInt();
    if (m_pending.contains(id))
        return false;
    const QString prompt = request.value(QStringLiteral("prompt")).toString();

    auto *process = new AskPassProcess(id, this);
    m_pending.insert(id, process);
    connect(process, &QProcess::errorOccurred, this,
            [this, process] { askPassFinished(process); });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process] { askPassFinished(process); });
    process->setProgram(program());
    process->setArguments(prompt.isEmpty() ? QStringList() : QStringList { prompt });
    process->start(QIODevice::ReadWrite);
    return true;
}

void RemotePasswordPrompt::askPassFinished(AskPassProcess *process)
{
    if (process->mAnswered)
        return;
    // A run-time read or write error is not the end of the prompt; its
    // end follows and answers.
    if (process->state() != QProcess::NotRunning)
        return;
    process->mAnswered = true;
    m_pending.remove(process->mRequestId);

    QByteArray output = process->readAllStandardOutput();
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0
        && process->error() == QProcess::UnknownError;
    const ClientMessage response = buildResponse(process->mRequestId, output, ok ? 0 : 1);
    // No copy of the secret stays behind in our buffers.
    output.fill('\0');
    process->deleteLater();
    emit answered(response);
}

ClientMessage RemotePasswordPrompt::buildResponse(int id, const QByteArray &output, int exitCode)
{
    ClientMessage response(QString::fromLatin1(RCMD_ASKPASS_RESPONSE));
    QString password;
    if (!output.isEmpty()) {
        const char *data = output.constData();
        const int length = int(strnlen(data, size_t(output.size())));
        password = QString::fromLocal8Bit(data, length);
    }
    response.insert(QLatin1String(RCMD_ATTR_PASSWORD), password);
    response.insert(QStringLiteral("exit code"), exitCode);
    response.insert(QLatin1String(RCMD_ATTR_ID), id);
    return response;
}
