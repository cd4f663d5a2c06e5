/*
 * Sorts function names from sampled stacks into groups such as MPI, accelerator, thread
 * synchronisation, I/O and OpenMP, using tests on the text and, for some groups, the library, the
 * caller or the source position. The public predicates can be called in any order, as they share
 * only constant tables and expressions built on first use. Cheap prefix and substring tests come
 * first, and a regular expression runs only where they cannot settle the answer. I/O names are
 * matched by hand on UTF-16 text through small word tables. Two predicates hand back a second
 * result through a reference.
 */
#include "profiler/samples/categoriseframes.h"

#include "common/utils/position.h"
#include "common/utils/suiteenv.h"
#include "profiler/samples/lumxmlnames.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>
#include <iterator>

namespace {

// One matching prefix is enough, so the order of the list affects only speed, and an empty list
// gives false.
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
    // The byte count equals the number of UTF-16 units only because the part is ASCII.
    const int n = int(std::strlen(part));
    const int size = name.size();
    const ushort *text = name.utf16();
    if (cs == Qt::CaseInsensitive) {
        // Case folding beyond ASCII can make other characters equal to
        // ASCII letters; such names take Qt's own comparison.
        for (int i = 0; i < size; ++i) {
            // One example is U+017F, the long s, which folds to a plain s and which the ASCII
            // folding below would miss.
            if (text[i] >= 0x80)
                return name.contains(QLatin1String(part), cs);
        }
    }
    // Has to come before part[0] is used: for an empty part that is the terminating zero, and the
    // search would look for a zero character.
    if (n == 0)
        return true;
    if (cs == Qt::CaseSensitive) {
        const ushort first = uchar(part[0]);
        // A name shorter than the part never enters the loop. The first character is compared on
        // its own, so the inner count can start at 1.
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
    // Adds 32 to A to Z only, so 'M' (77) becomes 'm' (109). Both sides are folded, which lets the
    // part be written in either case.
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
    // Q_ASSERT is compiled out of release builds, so a malformed pattern is reported here only in
    // debug builds.
    Q_ASSERT(expression.isValid());
    expression.optimize();
    return expression;
}

// Without the group, a "|" would split the whole expression, and the anchors and optional endings
// around it would bind only to the outermost alternatives. The patterns "a" and "b" give
// "(?:a|b)".
QString alternatives(const QStringList &patterns)
{
    return QStringLiteral("(?:") + patterns.join(QLatin1Char('|')) + QLatin1Char(')');
}

// Anchored at both ends: "__pthread_mutex_lock", "pthread_cond_timedwait64" and "sem_wait@@GLIBC"
// match, while "pthread_mutex_lock_helper" does not. The alternative starting with "__GI" still
// matches because "_*" can give back the underscores it took. Names without a word from the list
// in isPthreadSyncFunction never get here.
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

// "mpi_file_read.*" and the others in the template: a trailing ".*" takes
// any end, so only the start is tested.
const QRegularExpression &mpiFileReadPattern()
{
    static const QRegularExpression expression
        = compiled(QStringLiteral("^(__GI)?_*mpi_file_(read|iread|seek|get|c2f|f2c)"),
                   QRegularExpression::CaseInsensitiveOption);
    return expression;
}

// The I/O patterns, matched by hand on the name's UTF-16 text: run for every
// frame of every merged tree, the expressions cost a microsecond a name.
// Every pattern is plain ASCII and case-sensitive, so a character outside
// ASCII simply never equals one of theirs.

struct Word
{
    // Not owned: the tables point at string literals, which live as long as the program. The size
    // leaves out the terminating zero.
    const char *text;
    int size;
};

// N counts the terminating zero, so word("read") has N 5 and size 4.
template<int N> constexpr Word word(const char (&text)[N])
{
    return {text, N - 1};
}

// text[at, size) begins with the word.
bool wordAt(const ushort *text, int size, int at, const Word &w)
{
    // Guards the end of the text only; callers must make sure that at is not negative. An empty
    // word matches at every position up to size.
    if (size - at < w.size)
        return false;
    for (int k = 0; k < w.size; ++k) {
        if (text[at + k] != uchar(w.text[k]))
            return false;
    }
    return true;
}

// The functions of the templates "^(__GI)?_*F(_nocancel)?(64)?$".
const Word ioReadFunctions[] = {
    word("read"),   word("readv"),   word("pread"),   word("preadv"),           word("lseek"),
    word("llseek"), word("fseek"),   word("fsetpos"), word("rewind"),           word("stat"),
    word("fstat"),  word("fstatat"), word("lstat"),   word("[PYTHON_IO_READ]"), word("libc_read"),
};
// The template's ".*X" functions: any name ending in X, less the endings.
const Word ioReadEndings[] = {word("_xstat"), word("__stat")};
// Opening, closing, syncing and unlinking count as writes here, so "open" is I/O with isRead
// false.
const Word ioWriteFunctions[] = {
    word("write"),
    word("writev"),
    word("pwrite"),
    word("pwritev"),
    word("open"),
    word("creat"),
    word("close"),
    word("sync"),
    word("fsync"),
    word("fdatasync"),
    word("msync"),
    word("sync_file_range"),
    word("sync_file_range2"),
    word("unlink"),
    word("[PYTHON_IO_WRITE]"),
    word("libc_write"),
};

// The patterns ".*_IO_X.*", each optional part spelt out: the names holding
// "_IO_" followed by one of these.
const Word ioReadCalls[] = {
    word("file_seekoff"),
    word("new_file_seekoff"),
    word("old_file_seekoff"),
    word("file_seekoff_mmap"),
    word("file_xsgetn"),
    word("file_stat"),
    word("file_underflow"),
    word("new_file_underflow"),
    word("old_file_underflow"),
    word("file_underflow_mmap"),
    word("file_underflow_maybe_mmap"),
    word("file_read"),
    word("file_seek"),
    word("wfile_underflow"),
    word("wfile_seekoff"),
};
// holdsIoCall compares only the beginning of what follows "_IO_", so "file_close" already covers
// "file_close_it" and "file_close_mmap".
const Word ioWriteCalls[] = {
    word("file_close"),        word("file_close_mmap"),   word("file_overflow"),
    word("new_file_overflow"), word("old_file_overflow"), word("file_open"),
    word("file_fopen"),        word("new_file_fopen"),    word("old_file_fopen"),
    word("file_write"),        word("new_file_write"),    word("old_file_write"),
    word("file_sync"),         word("new_file_sync"),     word("old_file_sync"),
    word("file_close_it"),     word("new_file_close_it"), word("old_file_close_it"),
    word("new_file_xsputn"),   word("old_file_xsputn"),   word("wfile_xsputn"),
    word("wfile_sync"),        word("wfile_overflow"),
};

// Matches the I/O template without an expression. For "__GI___open64" the ending "64" leaves
// "__GI___open", the start at 4 skips "__GI" and then the underscores, and "open" is found in the
// table. A name that fits no combination of ending and start gives false.
bool matchesIoTemplate(const ushort *text, int size, const Word *functions, int functionCount,
                       const Word *endings = nullptr, int endingCount = 0)
{
    // "(_nocancel)?(64)?$": each ending the name has gives a candidate rest.
    static const Word optionalEnds[]
        = {word(""), word("64"), word("_nocancel"), word("_nocancel64")};
    static const Word gi = word("__GI");
    for (const Word &end : optionalEnds) {
        // The size test keeps the position passed to wordAt from going negative. The empty ending
        // passes for every name, so the full name is tried as well.
        if (size < end.size || !wordAt(text, size, size - end.size, end))
            continue;
        const int rest = size - end.size;
        // Only the end counts here, whatever stands in front: "__xstat64" loses "64" and then ends
        // in "_xstat". Passing rest as the size makes wordAt treat the shortened name as the whole
        // text.
        for (int e = 0; e < endingCount; ++e) {
            if (rest >= endings[e].size && wordAt(text, rest, rest - endings[e].size, endings[e]))
                return true;
        }
        // "^(__GI)?_*": no function starts with '_', so all leading
        // underscores go, after the optional "__GI" or without it.
        for (int start : {0, 4}) {
            // Both starts are needed. In "__GI_read" the start at 0 skips two underscores and is
            // left with "GI_read", which is no function; the start at 4 reaches "read".
            if (start == 4 && !wordAt(text, rest, 0, gi))
                continue;
            int i = start;
            while (i < rest && text[i] == '_')
                ++i;
            for (int f = 0; f < functionCount; ++f) {
                // Equal lengths turn the prefix test into an exact one, so "read" does not accept
                // "readv" and each function needs its own entry.
                if (functions[f].size == rest - i && wordAt(text, rest, i, functions[f]))
                    return true;
            }
        }
    }
    return false;
}

// Tries every "_IO_" in the name, not just the first. Text after the call is free:
// "_IO_new_file_write@@GLIBC" matches through "new_file_write" at index 4.
template<size_t N> bool holdsIoCall(const ushort *text, int size, const Word (&calls)[N])
{
    for (int i = 0; i + 4 <= size; ++i) {
        if (text[i] != '_' || text[i + 1] != 'I' || text[i + 2] != 'O' || text[i + 3] != '_')
            continue;
        for (const Word &call : calls) {
            if (wordAt(text, size, i + 4, call))
                return true;
        }
    }
    return false;
}

// text[at, size) begins with the lower-case ASCII word, in any case; for
// ASCII text only.
bool foldedWordAt(const ushort *text, int size, int at, const Word &w)
{
    // Only the text is folded, so a word containing a capital could never match; that is why
    // startsMpiFileRead looks for "__gi" and not "__GI".
    if (size - at < w.size)
        return false;
    for (int k = 0; k < w.size; ++k) {
        const ushort c = text[at + k];
        if ((c >= 'A' && c <= 'Z' ? ushort(c + ('a' - 'A')) : c) != uchar(w.text[k]))
            return false;
    }
    return true;
}

// mpiFileReadPattern on an ASCII name.
bool startsMpiFileRead(const ushort *text, int size)
{
    static const Word operations[]
        = {word("read"), word("iread"), word("seek"), word("get"), word("c2f"), word("f2c")};
    for (int start : {0, 4}) {
        if (start == 4 && !foldedWordAt(text, size, 0, word("__gi")))
            continue;
        int i = start;
        while (i < size && text[i] == '_')
            ++i;
        if (!foldedWordAt(text, size, i, word("mpi_file_")))
            continue;
        for (const Word &operation : operations) {
            // 9 is the length of "mpi_file_". In "MPI_File_read_at" the operation starts at index
            // 9 and begins with "read"; in "MPI_File_iwrite" no operation fits and the answer is
            // false.
            if (foldedWordAt(text, size, i + 9, operation))
                return true;
        }
    }
    return false;
}

bool isAscii(const ushort *text, int size)
{
    // Any unit of 0x80 or more leaves a high bit in the sum of bits, so one comparison at the end
    // covers them all. An empty name counts as ASCII.
    ushort any = 0;
    for (int i = 0; i < size; ++i)
        any |= text[i];
    return any < 0x80;
}

// Looked for anywhere in a text, so a directory in front or a version number behind does not
// matter.
const std::initializer_list<const char *> ompLibraries
    = {"libgomp.so", "libiomp5.so", "libpgmp.so", "libomp.so", "libcraymp.so"};

} // namespace

