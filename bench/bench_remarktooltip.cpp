// The capture of a compiler remark's tool tip over the profiler window, as
// the remark scenes take it (the window grabbed, the tip rendered and
// painted on, the cut saved), beside a plain peer on the same window: one
// grab of it and a plain label with the same text grabbed and saved.
//
// Usage: remarktooltip [repeats]
// Links: strix-screenshots-profiler strix-testing strix-profiler-profile strix-config strix-startup

#include "benchutil.h"
#include "screenshots/profiler/lumscreenshots.h"
#include "screenshots/profiler/tests/profilerwindow.h"

#include "platform/kiv-util/coroutine.h"
#include "profiler/profile/optimisationremarksmodel.h"
#include "profiler/views/lumcodeeditor.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Screenshots::prepareEnvironment();
    QApplication app(argc, argv);
    // The remark kinds' pictures in the tip, as the scenes have them.
    Q_INIT_RESOURCE(kiv);
    Screenshots::setWaitLimit(15000);
    const int repeats = argument(argc, argv, 1, 21);

    ProfilerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1280, 926);
    main->show();
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    LUMScreenshots script(main, window.logic.get());
    Coroutine *run = Screenshots::createRun(&script, QStringLiteral("compilerRemarkTooltip"));
    run->setAutoDelete(true);
    QTimer::singleShot(0, run, &Coroutine::cont);
    if (QCoreApplication::exec() != 0) {
        std::printf("the remark tool-tip scene failed\n");
        return 1;
    }
    auto *editor = qobject_cast<LUMCodeEditor *>(window.logic->getActiveCodeEditor());
    if (!editor || !editor->remarksModel()) {
        std::printf("no source view with remarks\n");
        return 1;
    }
    const QString text = editor->remarkDelegate().multipleIndexTooltipText(
            {editor->remarksModel()->index(125, 0)});

    int failures = 0;
    const double capture = fastestMs(repeats, [&] {
        try {
            script.takeCompilerRemarkTooltipScreenshot(125, QStringLiteral("tip.png"),
                                                       QSize(-1, -1));
        } catch (const Screenshots::SceneFailure &) {
            ++failures;
        }
    });
    const double peer = fastestMs(repeats, [&] {
        QPixmap screen = main->grab();
        QLabel label(text);
        label.setWordWrap(true);
        label.adjustSize();
        QPainter painter(&screen);
        painter.drawPixmap(250, 423, label.grab());
        painter.end();
        screen.copy(229, 402, label.width() + 26, label.height() + 26).save(QStringLiteral("peer.png"));
    });
    std::printf("remark tool-tip capture over a %dx%d window: %.1f ms (goal: under 50 ms, %d "
                "failures); plain peer (window grab, label grab, cut and save): %.1f ms; ratio "
                "%.2f\n",
                main->width(), main->height(), capture, failures, peer,
                peer > 0 ? capture / peer : 0.0);
    return 0;
}
