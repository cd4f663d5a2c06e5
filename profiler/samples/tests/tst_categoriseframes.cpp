/*
 * Tests how the function names of frames are sorted into MPI, I/O, pthread, OpenMP and accelerator
 * work. A _data slot lists names with the answers expected, and Qt Test runs the slot of the same
 * name without _data once per row to compare them with those of CategoriseFrames. The I/O rules
 * are also tested over all combinations of listed prefixes, functions and endings, and against
 * regular expressions on random names. The accelerator test changes environment variables, so it
 * has to drop the cached values after each change.
 */
#include "common/utils/position.h"
#include "common/utils/suiteenv.h"
#include "profiler/samples/categoriseframes.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

class tst_CategoriseFrames : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void everyTemplateFunction_data();
    void everyTemplateFunction();
    void ioAsExpressions();
    void accelerator_data();
    void accelerator();
    void ompRegions_data();
    void ompRegions();
    void unknownFromOmpLibrary();
    void longNames();
};

// Per name: the MPI operation (empty when isMpiFunction is false; "*" marks
// a collective one), the I/O kind ("read", "write" or "" for none), and
// whether it is pthread synchronisation, an OpenMP runtime internal call,
// the OpenMP worker runtime and an MPI internal thread.
void tst_CategoriseFrames::frames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mpi");
    QTest::addColumn<QString>("io");
    QTest::addColumn<bool>("pthread");
    QTest::addColumn<bool>("ompInternal");
    QTest::addColumn<int>("worker");
    QTest::addColumn<bool>("mpiThread");

    // The name is also the row's tag, so a failed check shows which function it was. The defaults
    // answer no to the later questions; a row that needs a late argument fills in those before it,
    // as the progress threads do.
    auto row = [](const char *name, const char *mpi, const char *io, bool pthread = false,
                  bool ompInternal = false, int worker = 0, bool mpiThread = false) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(mpi)
                            << QString::fromLatin1(io) << pthread << ompInternal << worker
                            << mpiThread;
    };
    // MPI file calls count as I/O and not as MPI operations, so their mpi column is empty. A close
    // counts as a write, while set_errhandler is neither read nor write.
    row("MPI_File_write_all", "", "write");
    row("MPI_File_read_at", "", "read");
    row("MPI_File_set_errhandler", "", "");
    row("mpi_file_close_", "", "write");
    // What is left after the prefix keeps a trailing underscore: mpi_allreduce_ gives allreduce_,
    // which is still collective.
    row("mpi_allreduce_", "*allreduce_", "");
    row("MPI_Send", "Send", "");
    row("PMPI_Reduce_scatter_block", "*Reduce_scatter_block", "");
    row("MPI_Finalize", "*Finalize", "");
    row("MPI_Gatherv", "*Gatherv", "");
    // PMI_ stays part of the operation here, and the result is not collective although it has
    // barrier in it.
    row("_PMI_barrier", "PMI_barrier", "");
    row("START_PES", "PES", "");
    row("shmem_put", "put", "");
    row("OMPI_Comm", "Comm", "");
    row("__pthread_mutex_lock", "", "", true);
    row("pthread_cond_timedwait64", "", "", true);
    // A symbol version, an [inlined] tag or a C++ signature around the name does not hide the
    // wait. Unlocking a mutex, below, is not counted.
    row("sem_wait@@GLIBC_2.2.5", "", "", true);
    row("futex [inlined]", "", "", true);
    row("std::__detail::__platform_wait::futex_wait(int*, int)", "", "", true);
    row("pthread_mutex_unlock", "", "");
    row("__GI___read_nocancel", "", "read");
    row("__lseek64", "", "read");
    row("_IO_new_file_underflow", "", "read");
    row("fsync", "", "write");
    row("__GI___libc_write", "", "write");
    // Plain C names must fit as a whole, so readdir is no read, while an _IO_ name is found inside
    // a longer one, as in foo_IO_wfile_sync64.
    row("readdir", "", "");
    row("_IO_file_xsgetn_internal", "", "read");
    row("__xstat64", "", "read");
    row("[PYTHON_IO_READ]", "", "read");
    row("MPI_File_iread_at", "", "read");
    row("__GI_mpi_file_get_size", "", "read");
    row("_IO_new_file_xsputn", "", "write");
    row("foo_IO_wfile_sync64", "", "write");
    row("open64", "", "write");
    row("fopen", "", "");
    row("xstat_helper", "", "");
    row("read_config", "", "");
    row("read64", "", "read");
    row("__pread_nocancel64", "", "read");
    row("fstatat64", "", "read");
    row("sync_file_range2", "", "write");
    row("__GI___close_nocancel", "", "write");
    row("[PYTHON_IO_WRITE]", "", "write");
    row("readv_helper", "", "");
    row("open64_64", "", "");
    row("MPI_FILE_READ_ALL", "", "read");
    row("Mpi_File_Set_Errhandler", "", "");
    // The worker number tells the runtimes apart: 1 for the gomp names, 2 for __kmp_, 3 for _mp_
    // and 4 for _new_slave_entry, which is a worker though not an internal call.
    row("gomp_thread_start", "", "", false, true, 1);
    row("GOMP_taskwait", "", "", false, true, 1);
    row("__kmp_launch_worker", "", "", false, true, 2);
    row("_mp_slave_entry", "", "", false, true, 3);
    row("_mp_pcpu_wait", "", "", false, true, 3);
    row("_new_slave_entry", "", "", false, false, 4);
    row("hx_barrier", "", "", false, true);
    row("_cray$mt_barrier", "", "", false, true);
    // The outlined body of a parallel region is the program's own work and so not internal, while
    // the runtime's _cray$mt_barrier is.
    row("main_cray$mt$p0001", "", "", false, false);
    row("nvompStart", "", "", false, true);
    row("orte_progress_thread_engine", "", "", false, false, 0, true);
    row("progress_engine_2", "", "", false, false, 0, true);
    row("main", "", "");
}

