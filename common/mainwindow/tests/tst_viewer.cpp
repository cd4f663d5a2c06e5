/*
 * Checks the text viewer and ViewerData, a store that keeps a text history for ranges of ranks.
 * Small helpers build inputs from short strings and turn results back into strings, so that one
 * table row can state a whole case. The widget tests feed a fresh Viewer with raw text or with an
 * OutputResponse, then read back its document, its line count or its scroll bar. The store's tests
 * make a series of appends and compare the resulting ranges with their histories. No test keeps
 * state for another one, so they can run in any order or alone.
 */
#include "common/mainwindow/viewer.h"
#include "debugger/responses/outputline.h"
#include "debugger/responses/outputresponse.h"

#include <QtTest>

#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {

// Cuts the text at commas and merges the parsed ranges into one set: "0-1,4-5" gives the ranks 0,
// 1, 4 and 5. Callers must pass well-formed ranges; an empty string gives an empty set, since
// empty parts are skipped.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        set.insertRange(CompactSet<int>::parseRange(item, ok));
    }
    return set;
}

// "0-1:A|2:A,B|3:A": each range and its history.
QString describe(const ViewerData &data)
{
    QStringList runs;
    for (auto it = data.begin(); it != data.end(); ++it) {
        QStringList texts;
        for (const ViewerDataBlock &block : it.value().blocks())
            texts << block.text;
        const Range<int> r = it.range();
        // Range::end is one past the last rank, hence the minus one: first 0 and end 4 are written
        // "0-3". A range of one rank is written as the bare number.
        const QString span = r.size() == 1 ? QString::number(r.first)
                                           : QStringLiteral("%1-%2").arg(r.first).arg(r.end - 1);
        runs << span + QLatin1Char(':') + texts.join(QLatin1Char(','));
    }
    return runs.join(QLatin1Char('|'));
}

// Passes the same text twice, as UTF-8 bytes and as a decoded string, so the two forms in the
// response agree. The caller owns the result and lends the viewer a plain pointer to it.
std::unique_ptr<OutputResponse> response(const QString &source, const QString &channel,
                                         const QString &text)
{
    auto answer = std::make_unique<OutputResponse>(QStringLiteral("output"));
    answer->setContent(source, channel, text.toUtf8(), text);
    return answer;
}

// Looks at the first fragment of the block alone, so the block must hold some text, and a change
// of colour further along the line would go unnoticed.
QColor colourAt(Viewer &viewer, int blockNumber)
{
    const QTextBlock block = viewer.document()->findBlockByNumber(blockNumber);
    return block.begin().fragment().charFormat().foreground().color();
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data fills the rows for the
// slot of the same name without that ending.
class TestViewer : public QObject
{
    Q_OBJECT

private slots:
    void carriageReturns_data();
    void carriageReturns();
    void pieceWithoutNewlineContinuesTheLine();
    void colours_data();
    void colours();
    void followsOnlyAtTheEnd();
    void removeFirstLines_data();
    void removeFirstLines();
    void emptyResponseAppendsNothing();
    void controlCharactersAndInvalidTextAreShown();
    void saveWritesTheText();
    void saveToUnwritablePlaceFails();
    void copySharesTheDocument();
    void contextMenuHasTheFourEntries();
    void viewerDataRanges_data();
    void viewerDataRanges();
    void viewerDataWritesOneRank();
};

void TestViewer::carriageReturns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The document ends a line at a carriage return, alone or before a
    // newline.
    QTest::newRow("trailing CR dropped") << "progress 10%\r" << "progress 10%";
    QTest::newRow("CR LF kept") << "line\r\n" << "line\n";
    QTest::newRow("inner CR kept") << "a\rb\n" << "a\nb\n";
}

void TestViewer::carriageReturns()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Viewer viewer;
    viewer.appendData(text);
    QCOMPARE(viewer.toPlainText(), shown);
    // For "a\rb\n" the document has three blocks, "a", "b" and an empty last one, yet lines() is
    // 1: it goes by what was appended, not by the document's blocks.
    QCOMPARE(viewer.lines(), 1);
}

