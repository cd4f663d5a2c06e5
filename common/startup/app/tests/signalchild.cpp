// Installs the program's termination and crash handlers, then:
//   signalchild crash <signal number> [<libexec directory>]
//                                       raises that signal; a restart runs
//                                       the suite's program there
//   signalchild crash <signal number> <libexec directory> window
//                                       the same with the main window up
//                                       and a user at it (crash dialog)
//   signalchild later <signal number> [<about text>...]
//                                       installs without the about text, gives
//                                       each text afterwards, then raises
//                                       that signal
//   signalchild wait                    prints "ready" and runs the event loop
#include "common/qshutdown/qshutdown.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/app/signalhandlers.h"
#include "common/startup/app/startup.h"
#include "common/startup/app/startupstate.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Tells the test that the orderly shutdown asked it, and finishes from the
// event loop, as members with work to end do.
class Member : public QShutdown
{
public:
    void shutdown() override
    {
        std::printf("orderly shutdown\n");
        std::fflush(stdout);
        QTimer::singleShot(0, [this] { shutdownFinished(); });
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    auto *application = new QCoreApplication(argc, argv);
    StartupState::instance().messagesToConsole = true;
    if (std::strcmp(argv[1], "crash") == 0 && argc > 3)
        Singleton<ZorvaneGlobals>::instance()->setLocationsAsFlatPath(QString::fromLocal8Bit(argv[3]));
    const bool later = std::strcmp(argv[1], "later") == 0;
    SignalHandlers::CrashSettings settings = SignalHandlers::settingsFromEnvironment(!later);
    if (std::strcmp(argv[1], "crash") == 0 && argc > 4 && std::strcmp(argv[4], "window") == 0) {
        StartupState::instance().hasMainWindow = true;
        if (settings.crashRecovery)
            settings.crashDialogProgram = QByteArray(argv[3]) + '/' + SignalHandlers::crashDialogProgram;
    }
    SignalHandlers::install(QShutdownGroup::globalInstance(), settings);
    if (later && argc > 2) {
        for (int i = 3; i < argc; ++i)
            SignalHandlers::setAboutText(QByteArray(argv[i]));
        ::raise(std::atoi(argv[2]));
        return 3;
    }
    if (std::strcmp(argv[1], "crash") == 0 && argc > 2) {
        ::raise(std::atoi(argv[2]));
        return 3;
    }
    new Member;
    std::printf("ready\n");
    std::fflush(stdout);
    const int code = runEventLoop(false);
    delete application;
    return code;
}
