#include "profiler/samples/categoriseframes.h"

#include "common/utils/position.h"
#include "common/utils/suiteenv.h"
#include "profiler/samples/lumxmlnames.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace {

bool hasAnyPrefix(const QString &name, std::initializer_list<const char *> prefixes,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix), cs))
            return true;
    }
    return false;
}

// QString::contains for an ASCII part, without Qt's conversion of the part
// to UTF-16 on every call: the predicates test millions of names.
bool holds(const QString &name, const char *part, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const int n = int(std::strlen(part));
    const int size = name.size();
    const ushort *text = name.utf16();
    if (cs == Qt::CaseInsensitive) {
        // Case folding beyond ASCII can make other characters equal to
        // ASCII letters; such names take Qt's own comparison.
        for (int i = 0; i < size; ++i) {
            if (text[i] >= 0x80)
                return name.contains(QLatin1String(part), cs);
        }
    }
    if (n == 0)
        return true;
    if (cs == Qt::CaseSensitive) {
        const ushort first = uchar(part[0]);
        for (int i = 0; i + n <= size; ++i) {
            if (text[i] != first)
                continue;
            int k = 1;
            while (k < n && text[i + k] == uchar(part[k]))
                ++k;
            if (k == n)
                return true;
        }
        return false;
    }
    const auto folded = [](ushort c) { return c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c; };
    for (int i = 0; i + n <= size; ++i) {
        int k = 0;
        while (k < n && folded(text[i + k]) == folded(uchar(part[k])))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// Whether the name, less an optional "_nocancel" and "64" at its end, ends
// in one of the endings: an I/O template can match only such a name, since
// none of its functions ends in those optional parts.
bool endsForTemplate(const QString &name, std::initializer_list<const char *> endings)
{
    QStringRef rest(&name);
    if (rest.endsWith(QLatin1String("64")))
        rest.chop(2);
    if (rest.endsWith(QLatin1String("_nocancel")))
        rest.chop(9);
    for (const char *ending : endings) {
        if (rest.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

bool containsAny(const QString &name, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (holds(name, part))
            return true;
    }
    return false;
}

// One expression for a list of alternatives under a common frame; the
// alternation matches exactly the names one of the framed patterns would.
QRegularExpression compiled(const QString &pattern,
                            QRegularExpression::PatternOptions options
                            = QRegularExpression::NoPatternOption)
{
    QRegularExpression expression(pattern, options);
    Q_ASSERT(expression.isValid());
    expression.optimize();
    return expression;
}

QString alternatives(const QStringList &patterns)
{
    return QStringLiteral("(?:") + patterns.join(QLatin1Char('|')) + QLatin1Char(')');
}

const QString ioTemplate = QStringLiteral("^(__GI)?_*%1(_nocancel)?(64)?$");

const QRegularExpression &pthreadSyncPattern()
{
    static const QRegularExpression expression
        = compiled(QStringLiteral("^_*")
                   + alternatives({
                       QStringLiteral("pthread_barrier_wait"),
                       QStringLiteral("pthread_cond_(timed|clock)?wait"),
                       QStringLiteral("pthread_join"),
                       QStringLiteral("__GI___pthread_timedjoin_ex"),
                       QStringLiteral("pthread_(timed|clock)join_ex"),
                       QStringLiteral("pthread_(timed|clock)join_np"),
                       QStringLiteral("pthread_mutex_(timed|clock)?lock"),
                       QStringLiteral("pthread_rwlock_(timed|clock)?rdlock"),
                       QStringLiteral("pthread_rwlock_(timed|clock)?wrlock"),
                       QStringLiteral("pthread_spin_lock"),
                       QStringLiteral("sched_yield"),
                       QStringLiteral("(old_|new_)?sem_wait"),
                       QStringLiteral("(old_|new_)?sem_trywait"),
                       QStringLiteral("(old_|new_)?sem_wait_slow"),
                       QStringLiteral("(old_|new_)?sem_wait_fast"),
                       QStringLiteral("sem_(timed|clock)wait"),
                       QStringLiteral("futex"),
                       QStringLiteral("futex \\[inlined\\]"),
                       QStringLiteral("\\[PYTHON_PTHREAD_SYNC\\]"),
                   })
                   + QStringLiteral("(64)?(@.*)?$"));
    return expression;
}

// Patterns of the form ".*X.*" in the template match exactly the names
// that contain X, so they run as one unanchored expression; ".*X" ones stay
// in the anchored template.
const QRegularExpression &ioReadPattern()
{
    static const QRegularExpression expression = compiled(ioTemplate.arg(alternatives({
        QStringLiteral("read(v)?"),
        QStringLiteral("pread(v)?"),
        QStringLiteral("lseek"),
        QStringLiteral("llseek"),
        QStringLiteral("fseek"),
        QStringLiteral("fsetpos"),
        QStringLiteral("rewind"),
        QStringLiteral("stat"),
        QStringLiteral("fstat"),
        QStringLiteral("fstatat"),
        QStringLiteral("lstat"),
        QStringLiteral("\\[PYTHON_IO_READ\\]"),
        QStringLiteral("libc_read"),
        QStringLiteral(".*_xstat"),
        QStringLiteral(".*__stat"),
    })));
    return expression;
}

// ".*_IO_(new_|old_)?file_seekoff.*" and the others of that form.
const QRegularExpression &ioReadContainedPattern()
{
    static const QRegularExpression expression = compiled(alternatives({
        QStringLiteral("_IO_(new_|old_)?file_seekoff"),
        QStringLiteral("_IO_file_seekoff_mmap"),
        QStringLiteral("_IO_file_xsgetn"),
        QStringLiteral("_IO_file_stat"),
        QStringLiteral("_IO_(new_|old_)?file_underflow"),
        QStringLiteral("_IO_file_underflow_mmap"),
        QStringLiteral("_IO_file_underflow_maybe_mmap"),
        QStringLiteral("_IO_file_read"),
        QStringLiteral("_IO_file_seek"),
        QStringLiteral("_IO_wfile_underflow"),
        QStringLiteral("_IO_wfile_seekoff"),
    }));
    return expression;
}

// "mpi_file_read.*" and the others in the template: a trailing ".*" takes
// any end, so only the start is tested.
const QRegularExpression &mpiFileReadPattern()
{
    static const QRegularExpression expression
        = compiled(QStringLiteral("^(__GI)?_*mpi_file_(read|iread|seek|get|c2f|f2c)"),
                   QRegularExpression::CaseInsensitiveOption);
    return expression;
}

const QRegularExpression &ioWritePattern()
{
    static const QRegularExpression expression = compiled(ioTemplate.arg(alternatives({
        QStringLiteral("write(v)?"),
        QStringLiteral("pwrite(v)?"),
        QStringLiteral("open"),
        QStringLiteral("creat"),
        QStringLiteral("close"),
        QStringLiteral("sync"),
        QStringLiteral("fsync"),
        QStringLiteral("fdatasync"),
        QStringLiteral("msync"),
        QStringLiteral("sync_file_range(2)?"),
        QStringLiteral("unlink"),
        QStringLiteral("\\[PYTHON_IO_WRITE\\]"),
        QStringLiteral("libc_write"),
    })));
    return expression;
}

const QRegularExpression &ioWriteContainedPattern()
{
    static const QRegularExpression expression = compiled(alternatives({
        QStringLiteral("_IO_file_close"),
        QStringLiteral("_IO_file_close_mmap"),
        QStringLiteral("_IO_(new_|old_)?file_overflow"),
        QStringLiteral("_IO_file_open"),
        QStringLiteral("_IO_(new_|old_)?file_fopen"),
        QStringLiteral("_IO_(new_|old_)?file_write"),
        QStringLiteral("_IO_(new_|old_)?file_sync"),
        QStringLiteral("_IO_(new_|old_)?file_close_it"),
        QStringLiteral("_IO_(new|old)_file_xsputn"),
        QStringLiteral("_IO_wfile_xsputn"),
        QStringLiteral("_IO_wfile_sync"),
        QStringLiteral("_IO_wfile_overflow"),
    }));
    return expression;
}

const std::initializer_list<const char *> ompLibraries
    = {"libgomp.so", "libiomp5.so", "libpgmp.so", "libomp.so", "libcraymp.so"};

} // namespace

bool CategoriseFrames::isAnyMpiFunction(const QString &name)
{
    return hasAnyPrefix(name, {"MPI_", "PMPI_", "_PMI_", "OMPI_", "shmem_"}, Qt::CaseInsensitive)
        || name.compare(QLatin1String("start_pes"), Qt::CaseInsensitive) == 0;
}

bool CategoriseFrames::isAnyShmemFunction(const QString &name)
{
    return name.startsWith(QLatin1String("shmem_"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("start_pes"), Qt::CaseInsensitive) == 0;
}

bool CategoriseFrames::isMpiFunction(const QString &name, QString &rest)
{
    if (name.startsWith(QLatin1String("MPI_File_"), Qt::CaseInsensitive) || !isAnyMpiFunction(name))
        return false;
    rest = name.section(QLatin1Char('_'), 1);
    return true;
}

bool CategoriseFrames::isCollectiveMpiFunction(const QString &operation)
{
    // Compared case-insensitively with the lower-case names: the same as
    // lower-casing the operation first.
    return hasAnyPrefix(operation,
                        {"barrier", "bcast", "finalize", "gather", "gatherv", "scatter", "scatterv",
                         "allgather", "allgatherv", "alltoall", "alltoallv", "alltoallw",
                         "allreduce", "reduce", "reduce_scatter", "scan", "exscan",
                         "reduce_scatter_block"},
                        Qt::CaseInsensitive);
}

bool CategoriseFrames::isCUDAdriverFunction(const QString &name)
{
    // "^cu[A-Z][a-z]", tested without running an expression.
    return name.size() >= 4 && name.at(0) == QLatin1Char('c') && name.at(1) == QLatin1Char('u')
        && name.at(2) >= QLatin1Char('A') && name.at(2) <= QLatin1Char('Z')
        && name.at(3) >= QLatin1Char('a') && name.at(3) <= QLatin1Char('z');
}

bool CategoriseFrames::isAcceleratorFunction(const QString &name, const QString &library)
{
    bool result = hasAnyPrefix(library, {"libcudart.so", "libcuda.so", "libcupti.so"});
    if (library.isEmpty() || suiteEnvFlag("CATEGORIZE_CUDA_FRAMES_BY_FUNCTION")) {
        result = hasAnyPrefix(
                     name,
                     {"cuda", "__cuda", "CU_ETID_", "cudbg", "__pgi_uacc_cuda_", "__nv_uacc_cuda_"})
            || isCUDAdriverFunction(name);
    }
    return result
        || hasAnyPrefix(library,
                        {"libamdhip", "libroctracer", "librocprofiler-sdk", "libhsa-runtime"});
}

bool CategoriseFrames::isPthreadSyncFunction(const QString &name)
{
    // The futex expressions are not anchored and their optional parts
    // change nothing: any name containing the word matches.
    if (containsAny(name, {"futex_wait", "futex_wakeup_one", "futex_wakeup_all"}))
        return true;
    // Every pattern holds one of these words; names without any are
    // answered without running the expression.
    return containsAny(name, {"pthread_", "sched_yield", "sem_", "futex", "[PYTHON_PTHREAD_SYNC]"})
        && pthreadSyncPattern().match(name).hasMatch();
}

bool CategoriseFrames::isIoFunction(const QString &name, bool &isRead)
{
    // As for the pthread patterns: each expression runs only on names that
    // hold a word every one of its patterns needs, or end as they must.
    const bool stdio = holds(name, "_IO_");
    isRead = (stdio && ioReadContainedPattern().match(name).hasMatch())
        || (endsForTemplate(name,
                            {"read", "readv", "seek", "fsetpos", "rewind", "stat", "statat", "]"})
            && ioReadPattern().match(name).hasMatch())
        || (holds(name, "mpi_file_", Qt::CaseInsensitive)
            && mpiFileReadPattern().match(name).hasMatch());
    if ((stdio && ioWriteContainedPattern().match(name).hasMatch())
        || (endsForTemplate(name,
                            {"write", "writev", "open", "creat", "close", "sync", "range", "range2",
                             "unlink", "]"})
            && ioWritePattern().match(name).hasMatch())) {
        return true;
    }
    return isRead
        || (name.startsWith(QLatin1String("mpi_file_"), Qt::CaseInsensitive)
            && !holds(name, "errhandler", Qt::CaseInsensitive));
}

bool CategoriseFrames::isGccOmpRegionFunction(const QString &name)
{
    return containsAny(name, {"_omp_fn", ".omp_fn.", " [OpenMP"});
}

bool CategoriseFrames::isOmpRegionFunction(const QString &name, const Position &caller)
{
    if (isGccOmpRegionFunction(name))
        return true;
    const QString &callerName = caller.function;
    if (callerName == QLatin1String("L_kmp_invoke_pass_parms")
        && name.startsWith(QLatin1String("L_")))
        return true;
    if (callerName == QLatin1String("_cray$mt_execute_parallel")
        && (!name.contains(QLatin1String("cray$mt")) || name.contains(QLatin1String("cray$mt$")))) {
        return true;
    }
    return callerName == QLatin1String("_cray$mt_start_one_code_parallel")
        || callerName == QLatin1String("_cray$mt_start_two_code_parallel");
}

bool CategoriseFrames::isUnknownFunctionFromOmpLibrary(const QString &name,
                                                       const Position &position)
{
    if (!name.contains(LUM_FUNCTION_NAME_FOR_UNKNOWN_FUNCTION))
        return false;
    if (containsAny(name, ompLibraries))
        return true;
    return !position.file.isEmpty() && containsAny(position.file.fileName(), ompLibraries);
}

bool CategoriseFrames::isOmpInternalCall(const QString &name)
{
    return isUnknownFunctionFromOmpLibrary(name, Position())
        || hasAnyPrefix(name, {"omp_", "gomp_", "GOMP_", "__kmp_", "___kmp_", "L_kmp", "__kmpc_"})
        || name.contains(QLatin1String("__kmp_launch_worker"))
        || hasAnyPrefix(name, {"_mp", "waitForNeighborThreads", "hx", "__hx", "nvomp"})
        || (name.contains(QLatin1String("cray$mt")) && !name.contains(QLatin1String("cray$mt$")));
}

OmpRuntime CategoriseFrames::identifyOmpWorkerThread(const QString &name)
{
    static const struct
    {
        const char *prefix;
        OmpRuntime runtime;
    } workers[] = {
        {"omp_in_final", OmpRuntime::GCC},      {"GOMP_taskwait", OmpRuntime::GCC},
        {"gomp_thread_start", OmpRuntime::GCC}, {"__kmp_launch_worker", OmpRuntime::ICC},
        {"_new_slave_entry", OmpRuntime::CRAY}, {"_mp_pcpu_wait", OmpRuntime::PGI},
        {"_mp_slave", OmpRuntime::PGI},
    };
    for (const auto &worker : workers) {
        if (name.startsWith(QLatin1String(worker.prefix)))
            return worker.runtime;
    }
    return OmpRuntime::UNKNOWN;
}

bool CategoriseFrames::isMpiWorkerThread(const QString &name)
{
    return name == QLatin1String("orte_progress_thread_engine")
        || name == QLatin1String("btl_openib_async_thread")
        || name == QLatin1String("mca_btl_scif_connect_accept")
        || name == QLatin1String("sock_conn_listener_thread")
        || name == QLatin1String("sock_ep_cm_thread")
        || hasAnyPrefix(name, {"progress_engine", "ucs_async_thread_func"});
}
