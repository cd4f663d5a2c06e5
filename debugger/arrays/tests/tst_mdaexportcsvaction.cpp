/*
 * Feeds hand-made array answers to the list and the table export and compares the text of the
 * files they write. A case opens an output file, passes answers in through execute, or through
 * responseReceived when several ranks are involved, and deletes the action before it reads the
 * file. Around each case TMPDIR points to a directory owned by the test object, where leftover
 * spool files are counted. Cases that expect an error arrange the answer to the message box before
 * the call that raises it.
 */
#include "common/protocol/arrayresponse.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/arrays/mdaexportcsvaction.h"
#include "debugger/arrays/mdarrayactor.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

// The two CSV exports: the list names every element by its indices, the
// table lays the slice out as the data table does, and the table's spooled
// block files never outlive the export.
class TestMDAExportCSVAction : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listHeaderAndIndices_data();
    void listHeaderAndIndices();
    void listOfColumnMajorAnswer();
    void escapedValuesAreQuoted();
    void tableJoinsBlocksOfOneBand();
    void tableOfRowsOnly();
    void tableRunsWrapRows();
    void blockFilesGoHoweverItEnds_data();
    void blockFilesGoHoweverItEnds();
    void blockFileThatCannotBeMadeIsAnError();
    void wideBandUnderFewDescriptors();
    void blockFileThatCannotBeReadIsAnError();
    void readBackWithPython();
    void unwritablePathCannotBeOpened();

private:
    QStringList spooledFiles() const;
    QTemporaryDir mSpool;
    QByteArray mOldTmp;
};

namespace {

// Names, lows, highs and axes run in parallel, one entry for each index, so they must have the
// same length. The bounds are the array's own and inclusive, while blocks count from zero.
ArrayExpression expressionOf(const QString &text, const QStringList &names,
                             const QVector<long long> &lows, const QVector<long long> &highs,
                             const QVector<int> &axes)
{
    return ArrayExpression(text, names, 0, lows, highs, {}, {}, {}, {}, axes, false);
}

// A file that cannot be opened reads as an empty string, just like an empty file, so cases about a
// missing file ask QFile::exists instead.
QString readAll(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Makes a block whose single run fills its whole box. Both corners are zero-based and inclusive:
// {0, 0} to {1, 1} takes four values. With escaped set the exports quote the values; with space
// set the table puts a blank after each comma inside the block.
ArrayBlock blockOf(const QVector<unsigned long long> &from, const QVector<unsigned long long> &to,
                   const QStringList &values, bool escaped = false, bool space = false)
{
    ArrayBlock block(0, from, to);
    block.addElements(from, to, QStringOrQStringList(values, escaped, space), false);
    return block;
}

CompactSet<int> twoRanks()
{
    CompactSet<int> ranks;
    // The end of the range is left out, which gives ranks 0 and 1, the node ids the answers below
    // carry.
    ranks.insertRange(Range<int>(0, 2));
    return ranks;
}

} // namespace

void TestMDAExportCSVAction::init()
{
    // The block files go to a directory of the test's own, so that what
    // is left behind can be counted.
    QVERIFY(mSpool.isValid());
    // Must be read before the next line overwrites it. Qt Test calls init and cleanup around every
    // data row too, so each row saves and restores the variable.
    mOldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(mSpool.path()));
}

void TestMDAExportCSVAction::cleanup()
{
    qputenv("TMPDIR", mOldTmp);
    for (const QString &name : spooledFiles())
        QFile::remove(mSpool.filePath(name));
}

// Output files do not count: they lie in directories of their own, and the listing neither
// descends nor returns directories. The pattern has to match the names the table export gives its
// block files, or the checks for an empty list would pass without meaning; the cases that find a
// spooled file guard against that.
QStringList TestMDAExportCSVAction::spooledFiles() const
{
    return QDir(mSpool.path()).entryList({QStringLiteral("zorvane*.csv")}, QDir::Files);
}