// Case is ignored, so Fortran names such as "mpi_send_" count too. Every name that
// isAnyShmemFunction accepts is accepted here as well.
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

// Names starting with "MPI_File_" are refused here; isIoFunction tests for them instead. On
// success rest holds everything after the first underscore, so "MPI_Comm_rank" gives "Comm_rank"
// and "start_pes" gives "pes". When the answer is false, rest is left as it was.
bool CategoriseFrames::isMpiFunction(const QString &name, QString &rest)
{
    if (name.startsWith(QLatin1String("MPI_File_"), Qt::CaseInsensitive) || !isAnyMpiFunction(name))
        return false;
    rest = name.section(QLatin1Char('_'), 1);
    return true;
}

// Expects the operation without its "MPI_" prefix, in the form isMpiFunction leaves in rest:
// "Bcast" is found, "MPI_Bcast" is not.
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

// The size is tested first because at() needs a valid index. "cuMemAlloc" passes, while
// "cudaMalloc" fails at its third letter and is caught by the "cuda" prefix in
// isAcceleratorFunction.
bool CategoriseFrames::isCUDAdriverFunction(const QString &name)
{
    // "^cu[A-Z][a-z]", tested without running an expression.
    return name.size() >= 4 && name.at(0) == QLatin1Char('c') && name.at(1) == QLatin1Char('u')
        && name.at(2) >= QLatin1Char('A') && name.at(2) <= QLatin1Char('Z')
        && name.at(3) >= QLatin1Char('a') && name.at(3) <= QLatin1Char('z');
}

