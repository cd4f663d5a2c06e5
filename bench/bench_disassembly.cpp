// Links: strix-debugger-variables-assembly strix-debugger-variables
// The disassembly page and window over long functions: a listing of 10,000
// instructions interleaved with source lines of a 50,000-line file, parsed
// and shown on the page (the file read through the portal, marks and
// shading included); and 20,000 instructions shown as rows of the window.
// Each is printed beside a plain peer doing the same with bare Qt (the
// document built and set on a QPlainTextEdit; the rows added to a
// QTreeWidget), and the ratio.
//
// Usage: disassembly [instructions] [source lines] [window rows] [runs]

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/editor/editorhost.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/variables/assembly/assemblyviewer.h"
#include "debugger/variables/disassemblywindow.h"

#include "benchutil.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The listing gdb prints for "disassemble /m": a source line, then its
// instructions, four to a line, the source lines spread over the file.
QString listing(int instructions, int sourceLines)
{
    QString text = QStringLiteral("Dump of assembler code for function work:\n");
    // Whole groups of four only: 10 instructions give 2 groups, so 8 are written, and fewer than 4
    // still give one group.
    const int groups = std::max(1, instructions / 4);
    // With the defaults, 2,500 groups over 50,000 lines give a step of 20, so the source lines
    // named are 1, 21, 41 and so on up to 49981.
    const int step = std::max(1, sourceLines / groups);
    quint64 address = 0x401000;
    for (int group = 0; group < groups; ++group) {
        const int line = 1 + group * step;
        // One arg() call fills both places, the line number and the number in the statement.
        text += QStringLiteral("%1\t    x = x + %1;\n").arg(line);
        for (int i = 0; i < 4; ++i) {
            // The address is padded to 16 hex digits and the offset is decimal. The register names
            // survive arg() because only a percent sign followed by a number marks a place.
            text += QStringLiteral("   0x%1 <+%2>:\tmov    -0x14(%rbp),%edx\n")
                            .arg(address, 16, 16, QLatin1Char('0'))
                            .arg(address - 0x401000);
            address += 3;
        }
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("End of assembler dump.\n");
    return text;
}

// The plain peer of the page: the same document, the source file read
// once and split, set on a bare text widget.
void plainPage(const QString &text, const QString &path, QPlainTextEdit &edit)
{
    // The file is read again on each call, so its cost is part of the peer's time in every run.
    QFile file(path);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    const QStringList source = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString document;
    // True once instructions have been written since the last source line; it puts a blank line
    // between groups but none before the first.
    bool pending = false;
    for (const QStringRef &line : text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringRef trimmed = line.trimmed();
        // This test has to come before the one for a digit, since an address also starts with one,
        // the 0 of 0x. The opening and closing lines of the dump start with a letter, match
        // neither test and are dropped.
        if (trimmed.startsWith(QLatin1String("0x"))) {
            document += line + QLatin1Char('\n');
            pending = true;
        } else if (!trimmed.isEmpty() && trimmed.at(0).isDigit()) {
            if (pending)
                document += QLatin1Char('\n');
            pending = false;
            const int number = trimmed.left(trimmed.indexOf(QLatin1Char('\t'))).toInt();
            document += QString::number(number) + QLatin1Char('\t') + source.value(number - 1)
                    + QLatin1Char('\n');
        }
    }
    // For the default 10,000 instructions this is 2,500 source lines, 10,000 instructions and
    // 2,499 blank lines, and the last newline opens one more empty block, 15,000 in all.
    edit.setPlainText(document);
}

// Builds the rows for both the window and its peer. Instructions lie three bytes apart, the length
// of the bytes given to each, so row 2 is at 0x401006 with the symbol <+6>.
QList<DisassemblyResponse::Instruction> instructionList(int count)
{
    QList<DisassemblyResponse::Instruction> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        DisassemblyResponse::Instruction instruction;
        instruction.address = 0x401000 + quint64(i) * 3;
        instruction.symbol = QStringLiteral("<+%1>").arg(i * 3);
        instruction.bytes = QByteArray("\x8b\x55\xec", 3);
        instruction.name = QStringLiteral("mov");
        instruction.operands = QStringLiteral("-0x14(%rbp),%edx");
        list.append(instruction);
    }
    return list;
}

