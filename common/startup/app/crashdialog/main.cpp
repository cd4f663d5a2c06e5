// The helper a crashed strix starts before it dies:
//   crashdialog <signal number> <tool name>
// asks whether to start the program afresh. Exit status 0 when the user
// leaves it ended, 1 when a restart was asked for but could not be done,
// 2 for a bad command line; a restart replaces this process.
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/app/crashdialog.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: crashdialog <signal number> <tool name>\n");
        return 2;
    }
    bool ok = false;
    const int signalNumber = QByteArray(argv[1]).toInt(&ok);
    if (!ok || signalNumber <= 0) {
        std::fprintf(stderr, "crashdialog: '%s' is not a signal number\n", argv[1]);
        return 2;
    }
    const QString toolName = QString::fromLocal8Bit(argv[2]);
    QApplication application(argc, argv);
    // This program lives in libexec, beside the program it restarts.
    Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));

    CrashDialog dialog(toolName, signalNumber);
    QObject::connect(&dialog, &CrashDialog::answered, &application,
                     [signalNumber](CrashDialog::Choice choice) {
                         if (choice == CrashDialog::Restart) {
                             prepareRestart();
                             restart(signalNumber);
                             // Still here: the program could not be started.
                             QCoreApplication::exit(1);
                             return;
                         }
                         QCoreApplication::exit(0);
                     });
    dialog.open();
    return QApplication::exec();
}