void TestViewer::pieceWithoutNewlineContinuesTheLine()
{
    Viewer viewer;
    viewer.appendData(QStringLiteral("abc"));
    // One piece has arrived, but no newline yet, and the viewer still reports itself as empty.
    // Code that asks isEmpty() must not take it to mean that no text was ever appended.
    QVERIFY(viewer.isEmpty());
    viewer.appendData(QStringLiteral("def\n"));
    // The two pieces count as two lines although they form the single line "abcdef" in the
    // document.
    QCOMPARE(viewer.lines(), 2);
    QCOMPARE(viewer.document()->firstBlock().text(), QStringLiteral("abcdef"));
    QVERIFY(!viewer.isEmpty());
}

void TestViewer::colours_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QColor>("colour");
    // Taken from a plain editor's palette instead of a fixed value, so the expected colour follows
    // the style and theme the test runs under.
    const QColor normal = QPlainTextEdit().palette().text().color();
    QTest::newRow("output") << "target" << "output" << normal;
    QTest::newRow("input") << "target" << "input" << QColor(90, 120, 145);
    QTest::newRow("error") << "target" << "error" << QColor(176, 16, 16);
    // The source goes before the channel here: with "trace" as source, output and error get the
    // same colour.
    QTest::newRow("trace output") << "trace" << "output" << QColor(64, 64, 176);
    QTest::newRow("trace error") << "trace" << "error" << QColor(64, 64, 176);
}

void TestViewer::colours()
{
    QFETCH(QString, source);
    QFETCH(QString, channel);
    QFETCH(QColor, colour);
    Viewer viewer;
    // Two lines, so that the colour is checked on a later block as well as on the first.
    auto answer = response(source, channel, QStringLiteral("one\ntwo\n"));
    viewer.appendData(answer.get());
    QCOMPARE(viewer.lines(), 2);
    QCOMPARE(colourAt(viewer, 0), colour);
    QCOMPARE(colourAt(viewer, 1), colour);
    // The same colours as in the rows above, in hexadecimal: 90, 120, 145 is 5a, 78, 91, and 176,
    // 16, 16 is b0, 10, 10.
    QCOMPARE(Viewer::sStandardInputColour.name(), QStringLiteral("#5a7891"));
    QCOMPARE(Viewer::sStandardErrorColour.name(), QStringLiteral("#b01010"));
}

void TestViewer::followsOnlyAtTheEnd()
{
    Viewer viewer;
    // Small enough that 200 lines overflow the view. Without a scroll range the comparisons below
    // would hold trivially, with value and maximum both 0.
    viewer.resize(300, 100);
    viewer.show();
    for (int i = 0; i < 200; ++i)
        viewer.appendData(QStringLiteral("line %1\n").arg(i));
    QScrollBar *bar = viewer.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // Moves away from the end, as a user reading older output would. The next append must leave
    // the position alone; once the bar is back at its maximum, appends are followed again.
    bar->setValue(10);
    viewer.appendData(QStringLiteral("more\n"));
    QCOMPARE(bar->value(), 10);
    bar->setValue(bar->maximum());
    viewer.appendData(QStringLiteral("and more\n"));
    QCOMPARE(bar->value(), bar->maximum());
}

void TestViewer::removeFirstLines_data()
{
    QTest::addColumn<int>("remove");
    QTest::addColumn<QString>("left");
    QTest::newRow("none") << 0 << "1\n2\n3\n4\n5\n";
    QTest::newRow("two") << 2 << "3\n4\n5\n";
    QTest::newRow("all") << 5 << "";
    QTest::newRow("more than all") << 9 << "";
    QTest::newRow("negative") << -1 << "1\n2\n3\n4\n5\n";
}