void TestMDAExportCSVAction::listHeaderAndIndices_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<long long>>("lows");
    QTest::addColumn<QVector<long long>>("highs");
    QTest::addColumn<QString>("expected");
    // The list prints array subscripts, low bound plus position: position 0 under a low bound of 1
    // prints as 1.
    QTest::newRow("one dimension from 1")
        << QStringList {"i"} << QVector<long long> {1} << QVector<long long> {3}
        << "\"i\",\"value\"\n1,10\n2,11\n3,12\n";
    // The last index runs fastest. Value 12 is the third, at position (1, 0), and prints as 1,5
    // because the second index starts at 5.
    QTest::newRow("two dimensions")
        << QStringList {"i", "j"} << QVector<long long> {0, 5} << QVector<long long> {1, 6}
        << "\"i\",\"j\",\"value\"\n0,5,10\n0,6,11\n1,5,12\n1,6,13\n";
}

void TestMDAExportCSVAction::listHeaderAndIndices()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<long long>, lows);
    QFETCH(QVector<long long>, highs);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("list.csv"));
    MDArrayActor actor(nullptr, QString());
    QVector<int> axes;
    QVector<unsigned long long> from;
    QVector<unsigned long long> to;
    // Turns the bounds into a zero-based box with an inclusive end: bounds 1 to 3 give positions 0
    // to 2.
    for (int i = 0; i < names.size(); ++i) {
        axes << i;
        from << 0;
        to << quint64(highs[i] - lows[i]);
    }
    auto *action = new MDAExportListAction(&actor, expressionOf("a", names, lows, highs, axes));
    QVERIFY(action->open(name));
    QStringList values;
    // One value for each line after the header. Four lines of expected text give the three values
    // 10, 11 and 12.
    for (int v = 0; v < expected.count(QLatin1Char('\n')) - 1; ++v)
        values << QString::number(10 + v);
    ArrayResponse response;
    response.addBlock(blockOf(from, to, values));
    action->execute(nullptr, &response);
    // The action goes before the file is read, so that no output can still sit in its buffers.
    delete action;
    QCOMPARE(readAll(name), expected);
}

void TestMDAExportCSVAction::listOfColumnMajorAnswer()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("list.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action
        = new MDAExportListAction(&actor, expressionOf("b", {"i", "j"}, {1, 1}, {2, 2}, {0, 1}));
    QVERIFY(action->open(name));
    ArrayResponse response;
    // The order comes from the answer; the expression itself was built with its column-major flag
    // off. The first index then runs fastest, so b, the second value, lands at 2,1 and not at 1,2.
    response.setZColumnMajor(true);
    response.addBlock(blockOf({0, 0}, {1, 1}, {"a", "b", "c", "d"}));
    // A run longer than its box: what lies beyond is dropped.
    ArrayBlock longer(0, {0, 0}, {0, 0});
    longer.addElements({0, 0}, {0, 0}, QStringList {"x", "y"}, false);
    // This box holds a single element, so x is listed at 1,1 and y has no place.
    response.addBlock(longer);
    action->execute(nullptr, &response);
    delete action;
    QCOMPARE(readAll(name),
             QStringLiteral("\"i\",\"j\",\"value\"\n1,1,a\n2,1,b\n1,2,c\n2,2,d\n1,1,x\n"));
}

void TestMDAExportCSVAction::escapedValuesAreQuoted()
{
    QTemporaryDir dir;
    MDArrayActor actor(nullptr, QString());
    ArrayResponse response;
    // One answer serves both exports, as execute leaves it usable. Because it is marked escaped,
    // even the plain x comes out in quotes, and the quotes inside a value are doubled.
    response.addBlock(blockOf({0}, {1}, {"say \"hi\"", "x"}, true));

    const QString list = dir.filePath(QStringLiteral("list.csv"));
    auto *listAction = new MDAExportListAction(&actor, expressionOf("s", {"i"}, {0}, {1}, {0}));
    QVERIFY(listAction->open(list));
    listAction->execute(nullptr, &response);
    delete listAction;
    QCOMPARE(readAll(list), QStringLiteral("\"i\",\"value\"\n0,\"say \"\"hi\"\"\"\n1,\"x\"\n"));

    const QString table = dir.filePath(QStringLiteral("table.csv"));
    auto *tableAction = new MDAExportCSVAction(&actor);
    QVERIFY(tableAction->open(table));
    tableAction->execute(nullptr, &response);
    delete tableAction;
    QCOMPARE(readAll(table), QStringLiteral("\"say \"\"hi\"\"\"\n\"x\"\n"));
}

