/*
 * Checks the classifiers and advice functions from advice.h against tables of figures and expected
 * texts. Except for energy(), which makes its calls directly, a test slot runs once per row that
 * its _data partner adds, fetching the columns by name and comparing the result. The functions
 * that return an AdvicePair go through compareAdvice(), which looks at both places of the pair, so
 * the order of the sentences is tested too. Many rows sit right at a threshold, and NaN stands for
 * a figure the profile does not hold. No state passes from one row or slot to the next.
 */
#include "report/model/advice.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Ordered comparisons with NaN are false, so code that tests a figure with < or > takes its other
// branch without notice. The NaN rows pin down what must come out then.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Both advices by a leading fragment each; "" is no advice.
void compareAdvice(const AdvicePair &advice, const QString &first, const QString &second)
{
    // An empty expectation needs its own exact comparison: startsWith("") is true for any string,
    // so the prefix test would let unexpected advice pass. QString() equals both a null and an
    // empty string. A failing check returns from this helper only, so a wrong first advice leaves
    // the second unchecked, while the calling slot carries on after the call.
    if (first.isEmpty())
        QCOMPARE(advice.first, QString());
    else
        QVERIFY2(advice.first.startsWith(first), qPrintable(advice.first));
    if (second.isEmpty())
        QCOMPARE(advice.second, QString());
    else
        QVERIFY2(advice.second.startsWith(second), qPrintable(advice.second));
}

} // namespace

// Qt Test pairs a slot with its table by name: the slot's name plus _data. A renamed slot needs
// its _data function renamed with it, or it runs without rows and its QFETCH finds nothing.
class TestAdvice : public QObject
{
    Q_OBJECT

private slots:
    void classifiers_data();
    void classifiers();
    void classifyCpuNames_data();
    void classifyCpuNames();
    void overview_data();
    void overview();
    void cpu_data();
    void cpu();
    void openmpAndThreads_data();
    void openmpAndThreads();
    void memory_data();
    void memory();
    void gpus_data();
    void gpus();
    void energy();
    void energyFigures_data();
    void energyFigures();
    void linuxPerf_data();
    void linuxPerf();
    void adviceCount_data();
    void adviceCount();
};

void TestAdvice::classifiers_data()
{
    // The values of a row are streamed in the order in which the columns are added here, and their
    // types must match the column types. This is why whole figures are written as 90.0 rather than
    // 90. String literals are accepted for QString columns.
    QTest::addColumn<QString>("classifier");
    QTest::addColumn<double>("figure");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("fragment");

    // The bounds belong to the lower class: 90 is still "high" and 90.01 is "very high", and in
    // the same way 50 is "low" and 30 "very low".
    QTest::newRow("cpu 90") << "cpu" << 90.0 << "high" << "check the CPU performance section for advice";
    QTest::newRow("cpu 90.01") << "cpu" << 90.01 << "very high" << "check the CPU performance section for advice";
    QTest::newRow("cpu 50") << "cpu" << 50.0 << "low" << "consider improving MPI or I/O performance first";
    QTest::newRow("cpu 30") << "cpu" << 30.0 << "very low" << "focus on improving MPI or I/O performance first";
    // Without a figure the CPU share gets the lowest class and its advice, whereas a missing I/O
    // share is "negligible" and a missing memory figure is "high".
    QTest::newRow("cpu nan") << "cpu" << NaN << "very low" << "focus on improving MPI or I/O performance first";
    QTest::newRow("cpu python nan") << "cpu-python" << NaN << "very low"
                                    << "focus on improving Python Interpreter, MPI or I/O performance first";
    QTest::newRow("cpu python 40") << "cpu-python" << 40.0 << "low"
                                   << "consider improving Python Interpreter, MPI or I/O performance first";
    QTest::newRow("mpi 70") << "mpi" << 70.0 << "high" << "check the MPI breakdown for advice on reducing it";
    QTest::newRow("mpi 30") << "mpi" << 30.0 << "low" << "this code may benefit from a higher process count";
    QTest::newRow("mpi 15") << "mpi" << 15.0 << "very low" << "this code may benefit from a higher process count";
    // Exactly 0 is a class of its own for I/O. The smallest positive share, here 0.001, already
    // counts as "very low" and brings the remark about MPI wait times.
    QTest::newRow("io 0") << "io" << 0.0 << "negligible" << "there's no need to investigate I/O performance";
    QTest::newRow("io 0.001") << "io" << 0.001 << "very low" << "however single-process I/O may cause MPI wait times";
    QTest::newRow("io 5.01") << "io" << 5.01 << "low" << "check the I/O breakdown section for optimization advice";
    QTest::newRow("io 50.5") << "io" << 50.5 << "very high" << "check the I/O breakdown section for optimization advice";
    QTest::newRow("io nan") << "io" << NaN << "negligible" << "there's no need to investigate I/O performance";
    // A breakdown without advice is not one to send the reader to.
    QTest::newRow("mpi 70 unadvised") << "mpi-unadvised" << 70.0 << "high" << "";
    // Only texts that point to the breakdown depend on the flag. The advice for 30 speaks of the
    // process count, so it stays when the breakdown has nothing to say.
    QTest::newRow("mpi 30 unadvised") << "mpi-unadvised" << 30.0 << "low" << "this code may benefit from a higher process count";
    QTest::newRow("io 5.01 unadvised") << "io-unadvised" << 5.01 << "low" << "";
    QTest::newRow("io 0.001 unadvised") << "io-unadvised" << 0.001 << "very low" << "however single-process I/O may cause MPI wait times";
    QTest::newRow("python 5") << "python" << 5.0 << "negligible" << "focus on improving compute, MPI or I/O performance first";
    QTest::newRow("python 5.5") << "python" << 5.5 << "very low" << "focus on improving compute, MPI or I/O performance first";
    QTest::newRow("python 31") << "python" << 31.0 << "low" << "consider improving compute, MPI or I/O performance first";
    QTest::newRow("python 91") << "python" << 91.0 << "very high" << "consider moving more logic to compiled libraries";
    // Memory bounds belong to the upper class, the reverse of the CPU ones: 70 is "high" and 69.99
    // drops to "modest". This classifier gives a word without advice, so the fragment column is
    // empty in its rows.
    QTest::newRow("memory 70") << "memory" << 70.0 << "high" << "";
    QTest::newRow("memory 69.99") << "memory" << 69.99 << "modest" << "";
    QTest::newRow("memory 49") << "memory" << 49.0 << "low" << "";
    QTest::newRow("memory 29") << "memory" << 29.0 << "very low" << "";
    QTest::newRow("memory nan") << "memory" << NaN << "high" << "";
}

