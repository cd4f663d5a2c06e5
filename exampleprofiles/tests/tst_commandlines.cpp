// The commands an example source's header names, as the writer, its models
// and the tests read them: how a source is run where its header has no
// "Run with" line, the program a build makes, and a run's words in the
// order the line gives them.
#include "exampleprofiles/commandlines.h"

#include <QtTest>

// Checks how commands are read out of a source's header comment and how a run line is taken apart.
// Qt Test calls each slot ending in _data first, then its namesake once for every row, so the two
// share nothing but the table's columns. A failed comparison ends that row alone.
class tst_CommandLines : public QObject
{
    Q_OBJECT

private slots:
    void runLineOfAHeader_data();
    void runLineOfAHeader();
    void runWordsKeepTheirOrder_data();
    void runWordsKeepTheirOrder();
};

void tst_CommandLines::runLineOfAHeader_data()
{
    // QFETCH finds these columns by name and type at run time, so a column renamed or retyped here
    // must change there too.
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("run");
    QTest::newRow("a run line") << "/*\n * Built with: gcc -O2 -o ring ring.c\n"
                                   " * Run with:   mpirun -n 64 ./ring\n */\n"
                                << "ring" << "mpirun -n 64 ./ring";
    QTest::newRow("the build's program alone") << "/*\n * Built with: gcc -O2 -g -o matrix matrix.c\n */\n"
                                               << "matrix" << "./matrix";
    // The name after -o stands on the second line, so it is found only if the backslash joins the
    // lines and the second "!" is dropped.
    QTest::newRow("a build continued") << "! Built with: mpif90 -O2 \\\n!   -o slow_f slow.f90\n"
                                       << "slow_f" << "./slow_f";
    QTest::newRow("a build that names no program") << "# Built with: make\n" << QString() << QString();
    // With no build line the program is empty, yet the run line comes back whole, its placeholder
    // included.
    QTest::newRow("a script") << "# Run with: python3 ./script.py [steps]\n" << QString()
                              << "python3 ./script.py [steps]";
    QTest::newRow("neither") << "int main(void) { return 0; }\n" << QString() << QString();
}

void tst_CommandLines::runLineOfAHeader()
{
    QFETCH(QString, header);
    QFETCH(QString, program);
    QFETCH(QString, run);
    QCOMPARE(ExampleCommands::builtProgram(ExampleCommands::headerCommand(header, QStringLiteral("Built with"))),
             program);
    QCOMPARE(ExampleCommands::runLine(header), run);
}

void tst_CommandLines::runWordsKeepTheirOrder_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<QStringList>("words");
    // The variable setting and the launcher with its options are no words of the run: -n 3 gives
    // the ranks, and the words begin after the program.
    QTest::newRow("mpirun") << "OMP_NUM_THREADS=2 mpirun -n 3 ./wave_openmp [points] [steps]"
                            << "./wave_openmp" << 3 << QStringList {"[points]", "[steps]"};
    // Without a launcher the run counts as one rank.
    QTest::newRow("a placeholder between arguments") << "./io write [blocks] records"
                                                     << "./io" << 1
                                                     << QStringList {"write", "[blocks]", "records"};
    QTest::newRow("no arguments") << "./matrix" << "./matrix" << 1 << QStringList();
}

void tst_CommandLines::runWordsKeepTheirOrder()
{
    QFETCH(QString, line);
    QFETCH(QString, program);
    QFETCH(int, ranks);
    QFETCH(QStringList, words);
    const QList<ExampleCommands::Run> runs = ExampleCommands::runCommands(line);
    // Stops the row before first() is called on an empty list.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().program, program);
    QCOMPARE(runs.first().ranks, ranks);
    QCOMPARE(runs.first().words, words);
}

QTEST_GUILESS_MAIN(tst_CommandLines)
#include "tst_commandlines.moc"
