/*
 * Fills two colour tables, one plain and one for rescaled samples, keyed by activity category. The
 * constructor resolves the built-in rows through the phylum into per-category defaults and editor
 * styles, then copies the defaults into the tables, so colours can be asked for before a colour
 * scheme has been applied. setColourScheme() overwrites both tables from the scheme, going back to
 * the defaults wherever the scheme is silent. Both paths end by rebuilding the glyph order with
 * its colours, which must come after the tables have changed.
 */
#include "profiler/categories/cputimeglyphdatacategoryinfo.h"

#include "profiler/categories/applicationactivitycategoryphylum.h"

namespace {

using Info = CpuTimeGlyphDataCategoryInfo;

// One built-in row: the category's debug name, the editor style that may override it, and the two
// fallback colours. Rows may share a style yet differ in colour: MPI_P2P_IN_OMP (0x7f7ff0) and
// MPI_WORKER (0x965d00) both use C_PROFILER_MPI_OTHER, so a scheme that sets that style's
// foreground gives them one colour.
struct BuiltIn
{
    const char *category;
    int style;
    // Written as six digits without alpha; QColor's constructor from a QRgb ignores alpha, so the
    // colour comes out opaque.
    QRgb colour;
    QRgb rescaledColour;
};

const BuiltIn builtIns[] = {
    {"NONE", Info::C_PROFILER_COMPUTE, 0x50dc50, 0xee0000},
    {"MPI_P2P_MAIN_THREAD", Info::C_PROFILER_MPI, 0x5050dc, 0xbb0000},
    {"MPI_COLLECTIVE_MAIN_THREAD", Info::C_PROFILER_MPI, 0x5050dc, 0xbb0000},
    {"MPI_P2P_IN_OMP", Info::C_PROFILER_MPI_OTHER, 0x7f7ff0, 0xbb1e1e},
    {"MPI_COLLECTIVE_IN_OMP", Info::C_PROFILER_MPI_OTHER, 0x7f7ff0, 0xbb1e1e},
    {"MPI_P2P_OTHER_THREAD", Info::C_PROFILER_MPI_OTHER, 0x7f7ff0, 0xbb1e1e},
    {"MPI_COLLECTIVE_OTHER_THREAD", Info::C_PROFILER_MPI_OTHER, 0x7f7ff0, 0xbb1e1e},
    {"OMP", Info::C_PROFILER_OPENMP, 0xff8000, 0x990000},
    {"PTHREAD_COMPUTE", Info::C_PROFILER_PTHREADS, 0x33ff33, 0xff0000},
    {"ACCELERATOR", Info::C_PROFILER_ACCELERATOR, 0xff007f, 0xff3333},
    {"OMP_RUNTIME_OUT_OF_REGION", Info::C_PROFILER_OPENMP_OVERHEAD, 0xba5d00, 0x770000},
    {"OMP_RUNTIME_IN_REGION", Info::C_PROFILER_OPENMP_OVERHEAD, 0xba5d00, 0x770000},
    {"PTHREAD_SYNC", Info::C_PROFILER_SYNCHRONISATION, 0xba5d00, 0x770000},
    {"IO_READ", Info::C_PROFILER_IO, 0xff8c14, 0xff6414},
    {"IO_WRITE", Info::C_PROFILER_IO, 0xff8c14, 0xff6414},
    {"IO_READ_IN_OMP", Info::C_PROFILER_IO, 0xff8c14, 0xff6414},
    {"IO_WRITE_IN_OMP", Info::C_PROFILER_IO, 0xff8c14, 0xff6414},
    {"MPI_WORKER", Info::C_PROFILER_MPI_OTHER, 0x965d00, 0xbb1e1e},
    {"MPI_MONITOR", Info::C_PROFILER_MPI_OTHER, 0x965d00, 0xbb1e1e},
    {"OMP_MONITOR", Info::C_PROFILER_OPENMP_OVERHEAD, 0x965d00, 0x990000},
    {"PYTHON_INTERPRETER", Info::C_PROFILER_PYTHON, 0xff1493, 0xff14cb},
    {"UNSPECIFIED_SLEEPING", Info::C_PROFILER_SLEEPING, 0xc8c8c8, 0xc89696},
    {"CALLSITE_TRACING_OVERHEAD", Info::C_PROFILER_CALLSITE_TRACING, 0x000000, 0x323232},
};

const QColor builtInUnusedCapacity(200, 200, 200);
const QColor builtInSleeping(200, 200, 200);

// The colour held for a category; invalid when it has none.
QColor held(const CategoryTable<QColor> &table, const CategoryRef &category)
{
    // A negative index means no entry, and must be caught before at() is called.
    const int i = table.indexOf(category);
    return i < 0 ? QColor() : table.at(i).value;
}

} // namespace

CpuTimeGlyphDataCategoryInfo &CpuTimeGlyphDataCategoryInfo::instance()
{
    static CpuTimeGlyphDataCategoryInfo info;
    return info;
}

