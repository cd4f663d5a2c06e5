/*
 * Checks the activity categories in two ways: as fixed data (order, labels, flags, families, sets)
 * and as the result of categorising one frame from its function name and the category already in
 * force. Table slots feed rows to the slot they are named after, and the other slots query the
 * phylum directly. Categories are looked up and compared by debug name, so a failure prints a
 * readable name. The slots work on the phylum that one accessor returns, and the user pattern slot
 * changes its state through environment variables. That slot therefore refreshes the phylum before
 * it compares and again once its settings have gone out of scope.
 */
#include "common/utils/position.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "testing/envsetting.h"

#include <QtTest>

// The activity categories as data, and the categorisation of one frame.
class tst_ApplicationActivityCategoryPhylum : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through the meta-object and calls a slot ending in _data before
    // its namesake, which then runs once per row. Renaming one of a pair without the other breaks
    // the link.
    void categories_data();
    void categories();
    void families();
    void orders();
    void sets();
    void categorise_data();
    void categorise();
    void userPatterns_data();
    void userPatterns();

private:
    static ApplicationActivityCategoryPhylum &phylum()
    {
        return ApplicationActivityCategoryPhylum::instance();
    }
    // Keeps the order of the input, so comparing the result with a list checks sequence as well as
    // membership.
    static QStringList names(const QVector<CategoryRef> &order)
    {
        QStringList result;
        for (const CategoryRef &c : order)
            result << c.debugString();
        return result;
    }
};

void tst_ApplicationActivityCategoryPhylum::categories_data()
{
    // The values streamed into a row must follow these columns in number, order and type, and
    // QFETCH must use the same names and types.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("family");
    // Row order is part of the expectation, since a row's index is the position its category must
    // have. The flags column uses the bit layout that categories() packs: 0x11B is 0x100 + 0x10 +
    // 0x08 + 0x02 + 0x01, and 0x113 is the same without the main-thread-only bit 0x08. An empty
    // family means the category belongs to none.
    const struct { const char *name; const char *json; const char *label; int flags; const char *family; } rows[] = {
        {"NONE", "normal_compute", "Main thread compute", 0x08, ""},
        {"MPI_P2P_MAIN_THREAD", "point_to_point_mpi", "point-to-point MPI", 0x11B, "MPI_NORMAL"},
        {"MPI_COLLECTIVE_MAIN_THREAD", "collective_mpi", "collective MPI", 0x11B, "MPI_NORMAL"},
        {"MPI_P2P_IN_OMP", "point_to_point_mpi_openmp", "point-to-point MPI from OpenMP", 0x113, "MPI_IN_OMP"},
        {"MPI_COLLECTIVE_IN_OMP", "collective_mpi_openmp", "collective MPI from OpenMP", 0x113, "MPI_IN_OMP"},
        {"MPI_P2P_OTHER_THREAD", "point_to_point_mpi_non_main_thread", "point-to-point MPI (not main thread)", 0x113, "MPI_ON_PTHREAD"},
        {"MPI_COLLECTIVE_OTHER_THREAD", "collective_mpi_non_main_thread", "collective MPI (not main thread)", 0x113, "MPI_ON_PTHREAD"},
        {"OMP", "openmp", "OpenMP", 0, ""},
        {"PTHREAD_COMPUTE", "pthreads", "Pthreads", 0, ""},
        {"ACCELERATOR", "accelerator", "Waiting for Accelerator", 0x1B, ""},
        {"OMP_RUNTIME_OUT_OF_REGION", "openmp_overhead_no_region", "OpenMP Overhead", 0x07, "OMP_RUNTIME"},
        {"OMP_RUNTIME_IN_REGION", "openmp_overhead_in_region", "OpenMP Overhead", 0x03, "OMP_RUNTIME"},
        {"PTHREAD_SYNC", "synchronisation", "Synchronisation", 0x13, ""},
        {"IO_READ", "io_reads", "IO reads", 0x1B, "IO"},
        {"IO_WRITE", "io_writes", "IO writes", 0x1B, "IO"},
        {"IO_READ_IN_OMP", "io_reads_openmp", "IO reads from OpenMP", 0x13, "IO"},
        {"IO_WRITE_IN_OMP", "io_writes_openmp", "IO writes from OpenMP", 0x13, "IO"},
        {"MPI_WORKER", "mpi_worker", "MPI worker", 0x06, "MPI_NORMAL"},
        {"MPI_MONITOR", "mpi_monitor", "MPI monitor", 0x04, ""},
        {"OMP_MONITOR", "openmp_monitor", "OpenMP monitor", 0x06, "OMP_RUNTIME"},
        {"PYTHON_INTERPRETER", "python_interpreter", "Python interpreter", 0x10, ""},
        {"UNSPECIFIED_SLEEPING", "sleep", "Sleeping", 0, ""},
        {"CALLSITE_TRACING_OVERHEAD", "callsite_tracing_overhead", "Profiler callsite tracing overhead", 0, ""},
    };
    int position = 0;
    for (const auto &row : rows) {
        QTest::newRow(row.name) << position++ << QString(row.json) << QString(row.label)
                                << row.flags << QString(row.family);
    }
}

