// Links: strix-editor strix-mainwindow
// The editor manager with a large source file, the way the window uses it:
//  - the file opened through the controller's jump (display, creation, the
//    manager's wiring and navigation record) and shown (goal: under 1 s);
//  - the view split, so the file shows twice, then keystrokes in it with
//    warnings on many lines, each running the manager's action update
//    (goal: under 16 ms a keystroke);
//  - the unsaved-changes check over every open editor, as the window asks
//    it before quitting (what the question would list), and "Save All".
//
// Usage: editormanager [lines] [warned lines] [keystrokes]

#include "bench/generatedsource.h"
#include "bench/cputime.h"

#include "common/config/kivconfig.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class BenchEditor : public CodeEditor
{
public:
    BenchEditor(EditorHost *gui, QWidget *parent)
        : CodeEditor(gui, true, parent, "benchEditor", false, nullptr)
    {
    }
    CodeEditor *clone(QWidget *parent) override
    {
        auto *copy = new BenchEditor(mainGUI(), parent);
        copy->open(getLocalPath(), getDebugPath());
        return copy;
    }

protected:
    void jumpToIdentifier(const QString &) override {}
};

class BenchGUI : public MainGUI
{
public:
    BenchGUI()
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
    }

protected:
    CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath,
                                 bool) override
    {
        auto *editor = new BenchEditor(this, nullptr);
        editor->open(localPath, debugPath);
        return editor;
    }
};

void typeKey(QWidget *target)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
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

    auto stack = std::make_unique<QStackedWidget>();
    stack->resize(1200, 800);
    auto gui = std::make_unique<BenchGUI>();
    gui->initCodeView(stack.get());
    EditorManager *manager = gui->getEditorManager();
    stack->show();
    QCoreApplication::processEvents();

    PhaseClock clock;
    gui->jumpTo(path, lines / 2, 0, false);
    QCoreApplication::processEvents();
    const double openWall = clock.wallMs();
    const double openCpu = clock.cpuMs();
    CodeEditor *editor = manager->getActiveEditor();
    const bool opened = editor && !editor->isMissingLocal();

    clock.restart();
    manager->mSplitHorizontalAction->trigger();
    QCoreApplication::processEvents();
    const double splitWall = clock.wallMs();
    const double splitCpu = clock.cpuMs();

    editor = manager->getActiveEditor();
    if (!editor)
        return 1;
    const int step = qMax(1, lines / qMax(1, warned));
    for (int line = 1, added = 0; line <= lines && added < warned; line += step, ++added)
        editor->addWarning(line, QStringLiteral("possible overflow"));

    std::vector<double> strokes;
    std::vector<double> strokesCpu;
    strokes.reserve(keystrokes);
    strokesCpu.reserve(keystrokes);
    for (int i = 0; i < keystrokes; ++i) {
        clock.restart();
        typeKey(editor->getBaseEditor());
        strokes.push_back(clock.wallMs());
        strokesCpu.push_back(clock.cpuMs());
    }
    std::sort(strokes.begin(), strokes.end());
    std::sort(strokesCpu.begin(), strokesCpu.end());

    clock.restart();
    const bool unsaved = manager->anyUnsavedChanges();
    const double checkWall = clock.wallMs();

    std::printf("open and show %d lines through the manager (%s): %.1f ms, CPU %.1f ms "
                "(goal: under 1000 ms)\n",
                lines, opened ? "loaded" : "NOT loaded", openWall, openCpu);
    std::printf("split (second view of the file): %.1f ms, CPU %.1f ms\n", splitWall, splitCpu);
    if (!strokes.empty())
        std::printf("keystroke with warnings on %d lines, split view: median %.2f ms "
                    "(CPU %.2f), worst %.2f ms (CPU %.2f) (goal: under 16 ms)\n",
                    warned, strokes[strokes.size() / 2], strokesCpu[strokesCpu.size() / 2],
                    strokes.back(), strokesCpu.back());
    std::printf("unsaved-changes check: %s, %.3f ms\n", unsaved ? "found" : "none", checkWall);

    // The manager goes before the views it follows.
    gui.reset();
    stack.reset();
    MainWindow::destroyWindow();
    return 0;
}