void TestAdvice::classifiers()
{
    QFETCH(QString, classifier);
    QFETCH(double, figure);
    QFETCH(QString, word);
    QFETCH(QString, fragment);

    Classification result;
    // The name in the row selects the call. Any name without a branch ends in the final else and
    // is judged as memory, so a new classifier needs its branch before that. classifyMemory()
    // gives just the word, which is paired with an empty string so that the two comparisons below
    // serve every case.
    if (classifier == QLatin1String("cpu"))
        result = classifyCpu(figure, false, false);
    else if (classifier == QLatin1String("cpu-python"))
        result = classifyCpu(figure, false, true);
    else if (classifier == QLatin1String("mpi"))
        result = classifyMpi(figure);
    else if (classifier == QLatin1String("mpi-unadvised"))
        result = classifyMpi(figure, false);
    else if (classifier == QLatin1String("io"))
        result = classifyIo(figure);
    else if (classifier == QLatin1String("io-unadvised"))
        result = classifyIo(figure, false);
    else if (classifier == QLatin1String("python"))
        result = classifyPython(figure);
    else
        result = {classifyMemory(figure), QString()};
    // Both parts are compared in full, not by a leading fragment as in compareAdvice(), so a
    // change of wording in a classifier must be repeated in the table.
    QCOMPARE(result.first, word);
    QCOMPARE(result.second, fragment);
}

void TestAdvice::classifyCpuNames_data()
{
    QTest::addColumn<double>("compute");
    QTest::addColumn<bool>("accelerators");
    QTest::addColumn<bool>("cpuAdvises");
    QTest::addColumn<bool>("acceleratorsAdvise");
    QTest::addColumn<QString>("fragment");

    const QString both = QStringLiteral("check the CPU and accelerators sections for advice");
    const QString cpu = QStringLiteral("check the CPU performance section for advice");
    QTest::newRow("accelerators") << 95.0 << true << true << true << both;
    // The flag for accelerator advice is set here, yet without accelerators their section is not
    // named: presence and advice are both required.
    QTest::newRow("cpu") << 95.0 << false << true << true << cpu;
    // A section without advice is not named; with none left the word stands
    // alone.
    QTest::newRow("cpu without advice") << 95.0 << false << false << true << "";
    QTest::newRow("accelerators without advice") << 60.0 << true << true << false << cpu;
    QTest::newRow("cpu without advice, accelerators") << 75.0 << true << false << true
                                                      << "check the accelerators sections for advice";
    QTest::newRow("no section advises") << 95.0 << true << false << false << "";
    // At 40 the text sends the reader to MPI or I/O rather than to a section of the CPU, so it
    // does not depend on the two advice flags.
    QTest::newRow("low without advice") << 40.0 << false << false << false
                                        << "consider improving MPI or I/O performance first";
}