void tst_ApplicationActivityCategoryPhylum::categories()
{
    QFETCH(int, position);
    QFETCH(QString, json);
    QFETCH(QString, label);
    QFETCH(int, flags);
    QFETCH(QString, family);
    // A failed QCOMPARE returns from the slot, so at() below is reached only with 23 entries, and
    // the positions 0 to 22 are then in range.
    QCOMPARE(phylum().categories().size(), 23);
    const CategoryRef c = phylum().categories().at(position);
    QCOMPARE(c.debugString(), QString(QTest::currentDataTag()));
    QCOMPARE(c.jsonTextLabel(), json);
    QCOMPARE(c.htmlTextLabel(), label);
    // Packs six yes/no properties into one number so that a single comparison covers them all.
    // OMP_RUNTIME_IN_REGION, for example, includes sleeping cores (0x01) and treats child time as
    // self (0x02), giving 0x03. A failure prints the numbers in decimal, so 0x11B appears as 283.
    const int held = (c->includeSleepingCores() ? 0x01 : 0) | (c->treatChildTimeAsSelf() ? 0x02 : 0)
        | (c->isReclaimable() ? 0x04 : 0) | (c->isMainThreadOnlyAndStretchable() ? 0x08 : 0)
        | (c->useCategoryColourInPSV() ? 0x10 : 0)
        | (c->treatChildTimeAsSelfInLibraryPSV() ? 0x100 : 0);
    QCOMPARE(held, flags);
    // The family reference may be null and is tested before use. A null QString equals an empty
    // one, so categories without a family match the "" in the table.
    QCOMPARE(c->family().isNull() ? QString() : c->family()->debugString(), family);
    // The member of the same name refers to the same category.
    QCOMPARE(phylum().findCategoryWithDebugName(c.debugString()), c);
}

void tst_ApplicationActivityCategoryPhylum::families()
{
    QCOMPARE(phylum().families().size(), 5);
    QCOMPARE(phylum().IO->htmlTextLabel(), QStringLiteral("File I/O"));
    QCOMPARE(phylum().IO->htmlDescription(), QStringLiteral("in I/O (reads & writes)"));
    // Members are expected in the order of the category table, which is why MPI_WORKER, much
    // further down there, comes last.
    QCOMPARE(names(phylum().MPI_NORMAL->categories()),
             (QStringList{"MPI_P2P_MAIN_THREAD", "MPI_COLLECTIVE_MAIN_THREAD", "MPI_WORKER"}));
    QCOMPARE(names(phylum().OMP_RUNTIME->categories()),
             (QStringList{"OMP_RUNTIME_OUT_OF_REGION", "OMP_RUNTIME_IN_REGION", "OMP_MONITOR"}));
    for (CategoryFamilyRef family : phylum().families())
        QVERIFY(phylum().isSupersetOf(family->categories()));
}

void tst_ApplicationActivityCategoryPhylum::orders()
{
    // Completeness is checked first, because the slices below look at only a few entries of each
    // order.
    QVERIFY(phylum().containsAllCategories(phylum().sleepingHitsPriorityOrder()));
    QVERIFY(phylum().containsAllCategories(phylum().timeGlyphOrder()));
    QVERIFY(phylum().containsAllCategories(phylum().toolTipOrder()));
    QCOMPARE(names(phylum().sleepingHitsPriorityOrder()).mid(0, 3),
             (QStringList{"OMP", "ACCELERATOR", "MPI_COLLECTIVE_IN_OMP"}));
    // Takes indexes 5, 6 and 7, counted from zero.
    QCOMPARE(names(phylum().timeGlyphOrder()).mid(5, 3),
             (QStringList{"MPI_COLLECTIVE_IN_OMP", "NONE", "PYTHON_INTERPRETER"}));
    QCOMPARE(names(phylum().toolTipOrder()).mid(0, 4),
             (QStringList{"NONE", "PTHREAD_COMPUTE", "OMP", "MPI_COLLECTIVE_IN_OMP"}));
    // Members of each family stand together in the tool-tip order.
    for (CategoryFamilyRef family : phylum().families()) {
        const QVector<CategoryRef> &order = phylum().toolTipOrder();
        // Start values outside the valid indexes let the first member replace both. std::min and
        // std::max need both arguments of one type, so these stay int to match indexOf().
        int first = order.size(), last = -1;
        for (const CategoryRef &c : family->categories()) {
            first = std::min(first, order.indexOf(c));
            last = std::max(last, order.indexOf(c));
        }
        // Members are adjacent exactly when their span equals their number: three members at
        // indexes 4, 5 and 6 give 6 - 4 + 1 = 3, while 4, 5 and 7 give 4 and fail. An empty family
        // would fail too, as the start values never change.
        QCOMPARE(last - first + 1, family->categories().size());
    }
    QString text;
    // The temporary QDebug writes into the string and is gone by the end of the statement. The
    // cast picks the streaming operator for the base type. QDebug puts spaces between items, hence
    // the trimmed() before the end is compared.
    QDebug(&text) << static_cast<const CategoryPhylum &>(phylum());
    QVERIFY(text.startsWith("CategoryPhylum { NONE, MPI_P2P_MAIN_THREAD, "));
    QVERIFY(text.trimmed().endsWith("UNSPECIFIED_SLEEPING, CALLSITE_TRACING_OVERHEAD }"));
}

