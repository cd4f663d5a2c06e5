// Links: strix-profiler-mainwindow strix-mainwindow strix-config strix-startup strix-utils
// The profiler window's controller: the front end's cleaned environment with
// a PATH of 10,000 entries (the install's libexec directory among them,
// most entries distinct directories that do not exist), beside a plain peer
// that drops the libexec directory by comparing the texts only; and the
// controller's init offscreen, beside the shared controller's own init on
// the same window.
// Goals: getCleanProcessEnvironment under 50 ms; init under 300 ms.
//
// Usage: lummaingui [entries] [runs]

#include "bench/benchutil.h"
#include "bench/lummainguibench.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lummaingui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Empty entries are kept, and the libexec directory moves to the end, once, however often it
// occurred: with /L as libexec, "/usr/bin:/L:/bin" becomes "/usr/bin:/bin:/L". Only strings are
// compared, so the file system is never asked.
QString plainPeer(const QString &path, const QString &libexec)
{
    QStringList kept;
    for (const QString &entry : path.split(QLatin1Char(':'), Qt::KeepEmptyParts))
        if (entry != libexec)
            kept.append(entry);
    kept.append(libexec);
    return kept.join(QLatin1Char(':'));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argument(argc, argv, 1, 10000);
    const int runs = argument(argc, argv, 2, 5);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("install/libexec"));
    QDir(dir.path()).mkpath(QStringLiteral("install/lib"));
    Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(
            QDir(dir.path()).filePath(QStringLiteral("install")));
    // Read back after the install path is set, so that the entries put into PATH below have
    // exactly the text the peer compares with.
    const QString libexec = Singleton<ZorvaneGlobals>::instance()->libexecPath();
    KIVConfig config(QDir(dir.path()).filePath(QStringLiteral("system")),
                     QDir(dir.path()).filePath(QStringLiteral("user")));

    QStringList path;
    for (int i = 0; i < entries; ++i) {
        // Every hundredth round adds three entries instead of one, so the repeated directories
        // come up throughout the list. 10,000 rounds make 10,200 entries, which the cut below
        // brings back to 10,000; libexec is then among them 99 times.
        if (i % 100 == 0)
            path << QStringLiteral("/usr/bin") << QStringLiteral("/bin") << libexec;
        else
            path << QStringLiteral("/opt/tool%1/bin").arg(i);
    }
    path = path.mid(0, entries);
    const QString pathText = path.join(QLatin1Char(':'));
    // Both variables are set before the first controller is made, so each run starts from the long
    // lists.
    qputenv("PATH", pathText.toLocal8Bit());
    qputenv("LD_LIBRARY_PATH", pathText.toLocal8Bit());

    // Declared outside the loop, as every controller of every run is given its address.
    InteractiveBenchParser parser;
    // Each run prints its own figures; no fastest or average is taken over them.
    for (int run = 0; run < runs; ++run) {
        double cleanMs = 0;
        double peerMs = 0;
        int kept = 0;
        {
            // The inner scope ends the controller before destroyWindow() is called, since it was
            // built on a reference to that window.
            LUMMainGUI logic(*MainWindow::getWindow(), &parser);
            QElapsedTimer timer;
            timer.start();
            const QProcessEnvironment clean = logic.getCleanProcessEnvironment();
            cleanMs = elapsedMs(timer);
            // Entries are one more than the colons between them.
            kept = clean.value(QStringLiteral("PATH")).count(QLatin1Char(':')) + 1;
            timer.restart();
            const QString peer = plainPeer(pathText, libexec);
            peerMs = elapsedMs(timer);
            Q_UNUSED(peer)
        }
        MainWindow::destroyWindow();

        QElapsedTimer timer;
        timer.start();
        {
            // The time covers getting the window, construction, init and, at the closing brace,
            // destruction. Destroying the window comes after the reading.
            LUMMainGUI logic(*MainWindow::getWindow(), &parser);
            logic.init();
        }
        const double initMs = elapsedMs(timer);
        MainWindow::destroyWindow();
        // Restarted only once the previous window is gone, so that its teardown is not charged to
        // the shared controller.
        timer.restart();
        {
            // The same steps with the same parser as above, so the two times differ by the
            // controller class.
            MainGUI logic(*MainWindow::getWindow(), &parser);
            logic.init();
        }
        const double sharedMs = elapsedMs(timer);
        MainWindow::destroyWindow();

        std::printf("%d PATH entries (%d kept):\n", entries, kept);
        std::printf("  getCleanProcessEnvironment: %.2f ms (goal < 50 ms)\n", cleanMs);
        std::printf("  plain peer by text: %.2f ms; ratio %.1f\n", peerMs,
                    peerMs > 0 ? cleanMs / peerMs : 0.0);
        std::printf("  init with construction and destruction: %.1f ms (goal < 300 ms)\n", initMs);
        std::printf("  shared controller's init alike: %.1f ms; ratio %.2f\n", sharedMs,
                    sharedMs > 0 ? initMs / sharedMs : 0.0);
    }
    // Missing a goal does not change the exit status.
    return 0;
}
