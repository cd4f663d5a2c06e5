// The code editor with a large source file: opening it through the portal and
// showing it, then typing in it with warnings on many lines (each keystroke
// runs the edit tracking, the banner and the selected-line bookkeeping).
//
// Usage: codeeditor [lines] [warned lines] [keystrokes]
// Links: strix-editor

#include "bench/generatedsource.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds a source file in a temporary directory, times one load of it up to the events that follow
// the show, then spreads warnings over its lines and times single keystrokes. The class below only
// makes CodeEditor usable alone: it fills in clone and jumpToIdentifier with stubs. The warnings
// go in after the load is timed, so they weigh on the keystrokes alone.
class BenchEditor : public CodeEditor
{
public:
    BenchEditor()
        : CodeEditor(nullptr, true, nullptr, "benchEditor", false, nullptr)
    {
        // The editor lives on main's stack, so a close must not delete it as well.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    CodeEditor *clone(QWidget *) override { return nullptr; }

protected:
    void jumpToIdentifier(const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this has to come first; a
    // platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int warned = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int keystrokes = argc > 3 ? std::atoi(argv[3]) : 200;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    const QString path = dir.filePath(QStringLiteral("big.c"));
    if (!writeGeneratedSource(path, lines))
        return 1;

    BenchEditor editor;
    editor.resize(900, 700);
    QElapsedTimer timer;
    timer.start();
    const bool opened = editor.open(path, QStringLiteral("/src/big.c"));
    editor.show();
    editor.jumpTo(lines / 2, 0);
    QCoreApplication::processEvents();
    const double openMs = timer.nsecsElapsed() / 1e6;

    const int step = qMax(1, lines / qMax(1, warned));
    for (int line = 1, added = 0; line <= lines && added < warned; line += step, ++added)
        editor.addWarning(line, QStringLiteral("possible overflow"));

    std::vector<double> strokes;
    strokes.reserve(keystrokes);
    for (int i = 0; i < keystrokes; ++i) {
        timer.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        // sendEvent delivers at once and leaves ownership here, so stack events will do;
        // processEvents then runs what the key left queued, within the same timing.
        QApplication::sendEvent(editor.getBaseEditor(), &press);
        QApplication::sendEvent(editor.getBaseEditor(), &release);
        QCoreApplication::processEvents();
        strokes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(strokes.begin(), strokes.end());
    // For an even count this is the upper of the two middle values: index 100 of 200.
    const double median = strokes.empty() ? 0 : strokes[strokes.size() / 2];
    const double worst = strokes.empty() ? 0 : strokes.back();

    std::printf("open and show %d lines (%s): %.1f ms (goal: under 1000 ms)\n", lines,
                opened ? "loaded" : "NOT loaded", openMs);
    std::printf("keystroke with warnings on %d lines: median %.2f ms, worst %.2f ms "
                "(goal: under 16 ms)\n",
                warned, median, worst);
    return 0;
}
