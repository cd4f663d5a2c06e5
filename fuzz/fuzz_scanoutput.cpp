// What the source scanners print, which the debugger's editor merges into
// its tables of names and enclosing statements per line: a name scanner's
// (line, name) pairs and a block scanner's "line,start,start..." records.
// Whatever the lines, the merge ends, keeps each table within the lines it
// was given or the scanner named, and repeats no entry within a line.
//
// Input: the output, read as both kinds; the first byte, when there is one,
// gives the line count the name table is sized to (0: from the output).

#include "fuzzsupport.h"

#include "common/editor/kivcodeeditor.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int lineCount = data[0];
    const QStringList output
        = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), int(size - 1))
              .split(QLatin1Char('\n'));

    QVector<QStringList> names;
    KIVCodeEditor::mergeNameScan(names, output, lineCount);
    if (lineCount > 0)
        fuzz::check(names.size() == lineCount, "the name table has the lines given");
    for (const QStringList &line : qAsConst(names))
        fuzz::check(line.size() == QSet<QString>(line.cbegin(), line.cend()).size(),
                    "no name twice on a line");

    QVector<QList<int>> flow(64);
    KIVCodeEditor::mergeBlockScan(flow, output);
    KIVCodeEditor::mergeBlockScan(flow, output);
    fuzz::check(flow.size() == 64, "the control-flow table keeps its size");
    for (const QList<int> &starts : qAsConst(flow))
        fuzz::check(starts.size() == QSet<int>(starts.cbegin(), starts.cend()).size(),
                    "no start line twice on a line");
    return 0;
}