void TestAdvice::classifyCpuNames()
{
    QFETCH(double, compute);
    QFETCH(bool, accelerators);
    QFETCH(bool, cpuAdvises);
    QFETCH(bool, acceleratorsAdvise);
    QFETCH(QString, fragment);
    // Only the text is checked here; the word for the share is covered by classifiers(). The third
    // argument, false, selects the wording without the Python interpreter.
    QCOMPARE(classifyCpu(compute, accelerators, false, cpuAdvises, acceleratorsAdvise).second,
             fragment);
}

void TestAdvice::overview_data()
{
    QTest::addColumn<double>("mpi");
    QTest::addColumn<QString>("advice");

    // The share 15 lies within the range up to 30 as well, and must get the stronger "very little"
    // wording. Both bounds are inclusive: 30 still has advice and 30.01 has none.
    QTest::newRow("15") << 15.0 << "As very little time";
    QTest::newRow("30") << 30.0 << "As little time";
    QTest::newRow("30.01") << 30.01 << "";
    QTest::newRow("nan") << NaN << "";
}

void TestAdvice::overview()
{
    QFETCH(double, mpi);
    QFETCH(QString, advice);
    const QString result = overviewAdvice(mpi);
    if (advice.isEmpty())
        QCOMPARE(result, QString());
    else
        QVERIFY2(result.startsWith(advice), qPrintable(result));
    // The leading fragment ends before the link to the MPI figure, so the span is looked for
    // separately. Rows without advice have no span to find.
    if (!advice.isEmpty())
        QVERIFY(result.contains(QLatin1String("<span class=\"mpi\">MPI</span>")));
}

void TestAdvice::cpu_data()
{
    QTest::addColumn<double>("compute");
    QTest::addColumn<double>("singleCore");
    QTest::addColumn<double>("scalar");
    QTest::addColumn<double>("vector");
    QTest::addColumn<double>("mem");
    QTest::addColumn<double>("waitingAcc");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QString nothing = QStringLiteral("No measurable time is spent in <span class=\"cpu\">");
    const QString memoryBound = QStringLiteral("The per-core performance is <span class=\"cpu.memPercent\">memory-bound");
    const QString arithmetic = QStringLiteral("The per-core performance is <span class=\"cpu.scalarNumPercent\">arithmetic-bound");
    const QString optimised = QStringLiteral("The CPU performance appears well-optimized");
    const QString serial = QStringLiteral("Per-process performance is dominated");
    const QString accelerators = QStringLiteral("Most of the time is spent <span class=\"cpu.waitingAccPercent\">");

    // Below 0.05 the compute share is not measurable, and that sentence stands alone. The other
    // figures are chosen to tempt: 60 on a single core and 80 waiting for accelerators would each
    // add a sentence in a row with enough compute time. At 0.05 the normal verdict is given.
    QTest::newRow("compute 0.04") << 0.04 << 60.0 << 1.0 << 1.0 << 50.0 << 80.0 << nothing << "";
    QTest::newRow("compute 0.05") << 0.05 << 0.0 << 1.0 << 1.0 << 1.0 << 0.0 << arithmetic << "";
    // Memory-bound needs more memory time than scalar and vector together. Here 10 + 30 = 40
    // equals the 40 of memory, so the verdict is not memory-bound, and with vector above scalar it
    // is well-optimized. The next row loses the vector part, so 40 is more than 10 and the verdict
    // changes.
    QTest::newRow("mem equals scalar+vector") << 50.0 << 0.0 << 10.0 << 30.0 << 40.0 << 0.0 << optimised << "Significant time is spent on";
    QTest::newRow("no vector") << 50.0 << 0.0 << 10.0 << 0.0 << 40.0 << 0.0 << memoryBound << "No time is spent in";
    // This row and the next differ only in the scalar share. With vector at 0.05, a scalar share
    // of 0.02 brings no second sentence and 0.03 does.
    QTest::newRow("scalar 0.02") << 50.0 << 0.0 << 0.02 << 0.05 << 10.0 << 0.0 << memoryBound << "";
    QTest::newRow("scalar 0.03") << 50.0 << 0.0 << 0.03 << 0.05 << 10.0 << 0.0 << memoryBound << "Little time is spent in";
    // The single-core sentence needs a figure strictly between the limits: neither 50 nor 99
    // brings it, and 60 does.
    QTest::newRow("singleCore 99") << 50.0 << 99.0 << 1.0 << 10.0 << 1.0 << 0.0 << optimised << "";
    QTest::newRow("singleCore 50") << 50.0 << 50.0 << 1.0 << 10.0 << 1.0 << 0.0 << optimised << "";
    QTest::newRow("singleCore 60") << 50.0 << 60.0 << 1.0 << 10.0 << 1.0 << 0.0 << serial << optimised;
    // The accelerator sentence includes its limit of 50 and goes in front of the verdict, which
    // moves to the second place.
    QTest::newRow("waitingAcc 50") << 50.0 << 0.0 << 1.0 << 10.0 << 1.0 << 50.0 << accelerators << optimised;
    // The pair has room for two sentences. The verdict "well-optimized" is moved back by the
    // single-core sentence, and that one by the accelerator sentence, so the verdict drops out.
    // Changing the order of these steps in cpuAdvice() would change this result.
    QTest::newRow("both pushed") << 50.0 << 60.0 << 1.0 << 10.0 << 1.0 << 50.0 << accelerators << serial;
    // Without the instruction mix (a profile without its metrics) there is
    // no verdict on it, and the other sentences still come.
    QTest::newRow("all nan") << NaN << NaN << NaN << NaN << NaN << NaN << "" << "";
    QTest::newRow("no instruction mix") << 50.0 << 0.0 << NaN << NaN << NaN << 0.0 << "" << "";
    QTest::newRow("no instruction mix serial") << 50.0 << 60.0 << NaN << NaN << NaN << 0.0 << serial << "";
    QTest::newRow("no instruction mix waiting") << 50.0 << 0.0 << NaN << NaN << NaN << 60.0 << accelerators << "";
    // One missing figure of the three is enough to withhold the verdict, even where the other two
    // seem to settle it: scalar 10 against vector 1 would otherwise look arithmetic-bound.
    QTest::newRow("no memory figure") << 50.0 << 0.0 << 10.0 << 1.0 << NaN << 0.0 << "" << "";
    QTest::newRow("no vector figure") << 50.0 << 0.0 << 1.0 << NaN << 40.0 << 0.0 << "" << "";
    QTest::newRow("no scalar figure") << 50.0 << 0.0 << NaN << 10.0 << 40.0 << 0.0 << "" << "";
}