void tst_ApplicationActivityCategoryPhylum::sets()
{
    QCOMPARE(phylum().ompCategories().size(), 8);
    QVERIFY(phylum().ompCategories().contains(phylum().OMP_MONITOR));
    QCOMPARE(phylum().mpiCallCategories().size(), 7);
    QVERIFY(phylum().mpiCallCategories().contains(phylum().MPI_WORKER));
    // The monitor category stays out of the MPI call set although MPI_WORKER is in it.
    QVERIFY(!phylum().mpiCallCategories().contains(phylum().MPI_MONITOR));
    for (const CategoryRef &c : phylum().ompCategories() + phylum().mpiCallCategories())
        QVERIFY(phylum().contains(c));
}

void tst_ApplicationActivityCategoryPhylum::categorise_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected");
    // The parameters are not in column order: library and caller come last so that they can
    // default to empty. No row below passes them, so the results depend on the function name and
    // the current category alone.
    auto row = [](const char *tag, const char *function, const char *current, const char *expected,
                  const char *library = "", const char *caller = "") {
        QTest::newRow(tag) << QString(function) << QString(library) << QString(caller)
                           << QString(current) << QString(expected);
    };
    // "nullptr" is a marker that categorise() turns into a null reference, the case of a frame
    // with no category yet.
    row("send, none", "MPI_Send", "nullptr", "MPI_P2P_MAIN_THREAD");
    row("send, omp", "MPI_Send", "OMP", "MPI_P2P_IN_OMP");
    row("send, pthread", "MPI_Send", "PTHREAD_COMPUTE", "MPI_P2P_OTHER_THREAD");
    row("barrier, none", "MPI_Barrier", "NONE", "MPI_COLLECTIVE_MAIN_THREAD");
    row("barrier, omp", "MPI_Barrier", "OMP", "MPI_COLLECTIVE_IN_OMP");
    row("barrier, pthread", "PMPI_Barrier", "PTHREAD_COMPUTE", "MPI_COLLECTIVE_OTHER_THREAD");
    // Here the current category wins over the function name: a read below an MPI call still counts
    // as MPI, whereas a write below PTHREAD_SYNC becomes IO_WRITE.
    row("read inside MPI stays MPI", "read", "MPI_P2P_MAIN_THREAD", "MPI_P2P_MAIN_THREAD");
    // An outlined OpenMP region name breaks out of ACCELERATOR, while an ordinary name such as
    // compute keeps it.
    row("region under accelerator", "main._omp_fn.0", "ACCELERATOR", "OMP");
    row("anything under accelerator", "compute", "ACCELERATOR", "ACCELERATOR");
    // MPI file functions count as I/O despite their prefix, and under OMP they take the in-OpenMP
    // variant.
    row("MPI file read", "MPI_File_read", "NONE", "IO_READ");
    row("MPI file under omp", "MPI_File_write", "OMP", "IO_WRITE_IN_OMP");
    // An unrecognised name under the Python interpreter goes back to NONE, yet under
    // PTHREAD_COMPUTE it keeps the current category.
    row("unknown under python", "frobnicate", "PYTHON_INTERPRETER", "NONE");
    row("unknown under pthread", "frobnicate", "PTHREAD_COMPUTE", "PTHREAD_COMPUTE");
    row("send under I/O", "MPI_Send", "IO_READ", "MPI_P2P_MAIN_THREAD");
    row("write under sync", "write", "PTHREAD_SYNC", "IO_WRITE");
    row("mutex", "pthread_mutex_lock", "NONE", "PTHREAD_SYNC");
    // The same mutex call that gives PTHREAD_SYNC under NONE leaves MPI_WORKER unchanged.
    row("worker keeps", "pthread_mutex_lock", "MPI_WORKER", "MPI_WORKER");
    row("omp internal in region", "GOMP_barrier", "OMP", "OMP_RUNTIME_IN_REGION");
    row("omp internal outside", "GOMP_barrier", "NONE", "OMP_RUNTIME_OUT_OF_REGION");
}