void TestViewer::removeFirstLines()
{
    QFETCH(int, remove);
    QFETCH(QString, left);
    Viewer viewer;
    // Unlike a raw piece of text, the response is counted line by line, so this one gives five
    // lines.
    auto answer = response("target", "output", "1\n2\n3\n4\n5\n");
    viewer.appendData(answer.get());
    viewer.removeFirstLines(remove);
    QCOMPARE(viewer.toPlainText(), left);
    // The count is clamped at both ends: removing 9 leaves max(0, 5 - 9) = 0 lines, and removing
    // -1 counts as removing 0 and leaves 5.
    QCOMPARE(viewer.lines(), std::max(0, 5 - std::max(0, remove)));
}

void TestViewer::emptyResponseAppendsNothing()
{
    Viewer viewer;
    auto answer = response("target", "output", QString());
    viewer.appendData(answer.get());
    // The cast names the overload that takes a response. A null response must change nothing, just
    // like one with empty text.
    viewer.appendData(static_cast<OutputResponse *>(nullptr));
    QCOMPARE(viewer.lines(), 0);
    QVERIFY(viewer.toPlainText().isEmpty());
}

void TestViewer::controlCharactersAndInvalidTextAreShown()
{
    Viewer viewer;
    // The lone 0xd800 is half of a surrogate pair, so the string is not valid UTF-16. The checks
    // below look for the readable parts and leave open how the odd characters are shown.
    const QString odd = QStringLiteral("bell\a tab\t nul") + QChar(0) + QStringLiteral(" esc\x1b[1m")
                        + QChar(0xd800) + QStringLiteral("\n");
    viewer.appendData(odd);
    viewer.appendData(QStringLiteral("no final newline"));
    QCOMPARE(viewer.lines(), 2);
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("no final newline")));
    QVERIFY(viewer.toPlainText().contains(QStringLiteral("bell")));
}

void TestViewer::saveWritesTheText()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Viewer viewer;
    viewer.appendData(QStringLiteral("first\nsecond\n"));
    const QString path = dir.filePath("out.txt");
    // The file already holds 46 bytes and the new text has 13, so a save that overwrote without
    // truncating would leave an old tail behind and fail the comparison.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents that are longer than the new ones");
    old.close();
    QString error;
    QVERIFY(viewer.saveToFile(path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("first\nsecond\n"));
}

void TestViewer::saveToUnwritablePlaceFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Viewer viewer;
    viewer.appendData(QStringLiteral("text\n"));
    QString error;
    QVERIFY(!viewer.saveToFile(dir.filePath("missing/dir/out.txt"), &error));
    QVERIFY(!error.isEmpty());
    // A failed save must leave nothing behind, neither a partial file nor the missing directories.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestViewer::copySharesTheDocument()
{
    Viewer viewer;
    viewer.appendData(QStringLiteral("one\n"));
    Viewer copy(viewer);
    QVERIFY(!copy.parent());
    QCOMPARE(copy.document(), viewer.document());
    QCOMPARE(copy.lines(), 1);
    viewer.appendData(QStringLiteral("two\n"));
    QVERIFY(copy.toPlainText().contains(QStringLiteral("two")));
    // The text is shared but the line count is not: the copy took over the count of 1 when it was
    // made and does not see the later append.
    QCOMPARE(copy.lines(), 1);
    QVERIFY(copy.isReadOnly());
}

void TestViewer::contextMenuHasTheFourEntries()
{
    Viewer viewer;
    viewer.appendData(QStringLiteral("x\n"));
    // The menu belongs to the caller, so the test holds it in a unique_ptr.
    std::unique_ptr<QMenu> menu(viewer.createContextMenu());
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    // Compares the last four entries and ignores whatever stands before them.
    const QStringList last = texts.mid(texts.size() - 4);
    QCOMPARE(last, (QStringList {"&Fixed Width Font", "Find", "&Save to file...", "C&lear"}));
    QSignalSpy find(&viewer, &Viewer::showFindWidget);
    // Index size - 3 is the second of the last four, "Find". Positions from the end stay right
    // whatever number of entries comes first.
    menu->actions().at(texts.size() - 3)->trigger();
    QCOMPARE(find.size(), 1);
    menu->actions().last()->trigger();
    QCOMPARE(viewer.lines(), 0);
    QVERIFY(viewer.toPlainText().isEmpty());
}