void TestAdvice::cpu()
{
    QFETCH(double, compute);
    QFETCH(double, singleCore);
    QFETCH(double, scalar);
    QFETCH(double, vector);
    QFETCH(double, mem);
    QFETCH(double, waitingAcc);
    QFETCH(QString, first);
    QFETCH(QString, second);
    compareAdvice(cpuAdvice(compute, singleCore, scalar, vector, mem, waitingAcc), first, second);
}

void TestAdvice::openmpAndThreads_data()
{
    QTest::addColumn<bool>("openmp");
    QTest::addColumn<double>("share");
    QTest::addColumn<double>("overhead");
    QTest::addColumn<double>("utilisation");
    QTest::addColumn<double>("load");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // A load of exactly 0 ends the advice, although an overhead of 30 and a utilisation of 120
    // would bring two sentences at a load of 100. A missing load is treated differently: the rows
    // with NaN keep those sentences that do not need it.
    QTest::newRow("openmp load 0") << true << 10.0 << 30.0 << 120.0 << 0.0 << "" << "";
    QTest::newRow("threads load 0") << false << 10.0 << 30.0 << 120.0 << 0.0 << "" << "";
    // A load the profile does not hold is no reason to stop, nor one to
    // praise: nothing is known of the other jobs on the nodes.
    QTest::newRow("openmp load nan") << true << 10.0 << 10.0 << 100.0 << NaN << "" << "";
    QTest::newRow("threads load nan") << false << 10.0 << 10.0 << 100.0 << NaN << "" << "";
    QTest::newRow("openmp load nan unused cores") << true << 10.0 << 10.0 << 50.0 << NaN
        << "<span class=\"openmp.physicalCoreUtilizationPercent\">Physical core utilization</span> is low and some cores"
        << "";
    QTest::newRow("openmp sync oversubscribed") << true << 10.0 << 30.0 << 120.0 << 100.0
        << "Significant time is spent <span class=\"openmp.overheadPercent\">synchronizing</span> threads in parallel regions."
        << "Multiple <span class=\"openmp.physicalCoreUtilizationPercent\">OpenMP threads per physical core</span>";
    // The same figures as in the OpenMP row above, but the threads variant follows up with the
    // possible cause instead of a remark on several threads per core.
    QTest::newRow("threads sync oversubscribed") << false << 10.0 << 30.0 << 120.0 << 100.0
        << "Significant time is spent <span class=\"threads.syncPercent\">synchronizing</span> threads. Check which locks"
        << "This may be a sign of overly fine-grained parallelism or of workload imbalance between threads.";
    QTest::newRow("openmp none") << true << 0.04 << 0.0 << 0.0 << 100.0 << "No measurable time is spent in OpenMP regions." << "";
    // The sentence on the system load is independent of the thread figures, so it still comes when
    // no multithreaded time was measured.
    QTest::newRow("threads none loaded") << false << 0.0 << 0.0 << 95.0 << 130.0
        << "No measurable time is spent in multithreaded code." << "The system load is high. Check that other jobs";
    QTest::newRow("openmp unused cores") << true << 10.0 << 10.0 << 50.0 << 130.0
        << "<span class=\"openmp.physicalCoreUtilizationPercent\">Physical core utilization</span> is low and some cores"
        << "The system load is high - multiple threads";
    // Praise needs the figures it is drawn from; the load's sentence needs
    // only the load.
    QTest::newRow("openmp utilisation nan") << true << 10.0 << 10.0 << NaN << 100.0 << "" << "";
    QTest::newRow("openmp overhead nan") << true << 10.0 << NaN << 100.0 << 100.0 << "" << "";
    QTest::newRow("openmp share nan") << true << NaN << 10.0 << 100.0 << 100.0 << "" << "";
    // With no utilisation there is no sentence before the one on the load, so that one takes the
    // first place. In the "openmp unused cores" row it comes second.
    QTest::newRow("openmp utilisation nan loaded") << true << 10.0 << 10.0 << NaN << 130.0
        << "The system load is high. Check that other jobs" << "";
    QTest::newRow("threads utilisation nan") << false << 10.0 << 10.0 << NaN << 100.0 << "" << "";
    QTest::newRow("threads sync nan") << false << 10.0 << NaN << 100.0 << 100.0 << "" << "";
    QTest::newRow("threads compute nan") << false << NaN << 10.0 << 100.0 << 100.0 << "" << "";
    // The synchronisation sentence stands on its figure; the guess that
    // follows it only where no missing figure hid another cause.
    const QString openmpSync = QStringLiteral("Significant time is spent <span class=\"openmp.overheadPercent\">synchronizing</span>");
    const QString threadsSync = QStringLiteral("Significant time is spent <span class=\"threads.syncPercent\">synchronizing</span>");
    QTest::newRow("openmp sync load nan") << true << 10.0 << 30.0 << 50.0 << NaN << openmpSync << "";
    QTest::newRow("openmp sync utilisation nan") << true << 10.0 << 30.0 << NaN << 100.0 << openmpSync << "";
    QTest::newRow("openmp sync known") << true << 10.0 << 30.0 << 80.0 << 100.0 << openmpSync
        << "This may be a sign of overly fine-grained parallelism (OpenMP regions in tight loops)";
    QTest::newRow("threads sync load nan") << false << 10.0 << 30.0 << 50.0 << NaN << threadsSync << "";
    // The threads variant still offers its guess without a utilisation, while openmpAdvice()
    // withholds it: there a utilisation of 120 would have given another cause, and here it does
    // not. A missing load silences the guess in both.
    QTest::newRow("threads sync utilisation nan") << false << 10.0 << 30.0 << NaN << 100.0 << threadsSync
        << "This may be a sign of overly fine-grained parallelism or of workload imbalance between threads.";
}

