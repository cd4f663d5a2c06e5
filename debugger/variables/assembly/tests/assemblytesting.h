#pragma once

// What the disassembly page's tests share: a main-window host that does
// nothing, a page made the way the main window makes it, and a listing in
// the back-end debugger's interleaved form.

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editorhost.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/variables/assembly/assemblyviewer.h"

#include <QStringList>
#include <QVector>

#include <memory>

class QuietHost : public EditorHost
{
public:
    ProjectFilesIndex *getFileIndex() const override { return nullptr; }
    EditorManager *getEditorManager() const override { return nullptr; }
    bool isEditingAllowed() const override { return false; }
    void registerEditor(CodeEditor *) override {}
    void displayFile(const QString &, const QString &, bool) override {}
    void jumpTo(const QString &, int, int, bool) override {}
    void jumpTo(const QString &) override {}
    void jumpTo(const QString &, int) override {}
    void addMissingFile(QString) override {}
    void showEditorOptions() override {}
    void updateFakeVimCommandBuffer(QString, int) override {}
    void findInFiles(QString) override {}
    void launchAssistant(QString) override {}
    void updateDocs() override {}
};

struct AssemblyPage
{
    explicit AssemblyPage(bool withHost = true)
    {
        AssemblyViewer::sourcePath.clear();
        viewer = std::make_unique<AssemblyViewer>(
                withHost ? &host : nullptr, &model, CodeEditor::DisassemblyPath,
                CodeEditor::DisassemblyPath, false, QString(), nullptr, false, nullptr,
                variables, checker, false);
    }
    ~AssemblyPage()
    {
        viewer.reset();
        model.clear(false, true, SimpleBreakpoint::ALL);
        AssemblyViewer::sourcePath.clear();
    }

    // The document's line (from 1) as shown.
    QString line(int number) const
    {
        return viewer->getBaseEditor()->document()->findBlockByNumber(number - 1).text();
    }

    QuietHost host;
    SourceFileChecker checker;
    QVector<QStringList> variables;
    BreakpointModel model;
    std::unique_ptr<AssemblyViewer> viewer;
};

// Source line 5, instructions at A and B, source line 6 and the current
// instruction at C, between the listing's header and end lines.
inline QString exampleListing()
{
    return QStringLiteral("Dump of assembler code for function f:\n"
                          "5\t{\n"
                          "   0x0000000000401000 <+0>:\tpush   %rbp\n"
                          "   0x0000000000401001 <+1>:\tmov    %rsp,%rbp\n"
                          "6\t  return 0;\n"
                          "=> 0x0000000000401004 <+4>:\tmov    $0x0,%eax\n"
                          "End of assembler dump.\n");
}