void tst_CategoriseFrames::frames()
{
    QFETCH(QString, name);
    QFETCH(QString, mpi);
    QFETCH(QString, io);
    QFETCH(bool, pthread);
    QFETCH(bool, ompInternal);
    QFETCH(int, worker);
    QFETCH(bool, mpiThread);

    // This marker shows, in the else branch, that a name that is not MPI leaves rest as it was.
    QString rest = QStringLiteral("unchanged");
    const bool isMpi = CategoriseFrames::isMpiFunction(name, rest);
    QCOMPARE(isMpi, !mpi.isEmpty());
    if (isMpi) {
        // For *Gatherv the rest must be Gatherv, and the collective question is asked of that
        // rest, not of the full name.
        const bool collective = mpi.startsWith('*');
        if (mpi.size() > 1)
            QCOMPARE(rest, collective ? mpi.mid(1) : mpi);
        QCOMPARE(CategoriseFrames::isCollectiveMpiFunction(rest), collective);
    } else {
        QCOMPARE(rest, QStringLiteral("unchanged"));
    }
    // Starts true for every I/O row, so a write passes only if the call sets it to false. For a
    // name that is no I/O it starts false and must end so.
    bool isRead = !io.isEmpty();
    QCOMPARE(CategoriseFrames::isIoFunction(name, isRead), !io.isEmpty());
    QCOMPARE(isRead, io == "read");
    QCOMPARE(CategoriseFrames::isPthreadSyncFunction(name), pthread);
    QCOMPARE(CategoriseFrames::isOmpInternalCall(name), ompInternal);
    QCOMPARE(int(CategoriseFrames::identifyOmpWorkerThread(name)), worker);
    QCOMPARE(CategoriseFrames::isMpiWorkerThread(name), mpiThread);
}