void TestAdvice::openmpAndThreads()
{
    QFETCH(bool, openmp);
    QFETCH(double, share);
    QFETCH(double, overhead);
    QFETCH(double, utilisation);
    QFETCH(double, load);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Both functions take their figures in the same order, so one table serves them. For threads
    // the share column holds the compute share and the overhead column the synchronisation share.
    compareAdvice(openmp ? openmpAdvice(share, overhead, utilisation, load)
                         : threadsAdvice(share, overhead, utilisation, load),
                  first, second);
}

void TestAdvice::memory_data()
{
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("nodePeak");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QString c = QStringLiteral("The <span class=\"memory.nodePeakPercent\">peak node memory usage</span> is low.");
    const QString d = QStringLiteral("There is <span class=\"memory.mean\">significant variation</span>");
    // A process peak of 0 means there is nothing to advise on, even with a node peak of 40 that
    // would count as low.
    QTest::newRow("peak 0") << 1.0 << 0.0 << 40.0 << 4 << "" << "";
    // The peak is three times the mean in this row, as in the unbalanced ones, but with a single
    // process there is no variation between processes to report, so only the node peak matters.
    QTest::newRow("one process high") << 1.0 << 3.0 << 80.0 << 1 << "The peak node memory usage is high. You can use" << "";
    QTest::newRow("one process low") << 1.0 << 3.0 << 40.0 << 1 << "The <span class=\"memory.nodePeakPercent\">peak node memory</span> usage is low." << "";
    // Variation is reported before the low node peak. A peak of 3 against a mean of 1 counts as
    // unbalanced, and 1.2 against 1 does not.
    QTest::newRow("four unbalanced low") << 1.0 << 3.0 << 40.0 << 4 << d << c;
    QTest::newRow("four balanced low") << 1.0 << 1.2 << 40.0 << 4 << c << "";
    // A mean of 0 with a peak above it must count as variation too. With the node peak high, the
    // sentence on low usage does not follow.
    QTest::newRow("four mean 0 high") << 0.0 << 3.0 << 80.0 << 4 << d << "";
    QTest::newRow("four balanced high") << 1.0 << 1.2 << 80.0 << 4 << "The memory usage is <span class=\"memory.nodePeakPercent\">high</span>" << "";
    // A node peak the profile does not hold is no figure to advise on, as a
    // peak of 0 is none.
    QTest::newRow("node peak 0") << 1.0 << 3.0 << 0.0 << 4 << "" << "";
    QTest::newRow("nan node peak one process") << 1.0 << 3.0 << NaN << 1 << "" << "";
    QTest::newRow("nan node peak balanced") << 1.0 << 1.2 << NaN << 4 << "" << "";
    QTest::newRow("nan node peak unbalanced") << 1.0 << 3.0 << NaN << 4 << "" << "";
    QTest::newRow("nan node peak nan process memory") << NaN << NaN << NaN << 2 << "" << "";
    // Without the process memory figures nothing is known of their balance.
    QTest::newRow("four nan process memory low") << NaN << NaN << 40.0 << 4 << c << "";
    // The sentence for high usage in a balanced run must not appear when the balance is unknown.
    // The low one makes no statement on balance, so it is given without the process figures, as in
    // the row above.
    QTest::newRow("four nan process memory high") << NaN << NaN << 80.0 << 4 << "" << "";
    QTest::newRow("four nan mean high") << NaN << 3.0 << 80.0 << 4 << "" << "";
}

