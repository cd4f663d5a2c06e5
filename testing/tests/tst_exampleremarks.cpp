// The vectorization example's sources, each built with the command of its
// "Built with" line by the clang that scripts/install-deps installs, print
// the remarks that their profiles carry (scripts/record-remarks records
// them in testing/compilerremarks/), build without a warning, and vectorise
// the loops their fixes say: none of the three loops as written, then the
// sum, then the scan, then the copy. The OpenMP wave example, built by
// mpicc with GCC's -fopt-info, prints the remarks its profile carries too:
// its threads' update loop vectorised, the loop of sines that sets up the
// string not. A loop not vectorised says why at its line. A missing
// compiler fails.
#include "exampleprofiles/exampleremarks.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The three loops' lines in a source after that many fixes: the second
// fix puts a line above its loop.
QList<int> loopLines(int fixes)
{
    const int shift = fixes >= 2 ? 1 : 0;
    return {15, 37 + shift, 44 + shift};
}

QString remarksText(const QList<ExampleRemarks::Remark> &remarks)
{
    QStringList lines;
    for (const ExampleRemarks::Remark &remark : remarks)
        lines << ExampleRemarks::remarkText(remark);
    return lines.join(QLatin1Char('\n'));
}

// Builds the example source `name` with its "Built with" line in a folder
// of its own and gives the remarks it prints (those on `only`, or all),
// which must be the profiles' recorded ones.
void buildAsRecorded(const QString &name, const QString &only,
                     const QList<ExampleRemarks::Remark> &recorded,
                     QList<ExampleRemarks::Remark> *built)
{
    const QString source = QDir(QStringLiteral(STRIX_EXAMPLE_SOURCES "/examples")).filePath(name);
    QTemporaryDir folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    QString output;
    QString error;
    QVERIFY2(ExampleRemarks::buildWithItsCommand(source, folder.path(), &output, &error),
             qPrintable(error));
    QVERIFY2(!output.contains(QLatin1String(": warning: ")), qPrintable(output));
    *built = ExampleRemarks::remarksOfBuild(output, only);
    QVERIFY2(!recorded.isEmpty(), qPrintable(ExampleRemarks::recordedRemarksPath(name)));
    QVERIFY2(*built == recorded,
             qPrintable(QStringLiteral("the build prints:\n%1\nthe profiles carry (%2):\n%3\n"
                                       "record them again with scripts/record-remarks")
                                .arg(remarksText(*built), ExampleRemarks::recordedRemarksPath(name),
                                     remarksText(recorded))));
}

} // namespace

class tst_ExampleRemarks : public QObject
{
    Q_OBJECT

private slots:
    void remarksAreTheBuildsOwn_data();
    void remarksAreTheBuildsOwn();
    void waveRemarksAreTheBuildsOwn();
};

void tst_ExampleRemarks::remarksAreTheBuildsOwn_data()
{
    QTest::addColumn<int>("fixes");
    for (int fixes = 0; fixes <= 3; ++fixes)
        QTest::newRow(qPrintable(ExampleRemarks::vectorizationSource(fixes))) << fixes;
}

void tst_ExampleRemarks::remarksAreTheBuildsOwn()
{
    QFETCH(int, fixes);
    const QString name = ExampleRemarks::vectorizationSource(fixes);
    const QList<ExampleRemarks::Remark> recorded = ExampleRemarks::vectorizationRemarks(fixes);
    QList<ExampleRemarks::Remark> built;
    buildAsRecorded(name, QString(), recorded, &built);
    if (QTest::currentTestFailed())
        return;

    // The loops each fix has mended are vectorised, the others not.
    const QList<int> loops = loopLines(fixes);
    for (int loop = 0; loop < loops.size(); ++loop) {
        bool vectorized = false;
        bool missed = false;
        for (const ExampleRemarks::Remark &remark : built) {
            if (remark.line != loops.at(loop))
                continue;
            vectorized = vectorized
                || (remark.kind == RemarkKind::Success
                    && remark.message.startsWith(QLatin1String("vectorized loop")));
            missed = missed || remark.kind == RemarkKind::Failed;
        }
        const bool fixed = loop < fixes;
        // A loop not vectorised says why on its line: clang's reason, or
        // the cost model's verdict.
        bool why = false;
        for (const ExampleRemarks::Remark &remark : built)
            why = why
                || (remark.line == loops.at(loop) && remark.kind != RemarkKind::Success
                    && remark.message != QLatin1String("loop not vectorized"));
        QVERIFY2(fixed || why,
                 qPrintable(QStringLiteral("%1:%2 gives no reason:\n%3")
                                    .arg(name)
                                    .arg(loops.at(loop))
                                    .arg(remarksText(built))));
        QVERIFY2(vectorized == fixed && missed == !fixed,
                 qPrintable(QStringLiteral("%1:%2 is %3 vectorized:\n%4")
                                    .arg(name)
                                    .arg(loops.at(loop))
                                    .arg(vectorized ? QString() : QStringLiteral("not"))
                                    .arg(remarksText(built))));
    }
}

void tst_ExampleRemarks::waveRemarksAreTheBuildsOwn()
{
    const QString name = QStringLiteral("wave_openmp.c");
    QList<ExampleRemarks::Remark> built;
    buildAsRecorded(name, name, ExampleRemarks::waveOpenMpRemarks(), &built);
    if (QTest::currentTestFailed())
        return;
    const QString source = QDir(QStringLiteral(STRIX_EXAMPLE_SOURCES "/examples")).filePath(name);

    // The lines of the two loops, found in the source.
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const int shape = int(lines.indexOf(QStringLiteral("    for (i = 1; i <= line.npoints; i++) {"))) + 1;
    const int update = int(lines.indexOf(QStringLiteral("    for (i = 1; i <= n; i++) {"))) + 1;
    QVERIFY(shape > 0 && update > 0);
    bool shapeMissed = false;
    bool updateVectorized = false;
    for (const ExampleRemarks::Remark &remark : built) {
        shapeMissed = shapeMissed || (remark.line == shape && remark.kind == RemarkKind::Failed);
        // GCC puts the loop's remark on its body's first line.
        updateVectorized = updateVectorized
            || (remark.line >= update && remark.line <= update + 1 && remark.kind == RemarkKind::Success
                && remark.message.startsWith(QLatin1String("loop vectorized")));
    }
    QVERIFY2(shapeMissed && updateVectorized, qPrintable(remarksText(built)));
    // The loop of sines says why GCC did not vectorise it, on its line.
    bool why = false;
    for (const ExampleRemarks::Remark &remark : built)
        why = why || (remark.line == shape && remark.message.startsWith(QLatin1String("not vectorized: ")));
    QVERIFY2(why, qPrintable(remarksText(built)));
}

QTEST_GUILESS_MAIN(tst_ExampleRemarks)
#include "tst_exampleremarks.moc"