void TestMDAExportCSVAction::tableJoinsBlocksOfOneBand()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    ArrayResponse response;
    // Answers come in any order: the right-hand block first.
    response.addBlock(blockOf({0, 2}, {1, 3}, {"c", "d", "g", "h"}));
    // This block asks for blanks after its commas and its neighbour does not. The expected first
    // line shows three cases: "a, b" inside this block, a comma and a blank where the blocks meet,
    // and "c,d" inside the other.
    response.addBlock(blockOf({0, 0}, {1, 1}, {"a", "b", "e", "f"}, false, true));
    // Starts at row 2, below the two blocks above, and so forms a band of its own that spans all
    // four columns.
    response.addBlock(blockOf({2, 0}, {2, 3}, {"i", "j", "k", "l"}));
    action->execute(nullptr, &response);
    QVERIFY(!action->hasFailed());
    // The block files are already forgotten while the action still exists: joining cleans up, not
    // just the destructor.
    QVERIFY(action->blockFileNames().isEmpty());
    delete action;
    QCOMPARE(readAll(name), QStringLiteral("a, b, c,d\ne, f, g,h\ni,j,k,l\n"));
    QVERIFY(spooledFiles().isEmpty());
}

void TestMDAExportCSVAction::tableOfRowsOnly()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    ArrayResponse response;
    // With a single dimension each element becomes a line. The box is filled by two runs, row 0
    // and rows 1 to 2, which must follow on without a gap.
    ArrayBlock block(0, {0}, {2});
    block.addElements({0}, {0}, QStringList {"1"}, false);
    block.addElements({1}, {2}, QStringList {"2", "3"}, false);
    response.addBlock(block);
    action->execute(nullptr, &response);
    delete action;
    QCOMPARE(readAll(name), QStringLiteral("1\n2\n3\n"));
}

// The two positions of a run are its first and last element in reading order, not the corners of a
// box. From {0, 2} to {2, 2} in three columns means offsets 2 to 8, seven values, where a box
// between those corners would hold three.
void TestMDAExportCSVAction::tableRunsWrapRows()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    ArrayResponse response;
    ArrayBlock block(0, {0, 0}, {2, 2});
    block.addElements({0, 0}, {0, 1}, QStringList {"a", "b"}, false);
    // This run starts in mid-row and runs on into the next two.
    block.addElements({0, 2}, {2, 2}, QStringList {"c", "d", "e", "f", "g", "h", "i"}, false);
    response.addBlock(block);
    action->execute(nullptr, &response);
    delete action;
    QCOMPARE(readAll(name), QStringLiteral("a,b,c\nd,e,f\ng,h,i\n"));
}

void TestMDAExportCSVAction::blockFilesGoHoweverItEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("cancelled before the last rank") << "cancel";
    QTest::newRow("two blocks at one place") << "clash";
}