void TestAdvice::memory()
{
    QFETCH(double, mean);
    QFETCH(double, peak);
    QFETCH(double, nodePeak);
    QFETCH(int, processes);
    QFETCH(QString, first);
    QFETCH(QString, second);
    compareAdvice(memAdvice(mean, peak, nodePeak, processes), first, second);
}

void TestAdvice::gpus_data()
{
    QTest::addColumn<bool>("cuda");
    QTest::addColumn<double>("inUse");
    QTest::addColumn<double>("peakMemory");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // With no GPU in use the memory figure is not commented on, although 10 is below the 20 that
    // is called very low in the next row.
    QTest::newRow("cuda unused") << true << 0.0 << 10.0 << "<span class=\"cuda.gpusInUsePercent\">GPUs are available</span>" << "";
    QTest::newRow("cuda low") << true << 40.0 << 20.0 << "<span class=\"cuda.gpusInUsePercent\">GPU utilization</span> is low"
                              << "The <span class=\"cuda.peakMemoryPercent\">peak GPU memory usage</span> is very low.";
    QTest::newRow("cuda good") << true << 80.0 << 60.0 << "<span class=\"cuda.gpusInUsePercent\">GPU utilization</span> is good. Use the NVIDIA" << "";
    QTest::newRow("rocm acceptable") << false << 60.0 << 60.0 << "<span class=\"rocm.gpusInUsePercent\">GPU utilization</span> is acceptable." << "";
    // Low utilisation comes before the memory sentence, but good utilisation comes after it: with
    // 80 in use and 40 of memory, the memory is the thing to act on.
    QTest::newRow("rocm memory") << false << 80.0 << 40.0 << "The <span class=\"rocm.peakMemoryPercent\">peak GPU memory usage</span> is low."
                                 << "<span class=\"rocm.gpusInUsePercent\">GPU utilization</span> is good.";
}

void TestAdvice::gpus()
{
    QFETCH(bool, cuda);
    QFETCH(double, inUse);
    QFETCH(double, peakMemory);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const AdvicePair advice = cuda ? cudaAdvice(inUse, peakMemory) : rocmAdvice(inUse, peakMemory);
    compareAdvice(advice, first, second);
    // A prefix match would not notice text added after "is good.", such as the hint about NVIDIA
    // tools that the CUDA sentence carries. The full comparison makes sure that the ROCm sentence
    // ends there.
    if (!cuda && !second.isEmpty())
        QCOMPARE(advice.second, second);
}