// The library is tested by prefix, so it has to be a bare file name without a directory.
bool CategoriseFrames::isAcceleratorFunction(const QString &name, const QString &library)
{
    bool result = hasAnyPrefix(library, {"libcudart.so", "libcuda.so", "libcupti.so"});
    if (library.isEmpty() || suiteEnvFlag("CATEGORIZE_CUDA_FRAMES_BY_FUNCTION")) {
        // Replaces the library's answer instead of adding to it: with the flag set, a frame in
        // "libcuda.so" counts only if its function name fits. With no library known, "cudaMalloc"
        // is still recognised by name. The test of the other runtime libraries below applies
        // either way.
        result = hasAnyPrefix(
                     name,
                     {"cuda", "__cuda", "CU_ETID_", "cudbg", "__pgi_uacc_cuda_", "__nv_uacc_cuda_"})
            || isCUDAdriverFunction(name);
    }
    return result
        || hasAnyPrefix(library,
                        {"libamdhip", "libroctracer", "librocprofiler-sdk", "libhsa-runtime"});
}

// The second word list must keep pace with pthreadSyncPattern: an alternative containing none of
// these words would never reach the expression.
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

// Sets isRead on every path, so the caller need not initialise it, and it is false whenever the
// answer is false. A name that fits both a read and a write table keeps isRead true.
bool CategoriseFrames::isIoFunction(const QString &name, bool &isRead)
{
    // The pointer belongs to name and stays valid only while name is neither changed nor
    // destroyed.
    const ushort *text = name.utf16();
    const int size = name.size();
    // One search for "_IO_" here spares most names the scan of both call tables.
    const bool stdio = holds(name, "_IO_");
    // Case folding beyond ASCII can make other characters equal to the
    // letters of "mpi_file_"; such names take the expression.
    const bool ascii = isAscii(text, size);
    isRead = (stdio && holdsIoCall(text, size, ioReadCalls))
        || matchesIoTemplate(text, size, ioReadFunctions, int(std::size(ioReadFunctions)),
                             ioReadEndings, int(std::size(ioReadEndings)))
        || (ascii ? startsMpiFileRead(text, size)
                  : holds(name, "mpi_file_", Qt::CaseInsensitive)
                    && mpiFileReadPattern().match(name).hasMatch());
    if ((stdio && holdsIoCall(text, size, ioWriteCalls))
        || matchesIoTemplate(text, size, ioWriteFunctions, int(std::size(ioWriteFunctions)))) {
        return true;
    }
    if (isRead)
        return true;
    // What remains are file operations that are not reads: "MPI_File_write" is I/O with isRead
    // false, while "MPI_File_set_errhandler" is not I/O. Unlike in the read test, the name must
    // begin with the prefix directly, without "__GI" or extra underscores.
    if (ascii) {
        return foldedWordAt(text, size, 0, word("mpi_file_"))
            && !holds(name, "errhandler", Qt::CaseInsensitive);
    }
    return name.startsWith(QLatin1String("mpi_file_"), Qt::CaseInsensitive)
        && !holds(name, "errhandler", Qt::CaseInsensitive);
}