CpuTimeGlyphDataCategoryInfo::CpuTimeGlyphDataCategoryInfo()
    : mUnusedCapacityColour(builtInUnusedCapacity)
    , mBackgroundColour(DEFAULT_BACKGROUND_COLOUR)
{
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    // The defaults and styles have to be in place before the next loop, since
    // categoryDefaultColour() reads them.
    for (const BuiltIn &row : builtIns) {
        const CategoryRef category = phylum.findCategoryWithDebugName(QLatin1String(row.category));
        mColourSchemeStyles.insert(category, TextEditor::TextStyle(row.style));
        mDefaultColours.insert(category, QColor(row.colour));
        mDefaultRescaledColours.insert(category, QColor(row.rescaledColour));
    }
    // Walks the phylum's categories, not the rows, so a category without a row gets an entry too:
    // black, and red when rescaled.
    for (const CategoryRef &category : phylum.categories()) {
        mColours.set(category, categoryDefaultColour(category, false));
        mRescaledColours.set(category, categoryDefaultColour(category, true));
    }
    rebuildTimeGlyphOrderWithColours();
}

CpuTimeGlyphDataCategoryInfo::~CpuTimeGlyphDataCategoryInfo() = default;

QColor CpuTimeGlyphDataCategoryInfo::colourForCategoryId(const CategoryRef &category) const
{
    // A null category gets black, whereas one that is merely absent from the table gets an invalid
    // colour.
    if (category.isNull())
        return QColor(Qt::black);
    return held(mColours, category);
}

QColor CpuTimeGlyphDataCategoryInfo::rescaledColourForCategoryId(const CategoryRef &category) const
{
    if (category.isNull())
        return QColor(Qt::black);
    return held(mRescaledColours, category);
}

QVector<CategoryRef> CpuTimeGlyphDataCategoryInfo::timeGlyphOrder() const
{
    return ApplicationActivityCategoryPhylum::instance().timeGlyphOrder();
}

QColor CpuTimeGlyphDataCategoryInfo::categoryDefaultColour(const CategoryRef &category,
                                                           bool rescaled) const
{
    if (rescaled)
        return mDefaultRescaledColours.value(category, QColor(Qt::red));
    return mDefaultColours.value(category, QColor(Qt::black));
}

TextEditor::TextStyle
CpuTimeGlyphDataCategoryInfo::categoryColourSchemeKey(const CategoryRef &category) const
{
    // A category without a row borrows the sleeping style, so a scheme that defines that style
    // colours it too.
    return mColourSchemeStyles.value(category, TextEditor::TextStyle(C_PROFILER_SLEEPING));
}

// Changes the tables only; setColourScheme() rebuilds the glyph order once, after its last call.
void CpuTimeGlyphDataCategoryInfo::setCategoryColour(const CategoryRef &category,
                                                     TextEditor::TextStyle style,
                                                     const TextEditor::ColorScheme &scheme,
                                                     const QColor &colour,
                                                     const QColor &rescaledColour)
{
    if (!scheme.contains(style)) {
        mColours.set(category, colour);
        mRescaledColours.set(category, rescaledColour);
        return;
    }
    const TextEditor::Format format = scheme.formatFor(style);
    // Foreground and background fall back separately: if a scheme gives OMP only a foreground, its
    // plain colour comes from the scheme and its rescaled colour stays 0x990000.
    mColours.set(category, format.foreground().isValid() ? format.foreground() : colour);
    mRescaledColours.set(category,
                         format.background().isValid() ? format.background() : rescaledColour);
}

void CpuTimeGlyphDataCategoryInfo::setColourScheme(const TextEditor::ColorScheme &scheme)
{
    const auto &phylum = ApplicationActivityCategoryPhylum::instance();
    const auto background = TextEditor::TextStyle(C_PROFILER_GLYPH_BACKGROUND);
    // Start from the built-in values, so that nothing from a scheme applied earlier survives when
    // this one has no such format or an invalid colour.
    QColor sleeping = builtInSleeping;
    mBackgroundColour = DEFAULT_BACKGROUND_COLOUR;
    if (scheme.contains(background)) {
        const TextEditor::Format format = scheme.formatFor(background);
        if (format.foreground().isValid())
            mBackgroundColour = format.foreground();
        if (format.background().isValid())
            sleeping = format.background();
    }
    // Sleeping gets the same colour in both tables, so it looks alike in plain and rescaled
    // samples.
    mColours.set(phylum.UNSPECIFIED_SLEEPING, sleeping);
    mRescaledColours.set(phylum.UNSPECIFIED_SLEEPING, sleeping);

    const auto unused = TextEditor::TextStyle(C_PROFILER_UNUSED_CAPACITY);
    mUnusedCapacityColour = builtInUnusedCapacity;
    if (scheme.contains(unused) && scheme.formatFor(unused).foreground().isValid())
        mUnusedCapacityColour = scheme.formatFor(unused).foreground();

    for (const CategoryRef &category : phylum.categories()) {
        // Already coloured from the glyph background style; setCategoryColour() would overwrite
        // that with the values of the sleeping style.
        if (category == phylum.UNSPECIFIED_SLEEPING)
            continue;
        setCategoryColour(category, categoryColourSchemeKey(category), scheme,
                          categoryDefaultColour(category, false),
                          categoryDefaultColour(category, true));
    }
    rebuildTimeGlyphOrderWithColours();
}