void TestViewer::viewerDataRanges_data()
{
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one range") << QStringList {"0-3:A"} << "0-3:A";
    QTest::newRow("split") << QStringList {"0-3:A", "2:B"} << "0-1:A|2:A,B|3:A";
    // Appending B to 2 splits 0-3 into 0-1, 2 and 3. Appending B to 1 then gives it the same
    // history as 2, so those two become one range again.
    QTest::newRow("split and join") << QStringList {"0-3:A", "2:B", "1:B"} << "0:A|1-2:A,B|3:A";
    QTest::newRow("gap filled") << QStringList {"0:A", "3:A", "0-3:B"} << "0:A,B|1-2:B|3:A,B";
    QTest::newRow("two ranges of a set") << QStringList {"0-1,4-5:A"} << "0-1:A|4-5:A";
    // The order of the texts counts: rank 0 has A then B, rank 1 has B then A, so the two stay
    // apart.
    QTest::newRow("equal again joins") << QStringList {"0:A", "1:B", "0:B", "1:A"}
                                       << "0:A,B|1:B,A";
    // Before the last append the runs are 0:A,B, 1:A, 2:A,C, 3-4:A and 5:A,B. Adding B to 1-4
    // makes rank 1 equal to its left neighbour and 3-4 equal to its right one, while 2 stays
    // alone.
    QTest::newRow("inner runs grow, ends join outside")
        << QStringList {"0-5:A", "0:B", "5:B", "2:C", "1-4:B"} << "0-1:A,B|2:A,C,B|3-5:A,B";
    QTest::newRow("inner runs and gaps")
        << QStringList {"0:A", "2:A", "4:A", "6:C", "0-6:B"} << "0:A,B|1:B|2:A,B|3:B|4:A,B|5:B|6:C,B";
    QTest::newRow("many runs, one block each")
        << QStringList {"0:A", "1:B", "2:C", "3:D", "0-3:E", "1-2:F"}
        << "0:A,E|1:B,E,F|2:C,E,F|3:D,E";
}

void TestViewer::viewerDataRanges()
{
    QFETCH(QStringList, appends);
    QFETCH(QString, expected);
    ViewerData data;
    for (const QString &append : appends) {
        // The part before the first colon is the set of ranks, the rest is the text.
        const QString set = append.section(QLatin1Char(':'), 0, 0);
        data.append(ranks(set), append.section(QLatin1Char(':'), 1), QColor());
    }
    QCOMPARE(describe(data), expected);
}

void TestViewer::viewerDataWritesOneRank()
{
    ViewerData data;
    data.append(ranks("0-3"), QStringLiteral("A\n"), QColor(Qt::red));
    data.append(ranks("2"), ViewerDataBlock {QStringLiteral("B\n"), QColor()});
    QPlainTextEdit edit;
    QTextCursor cursor(edit.document());
    // Rank 7 has no history, so the editor must stay empty.
    data.appendToPlainTextEdit(7, &edit, cursor);
    QVERIFY(edit.toPlainText().isEmpty());
    // Rank 2 was split off from 0-3 by the second append, and its whole history is written, oldest
    // text first.
    data.appendToPlainTextEdit(2, &edit, cursor);
    QCOMPARE(edit.toPlainText(), QStringLiteral("A\nB\n"));
    QVERIFY(data.contains(3));
    QVERIFY(!data.contains(4));
    QCOMPARE(data.processes(), ranks("0-3"));
    data.clear();
    QVERIFY(!data.contains(0));
}

// The test class is declared in a .cpp file, so its moc output has to be included here for its
// meta-object to be built.
QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