void TestAdvice::energy()
{
    // With neither CPU nor accelerator power measured, the missing figures do not matter and the
    // usage is called optimal. Compare the last row of energyFigures_data(), where accelerator
    // power is measured but no usage is known, and nothing is said.
    compareAdvice(energyAdvice(false, false, QString(), QString(), QString(), NaN, NaN, NaN, NaN,
                               NaN, NaN),
                  QStringLiteral("Energy usage appears to be optimal."), QString());
    // The note is kept whole and takes the first place. The CPU and memory figures of 60 match the
    // "memory wait" row of energyFigures_data(), but the sentence on wasted energy takes the one
    // place left.
    const AdvicePair noted = energyAdvice(true, false, QStringLiteral("A note."), QString(),
                                          QString(), 40, 40, 60, 60, NaN, NaN);
    QCOMPARE(noted.first, QStringLiteral("A note."));
    QVERIFY(noted.second.startsWith(QLatin1String("Significant energy is wasted")));
    // The two texts come back in the reverse of their argument order: the CPU text first, then the
    // system one. Swapping the arguments in a call would compile without complaint, as both are
    // strings.
    compareAdvice(energyAdvice(false, true, QString(), QStringLiteral("system"),
                               QStringLiteral("cpu"), NaN, NaN, NaN, NaN, 0.5, NaN),
                  QStringLiteral("cpu"), QStringLiteral("system"));
    // One known accelerator figure is enough: the CUDA figure is missing, and the ROCm usage of 10
    // alone brings the sentence.
    compareAdvice(energyAdvice(false, true, QString(), QString(), QString(), NaN, NaN, NaN, NaN,
                               NaN, 10),
                  QStringLiteral("The <span class=\"energy.accPercent\">accelerator</span> usage "
                                 "is low. Increasing the <span class=\"energy.accPercent\">"),
                  QString());
}

void TestAdvice::energyFigures_data()
{
    QTest::addColumn<bool>("cpuPower");
    QTest::addColumn<bool>("accPower");
    QTest::addColumn<double>("nodePeak");
    QTest::addColumn<double>("mpi");
    QTest::addColumn<double>("energyCpu");
    QTest::addColumn<double>("mem");
    QTest::addColumn<double>("cudaInUse");
    QTest::addColumn<double>("rocmInUse");
    QTest::addColumn<QString>("first");

    const QString optimal = QStringLiteral("Energy usage appears to be optimal.");
    QTest::newRow("cpu figures") << true << false << 80.0 << 10.0 << 60.0 << 10.0 << NaN << NaN << optimal;
    QTest::newRow("memory wait") << true << false << 80.0 << 10.0 << 60.0 << 60.0 << NaN << NaN
                                 << "Significant time is spent waiting for memory accesses.";
    // A test that a missing figure leaves undecided leaves the usage not
    // known to be optimal; one that a known figure fails is decided.
    QTest::newRow("no memory figure") << true << false << 80.0 << 10.0 << 60.0 << NaN << NaN << NaN << "";
    // With a node peak of 40, wasted energy depends on the MPI share, which is missing, so the
    // usage cannot be called optimal.
    QTest::newRow("no mpi figure") << true << false << 40.0 << NaN << 10.0 << 10.0 << NaN << NaN << "";
    QTest::newRow("no node peak") << true << false << NaN << 40.0 << 10.0 << 10.0 << NaN << NaN << "";
    // Two figures are missing, but neither can change the outcome: the node peak of 80 rules out
    // the sentence on wasted energy whatever the MPI share is, and the CPU energy of 10 rules out
    // the one on memory waits.
    QTest::newRow("missing figures ruled out") << true << false << 80.0 << NaN << 10.0 << NaN << NaN << NaN << optimal;
    // CPU power is not measured here, so the four missing CPU figures are ignored, and the CUDA
    // usage of 50 decides without a ROCm figure.
    QTest::newRow("accelerators used") << false << true << NaN << NaN << NaN << NaN << 50.0 << NaN << optimal;
    QTest::newRow("no accelerator usage") << false << true << NaN << NaN << NaN << NaN << NaN << NaN << "";
}

void TestAdvice::energyFigures()
{
    QFETCH(bool, cpuPower);
    QFETCH(bool, accPower);
    QFETCH(double, nodePeak);
    QFETCH(double, mpi);
    QFETCH(double, energyCpu);
    QFETCH(double, mem);
    QFETCH(double, cudaInUse);
    QFETCH(double, rocmInUse);
    QFETCH(QString, first);
    // The three text arguments are left empty so that a sentence can come only from the figures.
    // The second place is expected to be empty in every row, also in those that expect no first
    // advice.
    compareAdvice(energyAdvice(cpuPower, accPower, QString(), QString(), QString(), nodePeak, mpi,
                               energyCpu, mem, cudaInUse, rocmInUse),
                  first, QString());
}