// The ranks still awaited decide when the table is joined. Until the last one answers, each block
// waits in a spool file, and both endings must leave none behind.
void TestMDAExportCSVAction::blockFilesGoHoweverItEnds()
{
    QFETCH(QString, ending);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    ArrayResponse response;
    response.setNodeIds(CompactSet<int>(0));
    response.addBlock(blockOf({0, 0}, {0, 1}, {"a", "b"}));
    if (ending == QLatin1String("cancel")) {
        // Two ranks are asked; only one answers before the export goes.
        action->addRanks(twoRanks());
        // Rank 1 is still missing, so nothing is joined yet and the block stays on disk.
        action->responseReceived(nullptr, &response);
        QCOMPARE(spooledFiles().size(), 1);
        // Here only the destructor can remove the spooled file, as no join ever takes place.
        delete action;
        QVERIFY(spooledFiles().isEmpty());
        return;
    }
    action->addRanks(twoRanks());
    action->responseReceived(nullptr, &response);
    ArrayResponse again;
    again.setNodeIds(CompactSet<int>(1));
    again.addBlock(blockOf({0, 0}, {0, 1}, {"c", "d"}));
    // The answer of the last rank sets off the join without a call to execute. Both blocks claim
    // row 0, columns 0 and 1, and the later one wins: the table reads c,d.
    action->responseReceived(nullptr, &again);
    // Checked before the delete, so the join itself must have removed both files.
    QVERIFY(spooledFiles().isEmpty());
    delete action;
    QCOMPARE(readAll(name), QStringLiteral("c,d\n"));
}

void TestMDAExportCSVAction::blockFileThatCannotBeMadeIsAnError()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    // A temporary directory that is a plain file: nothing can be made in it,
    // whoever runs the test.
    const QString notADirectory = dir.filePath(QStringLiteral("file"));
    QFile plain(notADirectory);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Replaces the directory set in init for this case alone; cleanup puts the saved value back.
    qputenv("TMPDIR", QFile::encodeName(notADirectory));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    QString title;
    // Set up before execute, which leads to the box. The handler writes to a local variable, so
    // the function must not end before the handler has run.
    answerNextModal<QMessageBox>(this, [&title](QMessageBox *box) {
        title = box->windowTitle();
        box->accept();
    });
    ArrayResponse response;
    response.addBlock(blockOf({0, 0}, {0, 1}, {"a", "b"}));
    action->execute(nullptr, &response);
    QVERIFY(action->hasFailed());
    delete action;
    // Polls while events are processed, since the box may appear only after execute has returned,
    // even after the action is gone.
    QTRY_COMPARE(title, QStringLiteral("Export Error"));
    // No empty table passes for the export.
    QVERIFY(!QFile::exists(name));
}

void TestMDAExportCSVAction::wideBandUnderFewDescriptors()
{
    // A band of 100 blocks side by side, as from a dimension spread over
    // 100 ranks, joined by a process that may have 64 files open.
    constexpr int blocks = 100;
    constexpr int rows = 3;
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    ArrayResponse response;
    QStringList expected;
    for (int row = 0; row < rows; ++row)
        expected << QString();
    for (int block = 0; block < blocks; ++block) {
        QStringList values;
        for (int row = 0; row < rows; ++row) {
            // Each value names its own row and column, so a misplaced block shows in the
            // comparison. Row 0 starts r0c0,r0c1, r0c2,r0c3: a bare comma inside a block, comma
            // and blank between blocks.
            const QString first = QStringLiteral("r%1c%2").arg(row).arg(2 * block);
            const QString second = QStringLiteral("r%1c%2").arg(row).arg(2 * block + 1);
            values << first << second;
            expected[row] += (block ? QStringLiteral(", ") : QString()) + first
                    + QLatin1Char(',') + second;
        }
        response.addBlock(blockOf({0, quint64(2 * block)}, {rows - 1, quint64(2 * block + 1)},
                                  values));
    }
    rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, which lets a process without
    // privileges raise the soft one again afterwards.
    limited.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limited), 0);
    action->execute(nullptr, &response);
    // Kept in a variable because a failing QVERIFY returns at once, which would leave the low
    // limit in force for the cases that follow.
    const bool failed = action->hasFailed();
    delete action;
    ::setrlimit(RLIMIT_NOFILE, &saved);
    QVERIFY(!failed);
    QCOMPARE(readAll(name), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QVERIFY(spooledFiles().isEmpty());
}

