// The editor widget with a large file: opening it with marks on many lines,
// and repainting one page of text and margin while scrolling.
//
// Usage: texteditormarks [lines] [marked lines] [pages]

#include "common/editor/breakpointtextmark.h"
#include "platform/texteditor/basetexteditorwidget.h"
#include "platform/texteditor/mimedatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <memory>
#include <vector>

// Builds a C source text in memory, times opening it together with creating and adding the marks,
// then shows the editor and times scrolling page by page with forced repaints of text and margin.
// One timer serves both phases and is restarted between them, so showing the widget counts in
// neither figure.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the default must be set
    // before; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int marked = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int pages = argc > 3 ? std::atoi(argv[3]) : 50;

    QString text;
    text.reserve(lines * 40);
    for (int i = 1; i <= lines; ++i)
        text += QStringLiteral("    value[%1] = compute(%1, other);\n").arg(i);

    TextEditor::MimeDatabase mimes;
    TextEditor::BaseTextEditorWidget editor(&mimes);
    editor.resize(900, 700);
    editor.setMarksVisible(true);
    // The vector owns the marks and the editor is handed raw pointers, so they must outlive the
    // painting below.
    std::vector<std::unique_ptr<BreakpointTextMark>> marks;
    marks.reserve(marked);

    QElapsedTimer timer;
    timer.start();
    editor.open({text}, QStringLiteral("big.c"));
    const int step = qMax(1, lines / qMax(1, marked));
    for (int line = 1; line <= lines && int(marks.size()) < marked; line += step) {
        marks.push_back(std::make_unique<BreakpointTextMark>(line));
        marks.back()->addWarning(QStringLiteral("warning"));
        editor.addMark(marks.back().get());
    }
    const double openMs = timer.nsecsElapsed() / 1e6;

    editor.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = editor.verticalScrollBar();
    timer.restart();
    for (int page = 0; page < pages; ++page) {
        bar->setValue(bar->value() + bar->pageStep());
        // repaint() paints at once, whereas update() would leave the work to the event loop,
        // outside the timer.
        editor.viewport()->repaint();
        editor.extraArea()->repaint();
    }
    const double pageMs = timer.nsecsElapsed() / 1e6 / qMax(1, pages);

    std::printf("open %d lines with %d marks: %.1f ms (goal: under 1000 ms)\n", lines,
                int(marks.size()), openMs);
    std::printf("one page scrolled and repainted: %.2f ms (goal: under 16 ms)\n", pageMs);
    marks.clear();
    return 0;
}