// Every function of the I/O templates, with each prefix and ending the
// templates allow, is found whatever the quick tests before them are.
void tst_CategoriseFrames::everyTemplateFunction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    const QStringList reads {"read",    "readv",   "pread",   "preadv",           "lseek",
                             "llseek",  "fseek",   "fsetpos", "rewind",           "stat",
                             "fstat",   "fstatat", "lstat",   "[PYTHON_IO_READ]", "libc_read",
                             "x_xstat", "y__stat"};
    const QStringList writes {"write",
                              "writev",
                              "pwrite",
                              "pwritev",
                              "open",
                              "creat",
                              "close",
                              "sync",
                              "fsync",
                              "fdatasync",
                              "msync",
                              "sync_file_range",
                              "sync_file_range2",
                              "unlink",
                              "[PYTHON_IO_WRITE]",
                              "libc_write"};
    // 4 prefixes, 4 endings and 17 + 16 functions give 528 rows, among them odd ones such as
    // sync_file_range264, which still has to be a write.
    for (const char *prefix : {"", "__GI", "__GI___", "_"}) {
        for (const char *ending : {"", "_nocancel", "64", "_nocancel64"}) {
            for (const QString &function : reads + writes) {
                const QString name = QLatin1String(prefix) + function + QLatin1String(ending);
                QTest::newRow(qPrintable(name)) << name << reads.contains(function);
            }
        }
    }
}

void tst_CategoriseFrames::everyTemplateFunction()
{
    QFETCH(QString, name);
    bool isRead = false;
    QVERIFY(CategoriseFrames::isIoFunction(name, isRead));
    QTEST(isRead, "read");
}

// The I/O patterns written as expressions, as they read: random names made
// of their pieces get the same answers from both.
void tst_CategoriseFrames::ioAsExpressions()
{
    // __GI___close_nocancel64 splits into __GI, ___, close, _nocancel and 64. Both ends are
    // anchored, so the dir of readdir or a second 64 makes the match fail.
    const QString frame = QStringLiteral("^(__GI)?_*(?:%1)(_nocancel)?(64)?$");
    const QRegularExpression readFunctions(frame.arg(QStringLiteral(
        "read(v)?|pread(v)?|lseek|llseek|fseek|fsetpos|rewind|stat|fstat|fstatat|lstat|"
        "\\[PYTHON_IO_READ\\]|libc_read|.*_xstat|.*__stat")));
    const QRegularExpression writeFunctions(frame.arg(QStringLiteral(
        "write(v)?|pwrite(v)?|open|creat|close|sync|fsync|fdatasync|msync|sync_file_range(2)?|"
        "unlink|\\[PYTHON_IO_WRITE\\]|libc_write")));
    const QRegularExpression readCalls(QStringLiteral(
        ".*(?:_IO_(new_|old_)?file_seekoff|_IO_file_seekoff_mmap|_IO_file_xsgetn|_IO_file_stat|"
        "_IO_(new_|old_)?file_underflow|_IO_file_underflow_mmap|_IO_file_underflow_maybe_mmap|"
        "_IO_file_read|_IO_file_seek|_IO_wfile_underflow|_IO_wfile_seekoff).*"));
    // _IO_file_sync is a write, as new_ or old_ is optional there, but _IO_file_xsputn is not:
    // that one needs one of the two.
    const QRegularExpression writeCalls(QStringLiteral(
        ".*(?:_IO_file_close|_IO_file_close_mmap|_IO_(new_|old_)?file_overflow|_IO_file_open|"
        "_IO_(new_|old_)?file_fopen|_IO_(new_|old_)?file_write|_IO_(new_|old_)?file_sync|"
        "_IO_(new_|old_)?file_close_it|_IO_(new|old)_file_xsputn|_IO_wfile_xsputn|"
        "_IO_wfile_sync|_IO_wfile_overflow).*"));
    const QRegularExpression mpiFileRead(
        QStringLiteral("^(__GI)?_*mpi_file_(read|iread|seek|get|c2f|f2c).*"),
        QRegularExpression::CaseInsensitiveOption);
    // An invalid expression matches nothing, so a mistake in one would otherwise show up as wrong
    // answers for names.
    QVERIFY(readFunctions.isValid() && writeFunctions.isValid() && readCalls.isValid()
            && writeCalls.isValid() && mpiFileRead.isValid());

    const QStringList pieces {
        "",
        "_",
        "__",
        "__GI",
        "__gi",
        "read",
        "readv",
        "pread",
        "stat",
        "fstatat",
        "_xstat",
        "__stat",
        "x",
        "write",
        "sync",
        "sync_file_range",
        "2",
        "_nocancel",
        "64",
        "6",
        "_IO_",
        "_IO",
        "file_",
        "new_",
        "old_",
        "seekoff",
        "underflow",
        "close",
        "_it",
        "_mmap",
        "xsputn",
        "wfile_",
        "open",
        "creat",
        "lseek",
        "rewind",
        "mpi_file_",
        "MPI_FILE_",
        "Mpi_File_",
        "errhandler",
        "ERRHANDLER",
        "get",
        "c2f",
        "F2C",
        "see",
        "SEE",
        "iread",
        "libc_",
        "[PYTHON_IO_READ]",
        "[PYTHON_IO_WRITE]",
        "\u017f",
        "\u212a",
        "\u00e9",
        "\u0130",
        "k",
        "K",
        "S",
        "unlink",
        "msync",
    };
    // A fixed seed gives the same names on every run, so a failure can be repeated.
    QRandomGenerator random(78);
    int ios = 0;
    int reads = 0;
    for (int n = 0; n < 40000; ++n) {
        QString name;
        const int count = 1 + random.bounded(5);
        for (int k = 0; k < count; ++k)
            name += pieces.at(random.bounded(pieces.size()));
        const bool read = readCalls.match(name).hasMatch() || readFunctions.match(name).hasMatch()
            || mpiFileRead.match(name).hasMatch();
        // mpi_file_ has to be at the very start here, while mpiFileRead allows __GI and
        // underscores before it: _mpi_file_get is a read, _mpi_file_open no I/O. The errhandler
        // exception does not reach reads, so mpi_file_geterrhandler is one.
        const bool io = read || writeCalls.match(name).hasMatch()
            || writeFunctions.match(name).hasMatch()
            || (name.startsWith(QLatin1String("mpi_file_"), Qt::CaseInsensitive)
                && !name.contains(QLatin1String("errhandler"), Qt::CaseInsensitive));
        // Starts at the wrong answer, so the call has to set it for every name, also for one that
        // is no I/O.
        bool isRead = !read;
        QCOMPARE(CategoriseFrames::isIoFunction(name, isRead), io);
        QCOMPARE(isRead, read);
        ios += io;
        reads += read;
    }
    // The pieces make names of every kind.
    QVERIFY2(reads > 400 && ios - reads > 400,
             qPrintable(QStringLiteral("%1 %2").arg(ios).arg(reads)));
}