// The first two texts cover outlined functions such as "main._omp_fn.0", where a number follows
// the marker.
bool CategoriseFrames::isGccOmpRegionFunction(const QString &name)
{
    return containsAny(name, {"_omp_fn", ".omp_fn.", " [OpenMP"});
}

// GCC's regions show in the name alone; for the other runtimes the caller decides, so the caller's
// position must be that of the frame directly above.
bool CategoriseFrames::isOmpRegionFunction(const QString &name, const Position &caller)
{
    if (isGccOmpRegionFunction(name))
        return true;
    const QString &callerName = caller.function;
    if (callerName == QLatin1String("L_kmp_invoke_pass_parms")
        && name.startsWith(QLatin1String("L_")))
        return true;
    // Under this caller a name counts unless it belongs to the runtime itself: "_cray$mt_barrier"
    // is refused, while a name with "cray$mt$" or without "cray$mt" is accepted.
    if (callerName == QLatin1String("_cray$mt_execute_parallel")
        && (!name.contains(QLatin1String("cray$mt")) || name.contains(QLatin1String("cray$mt$")))) {
        return true;
    }
    // Under these two callers any function is taken as a region, whatever its name.
    return callerName == QLatin1String("_cray$mt_start_one_code_parallel")
        || callerName == QLatin1String("_cray$mt_start_two_code_parallel");
}