// Replaces the tree's rows. clear() deletes those of the run before, and the new items are made
// without a parent and handed over in one call, after which the tree owns them. The caller must
// have set four columns.
void plainRows(const QList<DisassemblyResponse::Instruction> &instructions, QTreeWidget &tree)
{
    tree.clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(instructions.size());
    for (const DisassemblyResponse::Instruction &instruction : instructions)
        items.append(new QTreeWidgetItem(QStringList {
                QString::number(instruction.address, 16), instruction.symbol,
                QString::fromLatin1(instruction.bytes.toHex(' ')),
                instruction.name + QLatin1Char('\t') + instruction.operands}));
    tree.addTopLevelItems(items);
    for (int column = 0; column < 4; ++column)
        tree.resizeColumnToContents(column);
}

// An editor host that does nothing: it has no file index or editor manager, forbids editing and
// ignores every request, so the viewer can be built without a main window.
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

} // namespace

int main(int argc, char **argv)
{
    // This must come before the QApplication, which picks its platform plugin as it is
    // constructed. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Taken from the application rather than argv, so options that Qt handles itself are already
    // removed and do not shift the positions.
    const QStringList args = app.arguments();
    const int instructions = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int sourceLines = args.size() > 2 ? args.at(2).toInt() : 50000;
    const int rows = args.size() > 3 ? args.at(3).toInt() : 20000;
    const int runs = args.size() > 4 ? args.at(4).toInt() : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.c"));
    {
        // The block ends before the file is read: the stream is destroyed first and flushes its
        // text, then the file closes.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QTextStream out(&file);
        for (int line = 1; line <= sourceLines; ++line)
            out << "    x = x + " << line << "; /* line of the source */\n";
    }
    const QString text = listing(instructions, sourceLines);

    // The host, model, checker and variables are declared before the viewer that is given them, so
    // they are destroyed after it.
    QuietHost host;
    BreakpointModel model;
    SourceFileChecker checker;
    QVector<QStringList> variables;
    AssemblyViewer viewer(&host, &model, CodeEditor::DisassemblyPath, CodeEditor::DisassemblyPath,
                          false, QString(), nullptr, false, nullptr, variables, checker, false);
    viewer.resize(900, 700);
    viewer.show();
    QPlainTextEdit peer;
    peer.resize(900, 700);
    peer.show();
    // A static member, set through the class rather than the viewer, before the first listing is
    // opened.
    AssemblyViewer::sourcePath = path;

    std::vector<double> pageMs;
    std::vector<double> peerMs;
    for (int run = 0; run < runs; ++run) {
        PhaseClock clock;
        viewer.openDisassembly(text);
        // Handling the pending events inside the timed span counts the layout and painting they
        // bring, for the page and its peer alike.
        app.processEvents();
        pageMs.push_back(clock.wallMs());
        // Page and peer take turns within a run, so a slow spell of the machine tends to touch
        // both; the restart keeps the page's time out of the peer's.
        clock.restart();
        plainPage(text, path, peer);
        app.processEvents();
        peerMs.push_back(clock.wallMs());
    }
    const double page = median(pageMs);
    const double plain = median(peerMs);
    std::printf("page: %d instructions, %d-line source, %d document lines: %.1f ms "
                "(goal < 200 ms); plain peer %.1f ms; ratio %.2f\n",
                instructions, sourceLines, viewer.getBaseEditor()->document()->blockCount(), page,
                plain, plain > 0 ? page / plain : 0.0);

    // Built once outside the timings and given to both sides, so neither pays for making the
    // instructions.
    const QList<DisassemblyResponse::Instruction> list = instructionList(rows);
    DisassemblyWindow window(nullptr, nullptr);
    window.show();
    QTreeWidget tree;
    tree.setColumnCount(4);
    tree.show();
    std::vector<double> windowMs;
    std::vector<double> treeMs;
    for (int run = 0; run < runs; ++run) {
        PhaseClock clock;
        // Each run names the symbol again before handing over its instructions, and both calls are
        // timed.
        window.symbolChanged(QStringLiteral("work"));
        window.disassembly(list);
        app.processEvents();
        windowMs.push_back(clock.wallMs());
        clock.restart();
        plainRows(list, tree);
        app.processEvents();
        treeMs.push_back(clock.wallMs());
    }
    const double shown = median(windowMs);
    const double bare = median(treeMs);
    // The ratio is printed as 0 when the peer's time is 0, which avoids a division by zero. The
    // goals are only printed, so missing one does not change the exit code.
    std::printf("window: %d rows: %.1f ms (goal < 300 ms); plain peer %.1f ms; ratio %.2f\n", rows,
                shown, bare, bare > 0 ? shown / bare : 0.0);
    return 0;
}