void tst_ApplicationActivityCategoryPhylum::categorise()
{
    QFETCH(QString, function);
    QFETCH(QString, library);
    QFETCH(QString, caller);
    QFETCH(QString, current);
    QFETCH(QString, expected);
    // The marker is handled before the lookup, so that string is never searched for as a debug
    // name.
    const CategoryRef c = current == "nullptr" ? CategoryRef()
                                               : phylum().findCategoryWithDebugName(current);
    QCOMPARE(phylum().categoriseFunction(function, library, Position(caller), c).debugString(),
             expected);
}

void tst_ApplicationActivityCategoryPhylum::userPatterns_data()
{
    QTest::addColumn<QByteArray>("none");
    QTest::addColumn<QByteArray>("ioRead");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << QByteArray("foo|bar") << QByteArray() << "foo" << "OMP" << "NONE";
    // A user pattern overrides even MPI_WORKER, which the built-in rules keep for a mutex call.
    QTest::newRow("second") << QByteArray("foo|bar") << QByteArray() << "bar" << "MPI_WORKER" << "NONE";
    // The alternation has to be anchored as a whole. Anchoring it as ^foo|bar$ would accept
    // foobar, since that name starts with foo.
    QTest::newRow("whole name only") << QByteArray("foo|bar") << QByteArray() << "foobar" << "OMP" << "OMP";
    QTest::newRow("beats MPI") << QByteArray("MPI_Send") << QByteArray() << "MPI_Send" << "NONE" << "NONE";
    // When both variables match the same function, the NONE pattern takes precedence.
    QTest::newRow("none first") << QByteArray("shared") << QByteArray("shared") << "shared" << "OMP" << "NONE";
    // The category tied to the variable is used as it is: under OMP the result is IO_READ, not the
    // IO_READ_IN_OMP variant.
    QTest::newRow("io read") << QByteArray() << QByteArray("myread.*") << "myread_all" << "OMP" << "IO_READ";
    QTest::newRow("empty is unset") << QByteArray("") << QByteArray() << "foo" << "OMP" << "OMP";
    // The unclosed group makes this an invalid regular expression, and it must not fall back to
    // literal matching even though the function has the identical name.
    QTest::newRow("invalid never matches") << QByteArray("(foo") << QByteArray() << "(foo" << "OMP" << "OMP";
    // A comma does not separate entries; alternatives are written with |, so this pattern matches
    // only the name foo,bar.
    QTest::newRow("comma is pattern") << QByteArray("foo,bar") << QByteArray() << "foo" << "OMP" << "OMP";
}

void tst_ApplicationActivityCategoryPhylum::userPatterns()
{
    QFETCH(QByteArray, none);
    QFETCH(QByteArray, ioRead);
    QFETCH(QString, function);
    QFETCH(QString, current);
    QFETCH(QString, expected);
    {
        EnvSetting noneSetting("STRIX_EXTRA_NONE_FUNCTIONS", none);
        EnvSetting readSetting("STRIX_EXTRA_IO_READ_FUNCTIONS", ioRead);
        // Must follow both settings and precede the categorisation, as this call is what brings
        // the environment into the phylum. Doing it in each row also means no row relies on the
        // state left by the one before.
        phylum().updateUserDefinedCategorisationsFromEnvVars();
        QCOMPARE(phylum()
                     .categoriseFunction(function, QString(), Position(),
                                         phylum().findCategoryWithDebugName(current))
                     .debugString(),
                 expected);
        // The stored text is the pattern as given, even for the row whose expression is invalid
        // and matches nothing.
        QCOMPARE(phylum().userDefinedCategorisations().value(phylum().NONE),
                 QString::fromLatin1(none));
    }
    // Runs after the block has ended the lifetime of both settings. The phylum outlives the row,
    // so without this second refresh it would still hold the row's patterns and the check below
    // would fail.
    phylum().updateUserDefinedCategorisationsFromEnvVars();
    QVERIFY(phylum().userDefinedCategorisationFunctions(function).isNull());
}

// Generates a main() that creates no application object. The moc output is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(tst_ApplicationActivityCategoryPhylum)
#include "tst_applicationactivitycategoryphylum.moc"