// The library may appear in the function text or, failing that, in the file name of the position.
// A name without the marker for unknown functions is refused before either is searched.
bool CategoriseFrames::isUnknownFunctionFromOmpLibrary(const QString &name,
                                                       const Position &position)
{
    if (!name.contains(LUM_FUNCTION_NAME_FOR_UNKNOWN_FUNCTION))
        return false;
    if (containsAny(name, ompLibraries))
        return true;
    return !position.file.isEmpty() && containsAny(position.file.fileName(), ompLibraries);
}

// Case matters, hence both "gomp_" and "GOMP_". The worker launch function is found even with text
// in front of it, whereas the prefixes must start the name. Names with "cray$mt$" are left out
// here because isOmpRegionFunction can take them as regions.
bool CategoriseFrames::isOmpInternalCall(const QString &name)
{
    // isUnknownFunctionFromOmpLibrary without a position, and the words
    // looked for without Qt's conversion of each to UTF-16.
    return (holds(name, "<unknown>") && containsAny(name, ompLibraries))
        || hasAnyPrefix(name, {"omp_", "gomp_", "GOMP_", "__kmp_", "___kmp_", "L_kmp", "__kmpc_"})
        || holds(name, "__kmp_launch_worker")
        || hasAnyPrefix(name, {"_mp", "waitForNeighborThreads", "hx", "__hx", "nvomp"})
        || (holds(name, "cray$mt") && !holds(name, "cray$mt$"));
}

// UNKNOWN means that this name tells nothing, and detectOmpRuntime then looks further down the
// tree. No prefix in the table begins another, so the order of the rows does not affect the
// answer; "_mp_slave_entry" gives PGI.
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

// The first five names must match exactly. The last two are prefixes, so variants with a suffix
// count as well, such as "progress_engine_thread".
bool CategoriseFrames::isMpiWorkerThread(const QString &name)
{
    return name == QLatin1String("orte_progress_thread_engine")
        || name == QLatin1String("btl_openib_async_thread")
        || name == QLatin1String("mca_btl_scif_connect_accept")
        || name == QLatin1String("sock_conn_listener_thread")
        || name == QLatin1String("sock_ep_cm_thread")
        || hasAnyPrefix(name, {"progress_engine", "ucs_async_thread_func"});
}
