// Links: strix-editor strix-debugger-mainwindow strix-testing
// The debugger's editor over large sources: the names of every line with
// those of its enclosing statements (getVariablesOnLines), and the shading
// of the stack-frame lines of a long file and the painting of one page of it.
//
// Usage: kivcodeeditor [lines for names] [lines for shading] [runs]
// The scanners are taken from the build's libexec beside this program.

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/kivcodeeditor.h"
#include "common/editor/vlinebuffer.h"
#include "common/mainwindow/mainwindow.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/vprocess.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/stacktext.h"
#include "testing/zorvaneglobalsfixture.h"

#include "cputime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextDocument>

#include <cstdio>
#include <memory>

namespace {

// Nested loops, so that every line has enclosing statements with names.
QByteArray nestedSource(int lines)
{
    QByteArray text = "int main(int argc, char **argv)\n{\n    int total = argc;\n";
    int written = 3;
    while (written + 8 < lines) {
        text += "    for (int i = 0; i < total; i++) {\n"
                "        for (int j = i; j < argc; j++) {\n"
                "            if (j > i && total > 0) {\n"
                "                total = total + i * j;\n"
                "            }\n"
                "        }\n"
                "    }\n";
        written += 7;
    }
    text += "    return total;\n}\n";
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BreakpointModel model;
    const int nameLines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int shadeLines = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    ZorvaneGlobalsFixture globals;
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../libexec");
    const QString libexec = globals.installPath() + QStringLiteral("/libexec");
    QDir().mkpath(libexec);
    for (const char *name : {"cxx-blockscan", "cxx-namescan"})
        QFile::link(built + QLatin1Char('/') + QLatin1String(name),
                    libexec + QLatin1Char('/') + QLatin1String(name));
    KIVConfig config(globals.scratchPath() + QStringLiteral("/system"),
                     globals.scratchPath() + QStringLiteral("/user"));
    config.getEditorConfig()->setLintEnabled(false);
    SourceFileChecker checker;
    KIVMainGUI gui(*MainWindow::getWindow(), nullptr);
    auto *group = new VProcessGroup(QStringLiteral("All"), QColor(0, 100, 200));
    VProcess::resize(1);
    group->setCurrentProcessByIndex(0);

    // Names of every line with control flow.
    {
        const QString path = globals.scratchPath() + QStringLiteral("/names.c");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(nestedSource(nameLines));
        file.close();
        QVector<QStringList> variables;
        KIVCodeEditor editor(&gui, &model, path, path, true, QString(),
                             nullptr, false, nullptr, variables, checker, false);
        const int lines = editor.getBaseEditor()->document()->blockCount();
        int names = 0;
        for (int run = 0; run < runs; ++run) {
            PhaseClock clock;
            for (int line = 1; line <= lines; ++line)
                names += editor.getVariablesOnLines(true, line, -1).size();
            std::printf("getVariablesOnLines with control flow, %d lines: %.2f ms wall, %.2f ms "
                        "CPU (%d names)\n",
                        lines, clock.wallMs(), clock.cpuMs(), names);
            names = 0;
        }
    }

    // Shading a long file whose every line has a frame of some depth.
    {
        const QString path = globals.scratchPath() + QStringLiteral("/shade.txt");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < shadeLines; ++i)
            file.write("x = y + z;\n");
        file.close();
        QVector<QStringList> variables;
        KIVCodeEditor editor(&gui, &model, path, path, true, QString(),
                             nullptr, false, nullptr, variables, checker, false);
        const int lines = editor.getBaseEditor()->document()->blockCount();
        // The current thread's stack has a frame on every line, the
        // innermost on line 1.
        QStringList frames;
        frames.reserve(lines);
        for (int line = lines; line >= 1; --line)
            frames << QStringLiteral("f@%1:%2").arg(editor.getDebugPath()).arg(line);
        VProcess::at(0)->updateThreadData(
                StackText::threads({frames.join(QLatin1Char(';'))}).data());
        VLineBuffer *buffer = gui.lineBufferFor(editor.getDebugPath());
        buffer->addProcess(VProcess::at(0));
        for (int run = 0; run < runs; ++run) {
            PhaseClock clock;
            editor.updateLineHighlighting();
            std::printf("shading %d lines: %.2f ms wall, %.2f ms CPU\n", lines, clock.wallMs(),
                        clock.cpuMs());
        }
        // Painting a page of shaded lines, scrolled half-way down.
        CodeEditorBaseWidget *base = editor.getBaseEditor();
        editor.resize(900, 700);
        editor.show();
        QCoreApplication::processEvents();
        base->verticalScrollBar()->setValue(lines / 2);
        QCoreApplication::processEvents();
        for (int run = 0; run < runs; ++run) {
            PhaseClock clock;
            base->viewport()->repaint();
            std::printf("one page of shaded lines painted: %.2f ms wall, %.2f ms CPU\n",
                        clock.wallMs(), clock.cpuMs());
        }
    }

    VProcessGroup::destroy();
    VProcess::destroy();
    MainWindow::destroyWindow();
    return 0;
}
