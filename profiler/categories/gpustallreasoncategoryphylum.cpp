/*
 * Builds the vocabulary of GPU stall reasons from one static table and translates between the
 * profiler's numeric codes and categories. The base class receives the category objects first; the
 * constructor then looks each one up by debug name, stores it in its named member and enters it in
 * a map for either direction. Display orders and the list of blocking reasons are kept as debug
 * names and resolved the same way. Adding a reason therefore means changing the table, the member
 * list and the name lists together, with the row and member counts checked at compile time.
 */
#include "profiler/categories/gpustallreasoncategoryphylum.h"

#include <QObject>

namespace {

using Reason = GpuProfilerStallReason;

// One stall reason. The table's row order matters beyond display: the constructor pairs row i with
// member pointer i, and createCategoryObjects() hands the rows to the base class in the same
// sequence.
struct CategoryRow
{
    // The lookup key: the order lists and the constructor find the category by this text, so a
    // renamed row must be renamed in the lists as well.
    const char *debugName;
    // Untranslated, and not derivable from the debug name: NONE has "selected" and EXEC_DEPENDENCY
    // has "exec_dep".
    const char *jsonLabel;
    const char *htmlLabel;
    // Rich text: the row for SYNC carries tt markup, so it must reach the display unescaped.
    const char *longHtmlLabel;
    // A sentence tail: tool tips print it after "warps were".
    const char *description;
    // The profiler's own number for this reason. Codes must differ between rows, since two rows
    // with one code would share a slot in byCode and the later would win.
    Reason::Enum code;
};

// Storage order is code order, from unknown to dropped.
const CategoryRow categoryRows[] = {
    {"UNKNOWN_REASON", "unknown", QT_TRANSLATE_NOOP("QObject", "Unknown"),
     QT_TRANSLATE_NOOP("QObject",
                       "The stall reason is unknown. CUDA kernel analysis (PC "
                       "sampling) may have been disabled."),
     QT_TRANSLATE_NOOP("QObject",
                       "stalled because of an unknown reason. CUDA kernel analysis "
                       "(PC sampling) may have been disabled"),
     Reason::unknown},
    {"INVALID", "invalid", QT_TRANSLATE_NOOP("QObject", "Invalid"),
     QT_TRANSLATE_NOOP("QObject", "The stall reason is invalid."),
     QT_TRANSLATE_NOOP("QObject",
                       "stalled for reasons that cannot be determined due to an internal error"),
     Reason::invalid},
    {"NONE", "selected", QT_TRANSLATE_NOOP("QObject", "Selected"),
     QT_TRANSLATE_NOOP("QObject", "No stall, instruction is selected for issue."),
     QT_TRANSLATE_NOOP("QObject", "selected for issue (not actually stalled)."), Reason::none},
    {"INST_FETCH", "inst_fetch", QT_TRANSLATE_NOOP("QObject", "Instruction fetch"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked because next instruction is not yet "
                       "available, because of an instruction cache miss, or because "
                       "of branching effects."),
     QT_TRANSLATE_NOOP("QObject",
                       "blocked because next instruction is not yet available, "
                       "because of an instruction cache miss, or because of "
                       "branching effects."),
     Reason::inst_fetch},
    {"EXEC_DEPENDENCY", "exec_dep", QT_TRANSLATE_NOOP("QObject", "Execution dependency"),
     QT_TRANSLATE_NOOP("QObject", "Instruction is waiting on an arithmetic dependency."),
     QT_TRANSLATE_NOOP("QObject", "waiting on an arithmetic dependency"), Reason::exec_dep},
    {"MEMORY_DEPENDENCY", "mem_dep", QT_TRANSLATE_NOOP("QObject", "Memory dependency"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked because it is waiting for a memory access to complete."),
     QT_TRANSLATE_NOOP("QObject", "waiting for a memory access to complete"), Reason::mem_dep},
    {"TEXTURE", "texture", QT_TRANSLATE_NOOP("QObject", "Texture sub-system"),
     QT_TRANSLATE_NOOP("QObject",
                       "Texture sub-system is fully utilized or has too many "
                       "outstanding requests."),
     QT_TRANSLATE_NOOP("QObject",
                       "blocked as the texture sub-system was fully utilized or had "
                       "too many outstanding requests"),
     Reason::texture},
    {"SYNC", "sync", QT_TRANSLATE_NOOP("QObject", "Thread or memory barrier"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked as it is waiting at <tt>__syncthreads()</tt> "
                       "or at a memory barrier."),
     QT_TRANSLATE_NOOP("QObject", "waiting at <tt>__syncthreads()</tt> or at a memory barrier"),
     Reason::sync},
    {"CONSTANT_MEMORY_DEPENDENCY", "const_mem_dep",
     QT_TRANSLATE_NOOP("QObject", "__constant__ memory"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked waiting for __constant__ memory and "
                       "immediate memory access to complete."),
     QT_TRANSLATE_NOOP("QObject",
                       "waiting for <tt>__constant__</tt> memory or immediate "
                       "memory access to complete"),
     Reason::const_mem},
    {"PIPE_BUSY", "pipe_busy", QT_TRANSLATE_NOOP("QObject", "Pipe busy"),
     QT_TRANSLATE_NOOP("QObject",
                       "Compute operation cannot be performed due to required "
                       "resource not being available."),
     QT_TRANSLATE_NOOP("QObject",
                       "compute operations blocked due to required resource not being available"),
     Reason::pipe_busy},
    {"MEMORY_THROTTLE", "mem_throttle", QT_TRANSLATE_NOOP("QObject", "Memory throttle"),
     QT_TRANSLATE_NOOP("QObject",
                       "Warp is blocked because there are too many pending memory operations."),
     QT_TRANSLATE_NOOP("QObject", "blocked because there were too many pending memory operations"),
     Reason::mem_throttle},
    {"NOT_SELECTED", "not_selected", QT_TRANSLATE_NOOP("QObject", "Not selected"),
     QT_TRANSLATE_NOOP("QObject", "Warp was ready to issue, but some other warp issued instead."),
     QT_TRANSLATE_NOOP("QObject", "ready to issue, but some other warp issued instead"),
     Reason::not_selected},
    {"OTHER", "other", QT_TRANSLATE_NOOP("QObject", "Other"),
     QT_TRANSLATE_NOOP("QObject", "Miscellaneous stall reason."),
     QT_TRANSLATE_NOOP("QObject", "blocked for some miscellaneous reason"), Reason::other},
    {"SLEEPING", "sleeping", QT_TRANSLATE_NOOP("QObject", "Sleeping"),
     QT_TRANSLATE_NOOP("QObject", "Warp is sleeping."), QT_TRANSLATE_NOOP("QObject", "sleeping"),
     Reason::sleeping},
    {"DROPPED_SAMPLE", "dropped_sample", QT_TRANSLATE_NOOP("QObject", "Dropped samples"),
     QT_TRANSLATE_NOOP("QObject",
                       "Samples dropped (not collected) by hardware due to "
                       "backpressure/overflow."),
     QT_TRANSLATE_NOOP("QObject",
                       "from samples that were dropped (not collected) by hardware "
                       "due to backpressure/overflow"),
     Reason::dropped},
};

constexpr int categoryCount = int(sizeof(categoryRows) / sizeof(categoryRows[0]));
// With the 15 rows above, invalid_last has to be 14. Only the number is compared: a row with the
// wrong code, or two swapped rows, would still compile.
static_assert(categoryCount == Reason::invalid_last + 1, "one category per code up to dropped");

// Bottom of the glyph first: memory-side stalls, then the rest, with
// issuing and not-selected warps on top.
const char *const timeGlyph[] = {"TEXTURE",
                                 "MEMORY_DEPENDENCY",
                                 "CONSTANT_MEMORY_DEPENDENCY",
                                 "MEMORY_THROTTLE",
                                 "EXEC_DEPENDENCY",
                                 "INST_FETCH",
                                 "NONE",
                                 "UNKNOWN_REASON",
                                 "OTHER",
                                 "INVALID",
                                 "DROPPED_SAMPLE",
                                 "SLEEPING",
                                 "PIPE_BUSY",
                                 "SYNC",
                                 "NOT_SELECTED"};

// INVALID is left out: it never gets a line of its own.
const char *const toolTip[] = {"NONE",
                               "NOT_SELECTED",
                               "SYNC",
                               "PIPE_BUSY",
                               "SLEEPING",
                               "INST_FETCH",
                               "EXEC_DEPENDENCY",
                               "MEMORY_THROTTLE",
                               "CONSTANT_MEMORY_DEPENDENCY",
                               "MEMORY_DEPENDENCY",
                               "TEXTURE",
                               "DROPPED_SAMPLE",
                               "OTHER",
                               "UNKNOWN_REASON"};

// The 11 reasons that count as holding a warp back. Left out are NONE, which means issuing, and
// UNKNOWN_REASON, INVALID and DROPPED_SAMPLE, which name no actual cause of a stall.
const char *const blocking[] = {"INST_FETCH",
                                "EXEC_DEPENDENCY",
                                "MEMORY_DEPENDENCY",
                                "TEXTURE",
                                "SYNC",
                                "CONSTANT_MEMORY_DEPENDENCY",
                                "PIPE_BUSY",
                                "MEMORY_THROTTLE",
                                "NOT_SELECTED",
                                "OTHER",
                                "SLEEPING"};

// Turns a list of debug names into categories, keeping the sequence. Taking the array by reference
// lets the compiler deduce N, so a list can grow or shrink without a count to maintain. Names are
// resolved at run time, so a misspelt one still compiles.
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

GpuStallReasonCategoryPhylum &GpuStallReasonCategoryPhylum::instance()
{
    static GpuStallReasonCategoryPhylum phylum;
    return phylum;
}

QVector<CategoryFamilyObject> GpuStallReasonCategoryPhylum::createFamilyObjects()
{
    // Each category stands alone, so there are no families to group them.
    return QVector<CategoryFamilyObject>();
}

QVector<CategoryObject> GpuStallReasonCategoryPhylum::createCategoryObjects()
{
    QVector<CategoryObject> categories;
    categories.reserve(categoryCount);
    for (const CategoryRow &row : categoryRows) {
        // The labels and the description are translated here, once per construction, so the shared
        // instance keeps the language that was active at its first use. The context "QObject" of
        // the table's marked texts has to match QObject::tr(), or the lookup would find no
        // translation.
        categories.append(CategoryObject(QLatin1String(row.debugName), QLatin1String(row.jsonLabel),
                                         QObject::tr(row.htmlLabel), QObject::tr(row.longHtmlLabel),
                                         QObject::tr(row.description), CategoryObject::Flags()));
    }
    return categories;
}

// The base class is complete before this body runs, so lookups by debug name already work here.
GpuStallReasonCategoryPhylum::GpuStallReasonCategoryPhylum()
    : CategoryPhylum(createFamilyObjects(), createCategoryObjects())
{
    // Runs parallel to categoryRows: index 2 is NONE in both. Swapping two entries would compile
    // and pass the count check below, yet put the wrong category into two members.
    CategoryRef *const members[] = {&UNKNOWN_REASON,
                                    &INVALID,
                                    &NONE,
                                    &INST_FETCH,
                                    &EXEC_DEPENDENCY,
                                    &MEMORY_DEPENDENCY,
                                    &TEXTURE,
                                    &SYNC,
                                    &CONSTANT_MEMORY_DEPENDENCY,
                                    &PIPE_BUSY,
                                    &MEMORY_THROTTLE,
                                    &NOT_SELECTED,
                                    &OTHER,
                                    &SLEEPING,
                                    &DROPPED_SAMPLE};
    static_assert(sizeof(members) / sizeof(members[0]) == size_t(categoryCount),
                  "one member per category row");
    for (int i = 0; i < categoryCount; ++i) {
        const CategoryRow &row = categoryRows[i];
        const CategoryRef category = findCategoryWithDebugName(QLatin1String(row.debugName));
        *members[i] = category;
        profilerCodes.insert(category, row.code);
        // Shifted by one so that a code of -1 lands in slot 0; the highest code below
        // invalid_last, 13, takes slot 14.
        byCode[row.code + 1] = category;
    }
    // Each list is resolved through the phylum's own lookup, not the members filled above. INVALID
    // is in the glyph order but not in the tool tip order, so the two differ in length, 15 against
    // 14.
    setTimeGlyphOrder(order(*this, timeGlyph));
    setToolTipOrder(order(*this, toolTip));
    blockingReasons = order(*this, blocking);
}

GpuStallReasonCategoryPhylum::~GpuStallReasonCategoryPhylum() = default;

CategoryRef
GpuStallReasonCategoryPhylum::fromGpuProfilerStallReason(GpuProfilerStallReason::Enum reason) const
{
    const int code = int(reason);
    // Compared as an int, so a number outside the enumerators is caught before it becomes an
    // index. Anything below unknown, or from invalid_last (14) up, becomes UNKNOWN_REASON; 13
    // passes and reads slot 14.
    if (code < Reason::unknown || code >= Reason::invalid_last)
        return UNKNOWN_REASON;
    return byCode[code + 1];
}

GpuProfilerStallReason::Enum
GpuStallReasonCategoryPhylum::toGpuProfilerStallReason(CategoryRef category) const
{
    // A category absent from the map yields unknown. The two conversions are not exact inverses
    // for codes out of range: 14 becomes UNKNOWN_REASON, and that converts back to
    // Reason::unknown, not to 14.
    return profilerCodes.value(category, Reason::unknown);
}
