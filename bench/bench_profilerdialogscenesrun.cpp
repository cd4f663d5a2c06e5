// The profiler's dialog pictures as a user of the screenshot script waits for
// them: the sixty-seven dialog scenes in one run over the window as the tool
// builds it, with each example load the run makes (from the load page to
// the explored profile on show) and the slowest scenes;
// beside a peer that shows, grabs and saves a plain dialog as many times.
// Then the settle wait of the thread-affinity advisor and of the
// communication matrix dialog, each opened over its example: the passes it
// takes to settle, and a pass over the settled dialog beside one plain grab
// of it. Goals: the run 180 s, a load 2 s, a pass 20 ms, settled within 3
// passes. Run it under xvfb-run with QT_QPA_PLATFORM=xcb for the figures of
// an X server.
//
// Usage: profilerdialogscenesrun [repeats]
// Links: strix-screenshots-profiler strix-testing strix-profiler-profile strix-config strix-startup

#include "benchutil.h"
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/debugger/tests/scenerun.h"
#include "screenshots/profiler/tests/dialogscenes.h"
#include "screenshots/profiler/tests/profilerwindow.h"

#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/analysis/gui/mpicommmatrixdialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Opens a dialog over its example and times the settle wait from there.
class SettleScenes : public LUMScreenshots
{
    Q_OBJECT

public:
    using LUMScreenshots::LUMScreenshots;
    int passes = 0;
    double ms = 0;
    QPointer<QWidget> dialog;

public slots:
    void advisor()
    {
        loadSlowF90();
        controller()->showThreadAffinityAdvisorDialog();
        settle(controller()->threadAffinityAdvisorDialog());
    }
    void matrix()
    {
        loadProfile(examplePath(QStringLiteral("lum/frontend/screenshots/"
                                               "mpicommmatrix_fire_baseline_16p.lum")),
                    QString());
        controller()->showMpiCommMatrixDialog();
        settle(controller()->mpiCommMatrixDialog());
    }

private:
    void settle(QWidget *shown)
    {
        if (!shown)
            throw SceneFailure(QStringLiteral("the dialog did not open"));
        dialog = shown;
        QElapsedTimer timer;
        timer.start();
        passes = settlePicture(shown);
        ms = elapsedMs(timer);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Screenshots::prepareEnvironment();
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(kiv);
    const int repeats = argument(argc, argv, 1, 11);
    Screenshots::setWaitLimit(15000);

    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QStringList &scenes = profilerscenes::dialogScenes();
    int failures = 0;
    {
        ProfilerWindow window;
        MainWindow *main = MainWindow::getWindow();
        LUMScreenshots script(main, window.logic.get());

        // Each load from its page to the explored profile on show.
        std::vector<double> loads;
        QElapsedTimer loadClock;
        bool loading = false;
        QObject::connect(window.logic.get(), &LUMMainGUI::loadProfilePhaseStarted, [&] {
            loadClock.start();
            loading = true;
        });
        QObject::connect(window.logic.get(), &LUMMainGUI::explorePhaseStarted,
                         [&] {
                             if (loading)
                                 loads.push_back(elapsedMs(loadClock));
                             loading = false;
                         });
        QVector<QPair<QString, double>> sceneTimes;
        QElapsedTimer runClock;
        QString lastScene;
        double lastBegan = 0;
        const auto sceneBegins = [&](const QString &scene) {
            const double now = elapsedMs(runClock);
            if (!lastScene.isEmpty())
                sceneTimes.append({lastScene, now - lastBegan});
            lastScene = scene;
            lastBegan = now;
        };
        runClock.start();
        failures += scenerun::runScenes(script, scenes.join(QLatin1Char(',')), nullptr, {},
                                        600000, sceneBegins)
                != 0;
        const double run = elapsedMs(runClock);
        sceneBegins(QString());

        const double runPeer = fastestMs(1, [&] {
            for (int i = 0; i < scenes.size(); ++i) {
                QDialog dialog;
                auto *grid = new QGridLayout(&dialog);
                for (int row = 0; row < 12; ++row) {
                    grid->addWidget(new QLabel(QStringLiteral("Setting %1").arg(row)), row, 0);
                    grid->addWidget(new QLineEdit(QString::number(row * 1000)), row, 1);
                }
                dialog.resize(800, 600);
                dialog.show();
                dialog.grab().save(work.filePath(QStringLiteral("peer.png")));
            }
        });
        std::printf("%lld dialog scenes in one run: %.1f ms (goal: under 180000 ms, %d failed "
                    "runs); as many plain dialogs shown, grabbed and saved: %.1f ms; ratio %.1f\n",
                    qint64(scenes.size()), run, failures, runPeer,
                    runPeer > 0 ? run / runPeer : 0.0);
        const double slowestLoad = loads.empty() ? 0 : *std::max_element(loads.begin(), loads.end());
        double allLoads = 0;
        for (double load : loads)
            allLoads += load;
        std::printf("%zu example loads in the run: %.1f ms in all, median %.1f ms, slowest %.1f ms "
                    "(goal: under 2000 ms each)\n",
                    loads.size(), allLoads, median(loads), slowestLoad);
        std::sort(sceneTimes.begin(), sceneTimes.end(),
                  [](const auto &a, const auto &b) { return a.second > b.second; });
        std::printf("slowest scenes:");
        for (int i = 0; i < std::min(8, int(sceneTimes.size())); ++i)
            std::printf(" %s %.0f ms;", qPrintable(sceneTimes.at(i).first), sceneTimes.at(i).second);
        std::printf("\n");
    }

    // The settle waits, each dialog opened over its example in a window of
    // its own.
    for (const char *scene : {"advisor", "matrix"}) {
        ProfilerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1280, 960);
        main->show();
        SettleScenes script(main, window.logic.get());
        const int status = scenerun::runScenes(script, QLatin1String(scene));
        if (status != 0 || !script.dialog) {
            std::printf("the %s dialog did not open (status %d)\n", scene, status);
            ++failures;
            continue;
        }
        QWidget *dialog = script.dialog;
        const int firstPasses = script.passes;
        const double firstMs = script.ms;
        int passes = 0;
        const double settled
                = fastestMs(repeats, [&] { passes = LUMScreenshots::settlePicture(dialog); });
        const double grab = fastestMs(repeats, [&] { dialog->grab(); });
        // The wait grabs once before its first pass.
        const double pass = std::max(0.0, settled - grab) / std::max(1, passes);
        std::printf("%s settle wait over its %dx%d dialog: settled in %d passes, %.1f ms, once "
                    "opened (goal: at most 3 passes); a pass over the settled dialog %.1f ms "
                    "(goal: under 20 ms); one plain grab: %.1f ms; ratio of a pass to a grab "
                    "%.1f\n",
                    scene, dialog->width(), dialog->height(), firstPasses, firstMs, pass, grab,
                    grab > 0 ? pass / grab : 0.0);
    }
    QDir::setCurrent(previous);
    return failures == 0 ? 0 : 1;
}

#include "bench_profilerdialogscenesrun.moc"
