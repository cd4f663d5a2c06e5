// Synchronous "echo" through a connected remote portal whose far end is the
// test daemon program, started as a child process and spoken to over its
// standard input and output (as the daemon is through ssh, without ssh).
// Measures a portal call with a process switch and pipe transfer each way.
//
// Usage: remotedaemonecho [calls] [path of strix-test-remoted]
//        goal: median under 2 ms

#include "bench/echotiming.h"
#include "common/portal/messagepipe.h"
#include "common/remote/remoteconnector.h"
#include "common/remote/remoteportal.h"
#include "common/streams/qprocessxmlstream.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The daemon as a child process, joined by its standard streams.
class ProcessConnector : public RemoteConnector
{
public:
    explicit ProcessConnector(const QString &program)
        : m_stream(QStringLiteral("front"))
    {
        m_process.setProgram(program);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        initPipe();
    }
    ~ProcessConnector() override
    {
        pipe()->resetStream();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QStringList paramsAsList() const override { return {QStringLiteral("bench")}; }
    QString hostInfo(HostFormat) const override { return QStringLiteral("bench"); }
    bool start(bool) override
    {
        if (!m_stream.open(&m_process))
            return false;
        pipe()->init(&m_stream);
        m_process.start();
        return m_process.waitForStarted(30000);
    }
    void finish() override {}

private:
    QProcess m_process;
    QProcessXmlStream m_stream;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const QString program = argc > 2
        ? QString::fromLocal8Bit(argv[2])
        : QCoreApplication::applicationDirPath() + QStringLiteral("/../testing/strix-test-remoted");
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "no test daemon at %s (build strix-test-remoted)\n",
                     qUtf8Printable(program));
        return 1;
    }

    RemotePortal portal(new ProcessConnector(program));
    return timeEchoes(portal, calls, "remote portal echo through the test daemon", 2000);
}
