/*
 * Assigns an activity category to a function in a call path and holds the fixed tables of
 * categories, families and display orders behind that. The constructor hands the translated tables
 * to the base class, looks the resulting references up by debug name, fills families, orders and
 * sets from them, and last compiles the user's patterns from environment settings.
 * categoriseFunction() is given the category reached so far and returns the one for the next
 * function, so a path is followed from caller to callee. What depends on the name alone comes from
 * nameFacts(), which remembers it per thread until the patterns change.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"

#include "common/utils/position.h"
#include "common/utils/suiteenv.h"
#include "profiler/samples/categoriseframes.h"

#include <QHash>
#include <QObject>

#include <atomic>

namespace {

using Flag = CategoryObject::Flag;
constexpr CategoryObject::Flags S = Flag::IncludeSleepingCores;
constexpr CategoryObject::Flags C = Flag::TreatChildTimeAsSelf;
constexpr CategoryObject::Flags R = Flag::Reclaimable;
constexpr CategoryObject::Flags M = Flag::MainThreadOnlyAndStretchable;
constexpr CategoryObject::Flags P = Flag::UseCategoryColourInPSV;
constexpr CategoryObject::Flags L = Flag::TreatChildTimeAsSelfInLibraryPSV;

// The texts are plain literals, marked for translation but translated only when the category
// objects are built.
struct CategoryRow
{
    // The key by which the family members, the display orders and the constructor find a category.
    // Renaming one means changing each of these lists.
    const char *debugName;
    const char *jsonLabel;
    const char *htmlLabel;
    const char *longHtmlLabel;
    const char *description;
    CategoryObject::Flags flags;
};

// The storage order is the category order; the debug and JSON names are
// fixed, the rest is translated.
const CategoryRow categoryRows[] = {
    {"NONE", "normal_compute", QT_TRANSLATE_NOOP("QObject", "Main thread compute"),
     QT_TRANSLATE_NOOP("QObject", "Main thread compute"),
     QT_TRANSLATE_NOOP("QObject", "in normal code on the main thread"), M},
    {"MPI_P2P_MAIN_THREAD", "point_to_point_mpi", QT_TRANSLATE_NOOP("QObject", "point-to-point MPI"),
     QT_TRANSLATE_NOOP("QObject", "Point-to-point MPI"),
     QT_TRANSLATE_NOOP("QObject", "in point-to-point MPI calls on the main thread"),
     S | C | M | P | L},
    {"MPI_COLLECTIVE_MAIN_THREAD", "collective_mpi", QT_TRANSLATE_NOOP("QObject", "collective MPI"),
     QT_TRANSLATE_NOOP("QObject", "Collective MPI"),
     QT_TRANSLATE_NOOP("QObject", "in collective MPI calls on the main thread"),
     S | C | M | P | L},
    {"MPI_P2P_IN_OMP", "point_to_point_mpi_openmp",
     QT_TRANSLATE_NOOP("QObject", "point-to-point MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "Point-to-point MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject",
                       "in point-to-point MPI calls from any thread in an OpenMP region"),
     S | C | P | L},
    {"MPI_COLLECTIVE_IN_OMP", "collective_mpi_openmp",
     QT_TRANSLATE_NOOP("QObject", "collective MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "Collective MPI from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in collective MPI calls from any thread in an OpenMP region"),
     S | C | P | L},
    {"MPI_P2P_OTHER_THREAD", "point_to_point_mpi_non_main_thread",
     QT_TRANSLATE_NOOP("QObject", "point-to-point MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "Point-to-point MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "in point-to-point MPI calls on a <i>non-main</i> thread"),
     S | C | P | L},
    {"MPI_COLLECTIVE_OTHER_THREAD", "collective_mpi_non_main_thread",
     QT_TRANSLATE_NOOP("QObject", "collective MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "Collective MPI (not main thread)"),
     QT_TRANSLATE_NOOP("QObject", "in collective MPI calls on a <i>non-main</i> thread"),
     S | C | P | L},
    {"OMP", "openmp", QT_TRANSLATE_NOOP("QObject", "OpenMP"), QT_TRANSLATE_NOOP("QObject", "OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in OpenMP code"), {}},
    {"PTHREAD_COMPUTE", "pthreads", QT_TRANSLATE_NOOP("QObject", "Pthreads"),
     QT_TRANSLATE_NOOP("QObject", "Pthreads"),
     QT_TRANSLATE_NOOP("QObject", "in normal code on a pthread"), {}},
    {"ACCELERATOR", "accelerator", QT_TRANSLATE_NOOP("QObject", "Waiting for Accelerator"),
     QT_TRANSLATE_NOOP("QObject", "Waiting for Accelerator"),
     QT_TRANSLATE_NOOP("QObject", "waiting for accelerator"), S | C | M | P},
    {"OMP_RUNTIME_OUT_OF_REGION", "openmp_overhead_no_region",
     QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"), QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP overhead (no region active)"), S | C | R},
    {"OMP_RUNTIME_IN_REGION", "openmp_overhead_in_region",
     QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"), QT_TRANSLATE_NOOP("QObject", "OpenMP Overhead"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP overhead (in region)"), S | C},
    {"PTHREAD_SYNC", "synchronisation", QT_TRANSLATE_NOOP("QObject", "Synchronisation"),
     QT_TRANSLATE_NOOP("QObject", "Synchronisation"),
     QT_TRANSLATE_NOOP("QObject", "in pthread synchronisation"), S | C | P},
    {"IO_READ", "io_reads", QT_TRANSLATE_NOOP("QObject", "IO reads"),
     QT_TRANSLATE_NOOP("QObject", "IO reads"), QT_TRANSLATE_NOOP("QObject", "in I/O read calls"),
     S | C | M | P},
    {"IO_WRITE", "io_writes", QT_TRANSLATE_NOOP("QObject", "IO writes"),
     QT_TRANSLATE_NOOP("QObject", "IO writes"),
     QT_TRANSLATE_NOOP("QObject", "in I/O write and close calls"), S | C | M | P},
    {"IO_READ_IN_OMP", "io_reads_openmp", QT_TRANSLATE_NOOP("QObject", "IO reads from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "IO reads from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in I/O read calls from an OpenMP region"), S | C | P},
    {"IO_WRITE_IN_OMP", "io_writes_openmp", QT_TRANSLATE_NOOP("QObject", "IO writes from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "IO writes from OpenMP"),
     QT_TRANSLATE_NOOP("QObject", "in I/O write and close calls from an OpenMP region"),
     S | C | P},
    {"MPI_WORKER", "mpi_worker", QT_TRANSLATE_NOOP("QObject", "MPI worker"),
     QT_TRANSLATE_NOOP("QObject", "MPI worker"),
     QT_TRANSLATE_NOOP("QObject", "in an MPI worker thread"), C | R},
    {"MPI_MONITOR", "mpi_monitor", QT_TRANSLATE_NOOP("QObject", "MPI monitor"),
     QT_TRANSLATE_NOOP("QObject", "MPI monitor"),
     QT_TRANSLATE_NOOP("QObject", "in an MPI monitor thread"), R},
    {"OMP_MONITOR", "openmp_monitor", QT_TRANSLATE_NOOP("QObject", "OpenMP monitor"),
     QT_TRANSLATE_NOOP("QObject", "OpenMP monitor"),
     QT_TRANSLATE_NOOP("QObject", "in an OpenMP monitor thread"), C | R},
    {"PYTHON_INTERPRETER", "python_interpreter", QT_TRANSLATE_NOOP("QObject", "Python interpreter"),
     QT_TRANSLATE_NOOP("QObject", "Python interpreter"),
     QT_TRANSLATE_NOOP("QObject", "in the Python interpreter"), P},
    {"UNSPECIFIED_SLEEPING", "sleep", QT_TRANSLATE_NOOP("QObject", "Sleeping"),
     QT_TRANSLATE_NOOP("QObject", "Sleeping"), QT_TRANSLATE_NOOP("QObject", "spent sleeping"), {}},
    {"CALLSITE_TRACING_OVERHEAD", "callsite_tracing_overhead",
     QT_TRANSLATE_NOOP("QObject", "Profiler callsite tracing overhead"),
     QT_TRANSLATE_NOOP("QObject", "Profiler callsite tracing overhead"),
     QT_TRANSLATE_NOOP("QObject", "overhead from the profiler to determine function callsites"),
     {}},
};

struct FamilyRow
{
    const char *debugName;
    const char *htmlLabel;
    const char *description;
    // Debug names of the categories in the family. Shorter lists leave null pointers at the end:
    // MPI_IN_OMP names two and has three nulls. A sixth name would not compile until the array
    // grows.
    const char *members[5];
};

// No category is named by two families, and some, such as NONE, OMP and MPI_MONITOR, by none. The
// order has to match familyMembers in the constructor.
const FamilyRow familyRows[] = {
    {"MPI_NORMAL", QT_TRANSLATE_NOOP("QObject", "MPI"),
     QT_TRANSLATE_NOOP("QObject", "in MPI (point-to-point & collectives), excluding that on "
                                  "pthreads or in OpenMP regions"),
     {"MPI_P2P_MAIN_THREAD", "MPI_COLLECTIVE_MAIN_THREAD", "MPI_WORKER"}},
    {"MPI_IN_OMP", QT_TRANSLATE_NOOP("QObject", "MPI in OpenMP"),
     QT_TRANSLATE_NOOP("QObject",
                       "in MPI (point-to-point & collectives) within an OpenMP region"),
     {"MPI_P2P_IN_OMP", "MPI_COLLECTIVE_IN_OMP"}},
    {"MPI_ON_PTHREAD", QT_TRANSLATE_NOOP("QObject", "pthread MPI"),
     QT_TRANSLATE_NOOP("QObject", "in MPI (point-to-point & collectives) taking place on a "
                                  "pthread"),
     {"MPI_P2P_OTHER_THREAD", "MPI_COLLECTIVE_OTHER_THREAD"}},
    {"IO", QT_TRANSLATE_NOOP("QObject", "File I/O"),
     QT_TRANSLATE_NOOP("QObject", "in I/O (reads & writes)"),
     {"IO_READ", "IO_WRITE", "IO_READ_IN_OMP", "IO_WRITE_IN_OMP"}},
    {"OMP_RUNTIME", QT_TRANSLATE_NOOP("QObject", "OpenMP overhead"),
     QT_TRANSLATE_NOOP("QObject", "in OpenMP runtime"),
     {"OMP_RUNTIME_OUT_OF_REGION", "OMP_RUNTIME_IN_REGION", "OMP_MONITOR"}},
};

// Like the two lists after it, this one names each of the 23 categories once. A category added to
// categoryRows has to be added to all three by hand, since order() copies what it is given and
// notices no gap.
const char *const sleepingHitsPriority[] = {
    "OMP", "ACCELERATOR", "MPI_COLLECTIVE_IN_OMP", "MPI_P2P_IN_OMP",
    "MPI_COLLECTIVE_MAIN_THREAD", "MPI_P2P_MAIN_THREAD", "MPI_COLLECTIVE_OTHER_THREAD",
    "MPI_P2P_OTHER_THREAD", "IO_READ", "IO_WRITE", "IO_READ_IN_OMP", "IO_WRITE_IN_OMP",
    "OMP_RUNTIME_OUT_OF_REGION", "OMP_RUNTIME_IN_REGION", "PYTHON_INTERPRETER", "MPI_WORKER",
    "MPI_MONITOR", "OMP_MONITOR", "PTHREAD_SYNC", "NONE", "PTHREAD_COMPUTE",
    "UNSPECIFIED_SLEEPING", "CALLSITE_TRACING_OVERHEAD"};

const char *const timeGlyph[] = {
    "MPI_P2P_MAIN_THREAD", "MPI_COLLECTIVE_MAIN_THREAD", "MPI_P2P_OTHER_THREAD",
    "MPI_COLLECTIVE_OTHER_THREAD", "MPI_P2P_IN_OMP", "MPI_COLLECTIVE_IN_OMP", "NONE",
    "PYTHON_INTERPRETER", "IO_READ_IN_OMP", "IO_WRITE_IN_OMP", "IO_READ", "IO_WRITE", "OMP",
    "ACCELERATOR", "PTHREAD_COMPUTE", "PTHREAD_SYNC", "OMP_RUNTIME_OUT_OF_REGION",
    "OMP_RUNTIME_IN_REGION", "MPI_WORKER", "OMP_MONITOR", "MPI_MONITOR",
    "UNSPECIFIED_SLEEPING", "CALLSITE_TRACING_OVERHEAD"};

const char *const toolTip[] = {
    "NONE", "PTHREAD_COMPUTE", "OMP", "MPI_COLLECTIVE_IN_OMP", "MPI_P2P_IN_OMP",
    "MPI_COLLECTIVE_OTHER_THREAD", "MPI_P2P_OTHER_THREAD", "MPI_COLLECTIVE_MAIN_THREAD",
    "MPI_P2P_MAIN_THREAD", "MPI_WORKER", "MPI_MONITOR", "ACCELERATOR", "IO_WRITE", "IO_READ",
    "IO_WRITE_IN_OMP", "IO_READ_IN_OMP", "PYTHON_INTERPRETER", "PTHREAD_SYNC",
    "OMP_RUNTIME_OUT_OF_REGION", "OMP_RUNTIME_IN_REGION", "OMP_MONITOR", "UNSPECIFIED_SLEEPING",
    "CALLSITE_TRACING_OVERHEAD"};

// A subset this time: both kinds of OpenMP overhead and the monitor thread are in it, along with
// MPI and I/O from a region.
const char *const ompCategoryNames[] = {
    "OMP", "MPI_P2P_IN_OMP", "MPI_COLLECTIVE_IN_OMP", "OMP_RUNTIME_IN_REGION",
    "OMP_RUNTIME_OUT_OF_REGION", "IO_READ_IN_OMP", "IO_WRITE_IN_OMP", "OMP_MONITOR"};

// Unique over all phyla, so that a thread's remembered facts belong to one
// phylum and one set of patterns.
std::atomic<quint64> patternGenerations{0};

// Distinct function names a thread remembers before it starts afresh.
constexpr int rememberedNames = 1 << 16;

// Turns debug names into references in the same order. N comes from the array itself, so a list
// can grow without a count to update. The phylum's base class must already hold its categories, as
// the names are looked up there.
template<size_t N>
QVector<CategoryRef> order(const CategoryPhylum &phylum, const char *const (&names)[N])
{
    QVector<CategoryRef> result;
    result.reserve(int(N));
    for (const char *name : names)
        result.append(phylum.findCategoryWithDebugName(QLatin1String(name)));
    return result;
}

} // namespace

// Built on the first call; when several threads arrive at once, one builds and the others wait.
// The labels are translated during that construction, so a translator installed later does not
// reach them.
ApplicationActivityCategoryPhylum &ApplicationActivityCategoryPhylum::instance()
{
    static ApplicationActivityCategoryPhylum phylum;
    return phylum;
}

// Called while the base class is being initialised, before the members of this class exist, so it
// may use the tables only. The same holds for createCategoryObjects().
QVector<CategoryFamilyObject> ApplicationActivityCategoryPhylum::createFamilyObjects()
{
    QVector<CategoryFamilyObject> families;
    for (const FamilyRow &row : familyRows) {
        families.append(CategoryFamilyObject(QLatin1String(row.debugName),
                                             QObject::tr(row.htmlLabel),
                                             QObject::tr(row.description)));
    }
    return families;
}

// The context QObject in the table's markers has to be the class tr() is called on, or the
// translations are not found. The debug and JSON names bypass tr() and stay the same in every
// language.
QVector<CategoryObject> ApplicationActivityCategoryPhylum::createCategoryObjects()
{
    QVector<CategoryObject> categories;
    for (const CategoryRow &row : categoryRows) {
        categories.append(CategoryObject(QLatin1String(row.debugName), QLatin1String(row.jsonLabel),
                                         QObject::tr(row.htmlLabel),
                                         QObject::tr(row.longHtmlLabel),
                                         QObject::tr(row.description), row.flags));
    }
    return categories;
}

// The order of steps matters: references are looked up first, then families are filled, then the
// orders and sets are derived, and the user's patterns, which are keyed by these references, come
// last.
ApplicationActivityCategoryPhylum::ApplicationActivityCategoryPhylum()
    : CategoryPhylum(createFamilyObjects(), createCategoryObjects())
{
    // Entry i receives the category of row i, so both lists have to run in the same order. The
    // assertion below compares only their lengths; two swapped entries would compile and give each
    // member the other's category.
    CategoryRef *const members[] = {
        &NONE, &MPI_P2P_MAIN_THREAD, &MPI_COLLECTIVE_MAIN_THREAD, &MPI_P2P_IN_OMP,
        &MPI_COLLECTIVE_IN_OMP, &MPI_P2P_OTHER_THREAD, &MPI_COLLECTIVE_OTHER_THREAD, &OMP,
        &PTHREAD_COMPUTE, &ACCELERATOR, &OMP_RUNTIME_OUT_OF_REGION, &OMP_RUNTIME_IN_REGION,
        &PTHREAD_SYNC, &IO_READ, &IO_WRITE, &IO_READ_IN_OMP, &IO_WRITE_IN_OMP, &MPI_WORKER,
        &MPI_MONITOR, &OMP_MONITOR, &PYTHON_INTERPRETER, &UNSPECIFIED_SLEEPING,
        &CALLSITE_TRACING_OVERHEAD};
    static_assert(sizeof(members) / sizeof(members[0])
                      == sizeof(categoryRows) / sizeof(categoryRows[0]),
                  "one member per category row");
    for (size_t i = 0; i < sizeof(categoryRows) / sizeof(categoryRows[0]); ++i)
        *members[i] = findCategoryWithDebugName(QLatin1String(categoryRows[i].debugName));

    // Paired with familyRows by position in the same way.
    CategoryFamilyRef *const familyMembers[] = {&MPI_NORMAL, &MPI_IN_OMP, &MPI_ON_PTHREAD, &IO,
                                                &OMP_RUNTIME};
    for (size_t i = 0; i < sizeof(familyRows) / sizeof(familyRows[0]); ++i) {
        const CategoryFamilyRef family
            = findFamilyWithDebugName(QLatin1String(familyRows[i].debugName));
        *familyMembers[i] = family;
        for (const char *member : familyRows[i].members) {
            // The loop visits all five slots, and the unused ones are null.
            if (member)
                assignCategoryToFamily(findCategoryWithDebugName(QLatin1String(member)), family);
        }
    }

    setSleepingHitsPriorityOrder(order(*this, sleepingHitsPriority));
    setTimeGlyphOrder(order(*this, timeGlyph));
    setToolTipOrder(order(*this, toolTip));

    for (CategoryRef category : order(*this, ompCategoryNames))
        mOmpCategories.insert(category);
    // Reads the families filled above. This takes in MPI_WORKER through MPI_NORMAL but not
    // MPI_MONITOR, which has no family: 3 + 2 + 2 = 7 categories.
    for (CategoryFamilyRef family : {MPI_NORMAL, MPI_IN_OMP, MPI_ON_PTHREAD}) {
        for (auto it = family->constBegin(); it != family->constEnd(); ++it)
            mMpiCallCategories.insert(*it);
    }

    updateUserDefinedCategorisationsFromEnvVars();
}

ApplicationActivityCategoryPhylum::~ApplicationActivityCategoryPhylum() = default;

// Rebuilds the list of user patterns from five settings, each a regular expression for the names
// that belong to one category. It changes the list without a lock, so no other thread may be
// categorising meanwhile.
void ApplicationActivityCategoryPhylum::updateUserDefinedCategorisationsFromEnvVars()
{
    // One reading site per setting: each lookup caches at its own site.
    const QPair<CategoryRef, QString> settings[] = {
        {MPI_P2P_MAIN_THREAD, suiteEnvText("EXTRA_MPI_P2P_MAIN_THREAD_FUNCTIONS")},
        {IO_READ, suiteEnvText("EXTRA_IO_READ_FUNCTIONS")},
        {IO_WRITE, suiteEnvText("EXTRA_IO_WRITE_FUNCTIONS")},
        {PTHREAD_SYNC, suiteEnvText("EXTRA_PTHREAD_SYNC_FUNCTIONS")},
        {NONE, suiteEnvText("EXTRA_NONE_FUNCTIONS")},
    };
    for (const auto &setting : settings)
        mUserDefinedCategorisations.insert(setting.first, setting.second);

    mCompiledPatterns.clear();
    // The remembered facts include the user's category, so a new set of patterns needs a new
    // number; without it threads would go on with answers from the old set.
    mPatternGeneration = ++patternGenerations;
    for (auto it = mUserDefinedCategorisations.constBegin();
         it != mUserDefinedCategorisations.constEnd(); ++it) {
        // An unset category must not yield a pattern: anchored, the empty expression would match
        // an empty function name.
        if (it.value().isEmpty())
            continue;
        // Anchoring makes the expression cover the whole name: foo_.* matches foo_read but not
        // my_foo_read. It also groups alternatives, so a|b is anchored as a unit.
        QRegularExpression pattern(QRegularExpression::anchoredPattern(it.value()));
        // A malformed expression is dropped without a message, and the other categories keep
        // theirs.
        if (!pattern.isValid())
            continue;
        pattern.optimize();
        mCompiledPatterns.append({it.key(), pattern});
    }
}

// The first pattern that matches wins, in the order in which they were compiled. A null reference
// means that no user pattern applies.
CategoryRef
ApplicationActivityCategoryPhylum::userDefinedCategorisationFunctions(const QString &function) const
{
    for (const auto &entry : mCompiledPatterns) {
        if (entry.second.match(function).hasMatch())
            return entry.first;
    }
    return CategoryRef();
}

// Lists the categories that hold on to what is called below them: a read below a collective MPI
// call still counts as that call, not as I/O. The I/O categories and PTHREAD_SYNC are absent, so
// an MPI function called below a write becomes MPI.
bool ApplicationActivityCategoryPhylum::keepsCallersCategory(CategoryRef c) const
{
    return c == MPI_P2P_MAIN_THREAD || c == MPI_COLLECTIVE_MAIN_THREAD || c == MPI_P2P_IN_OMP
        || c == MPI_COLLECTIVE_IN_OMP || c == MPI_P2P_OTHER_THREAD
        || c == MPI_COLLECTIVE_OTHER_THREAD || c == MPI_WORKER || c == MPI_MONITOR
        || c == OMP_RUNTIME_OUT_OF_REGION || c == OMP_RUNTIME_IN_REGION || c == OMP_MONITOR;
}

// Collects what can be said from the name alone. Library, position and the caller's category play
// no part, which is what lets nameFacts() reuse the result wherever the name occurs again.
ApplicationActivityCategoryPhylum::NameFacts
ApplicationActivityCategoryPhylum::classifyName(const QString &function) const
{
    NameFacts facts;
    facts.user = userDefinedCategorisationFunctions(function);
    QString operation;
    facts.mpi = CategoriseFrames::isMpiFunction(function, operation);
    facts.collective = facts.mpi && CategoriseFrames::isCollectiveMpiFunction(operation);
    facts.pthreadSync = CategoriseFrames::isPthreadSyncFunction(function);
    facts.ompInternal = CategoriseFrames::isOmpInternalCall(function);
    // Sets facts.ioRead as a second result, which tells reads from writes and is consulted only if
    // io is true.
    facts.io = CategoriseFrames::isIoFunction(function, facts.ioRead);
    return facts;
}

ApplicationActivityCategoryPhylum::NameFacts
ApplicationActivityCategoryPhylum::nameFacts(const QString &function) const
{
    // Call trees repeat a few thousand names over millions of frames, and
    // the name classifiers run expressions: each thread remembers what they
    // said of a name, without a lock, within a bounded number of names.
    struct Remembered
    {
        // The numbers handed out start at 1, so 0 never matches and a new thread begins by
        // adopting the current one.
        quint64 generation = 0;
        QHash<QString, NameFacts> facts;
    };
    thread_local Remembered remembered;
    if (remembered.generation != mPatternGeneration) {
        remembered.facts.clear();
        remembered.generation = mPatternGeneration;
    }
    const auto found = remembered.facts.constFind(function);
    if (found != remembered.facts.constEnd())
        return found.value();
    // At 65,536 names the whole table is thrown away, which bounds the memory without tracking the
    // age of entries.
    if (remembered.facts.size() >= rememberedNames)
        remembered.facts.clear();
    const NameFacts facts = classifyName(function);
    remembered.facts.insert(function, facts);
    return facts;
}

// The rules are tried from top to bottom and the first that fits decides, so their order is part
// of the result. For example, a region function called from NONE gives OMP, a collective MPI call
// in it gives MPI_COLLECTIVE_IN_OMP, and what that call invokes stays there unless a rule for user
// patterns, regions, the OpenMP library or accelerators fits first.
CategoryRef ApplicationActivityCategoryPhylum::categoriseFunction(const QString &function,
                                                                  const QString &library,
                                                                  const Position &position,
                                                                  CategoryRef current) const
{
    const CategoryRef c = current.isNull() ? NONE : current;
    // The classifiers are pure, so the facts of the name may be known
    // before the rules that use them are reached.
    const NameFacts facts = nameFacts(function);
    // User patterns come before all else, even inside an MPI call or accelerator code.
    if (!facts.user.isNull())
        return facts.user;
    // Has to precede keepsCallersCategory(): when the OpenMP runtime calls the region function, c
    // is an overhead category and would otherwise be kept for the code in the region.
    if (CategoriseFrames::isOmpRegionFunction(function, position))
        return OMP;
    if (CategoriseFrames::isUnknownFunctionFromOmpLibrary(function, position))
        return OMP_RUNTIME_OUT_OF_REGION;
    if (c == ACCELERATOR)
        return ACCELERATOR;
    // Also precedes keepsCallersCategory(), so an accelerator function called inside MPI counts as
    // accelerator time.
    if (CategoriseFrames::isAcceleratorFunction(function, library))
        return ACCELERATOR;
    if (keepsCallersCategory(c))
        return c;
    // c selects the variant: OMP for a region, PTHREAD_COMPUTE for a pthread, and anything else
    // that gets this far counts as the main thread.
    if (facts.mpi) {
        if (c == OMP)
            return facts.collective ? MPI_COLLECTIVE_IN_OMP : MPI_P2P_IN_OMP;
        if (c == PTHREAD_COMPUTE)
            return facts.collective ? MPI_COLLECTIVE_OTHER_THREAD : MPI_P2P_OTHER_THREAD;
        return facts.collective ? MPI_COLLECTIVE_MAIN_THREAD : MPI_P2P_MAIN_THREAD;
    }
    if (facts.pthreadSync)
        return PTHREAD_SYNC;
    // Overhead counts as in a region only if c is exactly OMP.
    if (facts.ompInternal)
        return c == OMP ? OMP_RUNTIME_IN_REGION : OMP_RUNTIME_OUT_OF_REGION;
    // I/O has no variant for pthreads: a read below PTHREAD_COMPUTE gives IO_READ.
    if (facts.io) {
        if (c == OMP)
            return facts.ioRead ? IO_READ_IN_OMP : IO_WRITE_IN_OMP;
        return facts.ioRead ? IO_READ : IO_WRITE;
    }
    // A function called by the interpreter that no rule above claimed is ordinary compute, so the
    // interpreter category is not inherited.
    if (c == PYTHON_INTERPRETER)
        return NONE;
    // Unclaimed functions inherit: a helper below IO_READ stays IO_READ.
    return c;
}