void TestMDAExportCSVAction::blockFileThatCannotBeReadIsAnError()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    auto *action = new MDAExportCSVAction(&actor);
    QVERIFY(action->open(name));
    // Asking two ranks holds the join back after the first answer, which gives the case time to
    // remove a file in between.
    action->addRanks(twoRanks());
    ArrayResponse first;
    first.setNodeIds(CompactSet<int>(0));
    first.addBlock(blockOf({0, 0}, {0, 1}, {"a", "b"}));
    first.addBlock(blockOf({0, 2}, {0, 3}, {"c", "d"}));
    action->responseReceived(nullptr, &first);
    // A block's file goes before the table is joined: its columns would be
    // missing.
    const QStringList blocks = action->blockFileNames();
    QCOMPARE(blocks.size(), 2);
    QVERIFY(QFile::remove(blocks.last()));
    QString title;
    answerNextModal<QMessageBox>(this, [&title](QMessageBox *box) {
        title = box->windowTitle();
        box->accept();
    });
    ArrayResponse second;
    second.setNodeIds(CompactSet<int>(1));
    // Completes the ranks and so starts the join, which then misses the file of columns 2 and 3 or
    // 0 and 1 in row 0.
    second.addBlock(blockOf({1, 0}, {1, 3}, {"e", "f", "g", "h"}));
    action->responseReceived(nullptr, &second);
    QVERIFY(action->hasFailed());
    delete action;
    QTRY_COMPARE(title, QStringLiteral("Export Error"));
    QVERIFY(!QFile::exists(name));
    // The block files that were still there must go as well, although the join failed.
    QVERIFY(spooledFiles().isEmpty());
}

void TestMDAExportCSVAction::readBackWithPython()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("list.csv"));
    const QString table = dir.filePath(QStringLiteral("table.csv"));
    MDArrayActor actor(nullptr, QString());
    ArrayResponse response;
    // A comma and quotes inside values are what a reader could split wrongly; marked escaped, they
    // are written in quotes.
    response.addBlock(blockOf({0, 0}, {1, 1}, {"1,5", "say \"no\"", "3", "4"}, true));
    auto *listAction
        = new MDAExportListAction(&actor, expressionOf("a", {"i", "j"}, {0, 0}, {1, 1}, {0, 1}));
    QVERIFY(listAction->open(list));
    listAction->execute(nullptr, &response);
    delete listAction;
    auto *tableAction = new MDAExportCSVAction(&actor);
    QVERIFY(tableAction->open(table));
    tableAction->execute(nullptr, &response);
    delete tableAction;

    QProcess process;
    // With -c, sys.argv[0] is the option itself, so the slice from 1 holds just the two file
    // names. Each file prints as one line.
    process.start(python,
                  {QStringLiteral("-c"),
                   QStringLiteral("import csv,sys\n"
                                  "for name in sys.argv[1:]:\n"
                                  "    print(list(csv.reader(open(name))))\n"),
                   list, table});
    // Also false when the interpreter cannot be started, not only after 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines
        = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Python prints each field as a string, in single quotes here, so the numbers appear quoted
    // too. The header row is part of the list file; the table has none.
    QCOMPARE(lines[0],
             QStringLiteral("[['i', 'j', 'value'], ['0', '0', '1,5'], ['0', '1', 'say "
                            "\"no\"'], ['1', '0', '3'], ['1', '1', '4']]"));
    QCOMPARE(lines[1], QStringLiteral("[['1,5', 'say \"no\"'], ['3', '4']]"));
}

// Failure is expected through the return value alone; no answer to a message box is set up.
void TestMDAExportCSVAction::unwritablePathCannotBeOpened()
{
    MDArrayActor actor(nullptr, QString());
    const QString name = QStringLiteral("/nonexistent-directory/out.csv");
    MDAExportListAction list(&actor, expressionOf("a", {"i"}, {0}, {1}, {0}));
    QVERIFY(!list.open(name));
    MDAExportCSVAction table(&actor);
    QVERIFY(!table.open(name));
}

// Creates an application object, which the message boxes of the error cases need.
QTEST_MAIN(TestMDAExportCSVAction)
#include "tst_mdaexportcsvaction.moc"