void tst_CategoriseFrames::accelerator_data()
{
    // unset is the answer without the environment variable, byFunction the one with it set to 1.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("unset");
    QTest::addColumn<bool>("byFunction");

    // By default a library that is not the accelerator's outweighs the name; by function the name
    // is enough. Without a library the name decides either way.
    QTest::newRow("cudaMemcpy elsewhere") << "cudaMemcpy"
                                          << "libapp.so" << false << true;
    QTest::newRow("cudaMemcpy, no library") << "cudaMemcpy"
                                            << "" << true << true;
    QTest::newRow("driver call, no library") << "cuLaunchKernel"
                                             << "" << true << true;
    QTest::newRow("not a driver call") << "cuda"
                                       << "" << true << true;
    // foo counts for its library only while the variable is unset, but the ROCm library below
    // counts in both modes.
    QTest::newRow("CUDA runtime library") << "foo"
                                          << "libcudart.so.12" << true << false;
    QTest::newRow("ROCm library") << "anything"
                                  << "libamdhip64.so" << true << true;
    QTest::newRow("plain") << "compute"
                           << "" << false << false;
    // cuLaunchKernel has an upper-case letter after cu and is a driver call; cublas has not and is
    // none.
    QTest::newRow("lower case after cu") << "cublas"
                                         << "" << false << false;
}