void TestAdvice::linuxPerf_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<double>("cpi");
    // These columns are quint64, and the types are checked when a row is streamed, so the counts
    // in the rows are cast rather than written as plain int literals.
    QTest::addColumn<quint64>("a");
    QTest::addColumn<quint64>("b");
    QTest::addColumn<quint64>("c");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QString cpiSpan = QStringLiteral("<span class=\"com.zorvane.metrics.perf.cycles_per_instruction\">Cycles per instruction</span> is ");
    // A ratio that is above 2 only by a rounding error is still "moderate", so the comparison has
    // to allow a small tolerance.
    QTest::newRow("2.0000000001 moderate") << 1 << 2.0000000001 << quint64(1) << quint64(1) << quint64(1)
                                           << cpiSpan + "moderate." << "The per-core performance looks arithmetic-bound.";
    // A ratio of 0 means no usable figure, and the verdict on the counts is left out with it,
    // although 9 against 1 + 1 would be memory-bound.
    QTest::newRow("cpi 0") << 1 << 0.0 << quint64(1) << quint64(1) << quint64(9) << "" << "";
    QTest::newRow("cpi 2.5 memory-bound") << 1 << 2.5 << quint64(1) << quint64(2) << quint64(9)
                                          << cpiSpan + "high." << "The per-core performance looks memory-bound.";
    QTest::newRow("optimised") << 1 << 0.5 << quint64(1) << quint64(4) << quint64(1)
                               << cpiSpan + "low, which is good." << "The CPU performance appears well-optimized";
    // In 64-bit unsigned arithmetic 2 plus the largest value wraps round to 1, and the third count
    // of 5 would then exceed the sum and look memory-bound. The expected verdict holds only if the
    // sum is kept from wrapping.
    QTest::newRow("sum past the largest count") << 1 << 0.5 << quint64(2) << std::numeric_limits<quint64>::max() << quint64(5)
                                                << cpiSpan + "low, which is good." << "The CPU performance appears well-optimized";
    QTest::newRow("backend 60") << 2 << 1.5 << quint64(60) << quint64(10) << quint64(0)
                                << cpiSpan + "moderate." << "A high number of cycles are stalled in the CPU. A high amount";
    // The stall limit of 50 is inclusive and applies to each count by itself: 49 and 49 bring no
    // sentence although they add up to 98. The rows that follow reach 50 in both counts and then
    // in the second alone, which changes the wording from "or" to "could".
    QTest::newRow("both 49") << 2 << 1.5 << quint64(49) << quint64(49) << quint64(0) << cpiSpan + "moderate." << "";
    QTest::newRow("both 50") << 2 << 1.5 << quint64(50) << quint64(50) << quint64(0)
                             << cpiSpan + "moderate." << "A high number of cycles are stalled in the CPU. Instruction cache misses or";
    QTest::newRow("frontend 50") << 2 << 1.5 << quint64(0) << quint64(50) << quint64(0)
                                 << cpiSpan + "moderate." << "A high number of cycles are stalled in the CPU. Instruction cache misses could";
    QTest::newRow("stalls cpi nan") << 2 << NaN << quint64(60) << quint64(60) << quint64(0) << "" << "";
}

void TestAdvice::linuxPerf()
{
    QFETCH(int, form);
    QFETCH(double, cpi);
    QFETCH(quint64, a);
    QFETCH(quint64, b);
    QFETCH(quint64, c);
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The second form takes just two counts, so column c is a filler in its rows. Any form other
    // than 1 selects it.
    compareAdvice(form == 1 ? linuxPerfAdvice1(cpi, a, b, c) : linuxPerfAdvice2(cpi, a, b), first,
                  second);
}

void TestAdvice::adviceCount_data()
{
    QTest::addColumn<double>("figure");
    QTest::addColumn<quint64>("count");

    // The fraction is cut off, not rounded: 30.9 becomes 30.
    QTest::newRow("30.9") << 30.9 << quint64(30);
    QTest::newRow("nan") << NaN << quint64(0);
    QTest::newRow("negative") << -5.0 << quint64(0);
    // Converting a double outside the range of the integer type is undefined in C++, so such
    // figures must be limited before the cast. Infinity and 2^64, which is one more than the
    // largest count, both give that largest count; NaN and negative figures give 0.
    QTest::newRow("infinite") << Inf << std::numeric_limits<quint64>::max();
    QTest::newRow("2^64") << 18446744073709551616.0 << std::numeric_limits<quint64>::max();
    // This value is exact as a double and too large for a signed 64-bit integer, so a conversion
    // that went through a signed type would show here.
    QTest::newRow("2^63") << 9223372036854775808.0 << quint64(9223372036854775808ull);
}

void TestAdvice::adviceCount()
{
    QFETCH(double, figure);
    QFETCH(quint64, count);
    // Inside the class the plain name finds this slot, so the :: is needed to reach the function
    // under test. The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(quint64(::adviceCount(figure)), count);
}

// The tests need no display, so the main function is built on QCoreApplication. The class with
// Q_OBJECT is defined in a .cpp file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestAdvice)
#include "tst_advice.moc"