void tst_CategoriseFrames::accelerator()
{
    QFETCH(QString, name);
    QFETCH(QString, library);
    QFETCH(bool, unset);
    QFETCH(bool, byFunction);

    // These may be set where the test runs, and a row that fails leaves before its own cleanup, so
    // each row starts by unsetting them.
    qunsetenv("KIV_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    qunsetenv("LUM_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    qunsetenv("ZORVANE_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    qunsetenv("STRIX_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    discardEnvCache();
    QCOMPARE(CategoriseFrames::isAcceleratorFunction(name, library), unset);
    qputenv("LUM_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION", "1");
    // Values already read are cached, so without this the new setting could go unseen.
    discardEnvCache();
    QCOMPARE(CategoriseFrames::isAcceleratorFunction(name, library), byFunction);
    qunsetenv("LUM_CATEGORIZE_CUDA_FRAMES_BY_FUNCTION");
    discardEnvCache();
}

void tst_CategoriseFrames::ompRegions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<bool>("region");

    QTest::newRow("gcc body") << "main._omp_fn.0"
                              << "anything" << true;
    QTest::newRow("tagged") << "solve [OpenMP region]"
                            << "" << true;
    // The same L_ name is a region when L_kmp_invoke_pass_parms calls it and none when main does.
    QTest::newRow("L_ under the Intel invoker") << "L_main_12__par_region0"
                                                << "L_kmp_invoke_pass_parms" << true;
    QTest::newRow("L_ elsewhere") << "L_main_12__par_region0"
                                  << "main" << false;
    QTest::newRow("cray outlined") << "main_cray$mt$p0001"
                                   << "_cray$mt_execute_parallel" << true;
    // Under _cray$mt_execute_parallel a plain function is a region, but the runtime's own
    // _cray$mt_wait is not.
    QTest::newRow("cray runtime under executor") << "_cray$mt_wait"
                                                 << "_cray$mt_execute_parallel" << false;
    QTest::newRow("cray plain under executor") << "work"
                                               << "_cray$mt_execute_parallel" << true;
    QTest::newRow("cray start two") << "anything"
                                    << "_cray$mt_start_two_code_parallel" << true;
    QTest::newRow("plain") << "work"
                           << "main" << false;
}

void tst_CategoriseFrames::ompRegions()
{
    QFETCH(QString, name);
    QFETCH(QString, caller);
    QFETCH(bool, region);
    QCOMPARE(CategoriseFrames::isOmpRegionFunction(name, Position(caller)), region);
}

void tst_CategoriseFrames::unknownFromOmpLibrary()
{
    // The library may be named in the text itself, but libgomp.so without <unknown> is not enough.
    QVERIFY(
        CategoriseFrames::isUnknownFunctionFromOmpLibrary("<unknown> (libgomp.so.1)", Position()));
    QVERIFY(!CategoriseFrames::isUnknownFunctionFromOmpLibrary("libgomp.so", Position()));
    // With a bare <unknown> the library comes from the position's file, and only from its last
    // part: libomp.so as a directory does not count.
    const Position inLib(QString(), QStringLiteral("/usr/lib/libiomp5.so"), 0, 0, 0);
    QVERIFY(CategoriseFrames::isUnknownFunctionFromOmpLibrary("<unknown>", inLib));
    const Position inDir(QString(), QStringLiteral("/opt/libomp.so/app.c"), 0, 0, 0);
    QVERIFY(!CategoriseFrames::isUnknownFunctionFromOmpLibrary("<unknown>", inDir));
    QVERIFY(CategoriseFrames::isOmpInternalCall("<unknown> libcraymp.so"));
    QVERIFY(CategoriseFrames::isGccOmpRegionFunction("f.omp_fn.3"));
}

// Names of megabytes are answered, not refused.
void tst_CategoriseFrames::longNames()
{
    // 4 << 20 is 4,194,304, so the name has 4,194,308 characters. It starts like a read, yet must
    // be turned down for what follows.
    const QString huge = QStringLiteral("read") + QString(4 << 20, QLatin1Char('x'));
    bool isRead = true;
    QVERIFY(!CategoriseFrames::isIoFunction(huge, isRead));
    QVERIFY(!isRead);
    QVERIFY(!CategoriseFrames::isPthreadSyncFunction(huge));
    QString rest;
    QVERIFY(CategoriseFrames::isMpiFunction(QStringLiteral("MPI_") + huge, rest));
    QCOMPARE(rest.size(), huge.size());
}

// No application object is made, as these tests need none. The moc file is included below because
// the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(tst_CategoriseFrames)
#include "tst_categoriseframes.moc"
