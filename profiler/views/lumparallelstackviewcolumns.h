/*
 * Builds families of free functions for the call-tree columns: cell values, comparisons in both
 * directions, sort keys and export texts. The data scope is a template argument, so an instance
 * has a plain signature and can be held as a function pointer with no extra state. Two macros
 * generate the hit and power families, while the library figures are templates written out,
 * because they combine a node with a sum held by its root. For display the model calls a value
 * function per cell; for text a caller fills one TextContext and passes it to the text functions
 * row after row.
 */
#pragma once

#include "common/plist/parallelstackviewmodel.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QString>
#include <QVariant>

class PSVModelItem;
class TimeGlyphDelegate;

// The value and ordering functions of the CPU call-tree columns. The data
// scope is built into each function, so that a column set is the same
// functions for one scope; the model is the LUMParallelStackViewModel that
// asks.
namespace LUMParallelStackViewColumns {

using Node = MultiSamplePSVModelItem;
using Model = ParallelStackViewModel;

// A figure column's text: empty for nothing, else a percentage of the
// scope's capacity or a time, as the model shows them.
QVariant numberCell(double value, bool emptyOnlyAtZero, DataScope::Enum scope,
                    const PSVModelItem *root, const Model *model);

// The worded texts of the source column.
struct SourceWordings
{
    // The first takes the file path as its argument, the second the function name; the third
    // stands alone.
    QString notFound;
    QString withoutDebugInfo;
    QString noDebugInfo;
    // Where the two with an argument have their "%1"; -1 for none.
    int notFoundAt = -1;
    int withoutDebugInfoAt = -1;
    // In the language of the moment.
    static SourceWordings translated();
};

// What the texts of many rows share, read once for all of them: the
// model's settings, the capacity of its tree and the wordings.
struct TextContext
{
    // Has to match the scope that the text functions were instantiated with: those read their hits
    // by template argument, but glyphText() goes by this field.
    DataScope::Enum scope = DataScope::Threads;
    TimeGlyphMode::Enum glyphMode = TimeGlyphMode::SelfAndChildHits;
    // This 0 and the Percentage below are also what numberCell() falls back to when the model is
    // of another class.
    int msPerSample = 0;
    TimeDisplayMode::Enum displayMode = TimeDisplayMode::Percentage;
    // The tree root's capacity in the scope: the total of the figures.
    double capacity = 0;
    // While this is null, glyphText() appends nothing.
    const TimeGlyphDelegate *glyphDelegate = nullptr;
    // Fill this from SourceWordings::translated() before sourceText() is used. The default holds
    // empty texts, which would leave rows without a source line blank.
    SourceWordings wordings;
};
// Appends a cell's text from a node, as the column's value function gives
// it; no cell text holds a quote unless it says it may.
using TextFunction = void (*)(QString &text, const Node *node, const TextContext &context);
// Pairs a column's text function with a promise about its output. Source code can contain string
// literals, so a column that prints it has to set mayQuote, or its quotes would go unnoticed by
// whoever relies on the flag.
struct CellText
{
    // Null until set, so it has to be checked before a call.
    TextFunction function = nullptr;
    bool mayQuote = false;
};

// numberCell's text appended.
void appendNumber(QString &text, double value, bool emptyOnlyAtZero, const TextContext &context);
// The glyph column's text: its utilisation text.
void glyphText(QString &text, const Node *node, const TextContext &context);
// This and the library and position functions need only the node; they take the context to fit
// TextFunction.
void functionText(QString &text, const Node *node, const TextContext &context);
void libraryText(QString &text, const Node *node, const TextContext &context);
void sourceText(QString &text, const Node *node, const TextContext &context);
void positionText(QString &text, const Node *node, const TextContext &context);
// The insignificant group is the smallest row both ways; otherwise the keys.
bool keyLessThan(const Node *a, const Node *b, double keyA, double keyB);
// Not the negation of keyLessThan(): for equal keys and flags both are false.
bool keyGreaterThan(const Node *a, const Node *b, double keyA, double keyB);
// The same order as a sort key: the insignificant group ranks below all.
inline bool sortKeyOf(const Node *n, double value, Model::SortKey &key)
{
    // Rank is meant to be compared before value: a group of 500 hits gets {-1, 500} and stays
    // below a row with {0, 2}.
    key.rank = n->isInsignificantGroupItem() ? -1 : 0;
    key.value = value;
    // The constant true lets the key functions end in one && chain, where false means that there
    // was no usable node and the key was left alone.
    return true;
}

// Root and model are used only when the item is no Node and the base model has to supply the name.
QVariant functionData(const PSVModelItem *item, const PSVModelItem *root, const Model *model);
bool functionLessThan(const PSVModelItem *a, const PSVModelItem *b);
bool functionGreaterThan(const PSVModelItem *a, const PSVModelItem *b);
QVariant libraryData(const PSVModelItem *item, const PSVModelItem *root, const Model *model);
bool libraryLessThan(const PSVModelItem *a, const PSVModelItem *b);
bool libraryGreaterThan(const PSVModelItem *a, const PSVModelItem *b);
QVariant sourceData(const PSVModelItem *item, const PSVModelItem *root, const Model *model);
// Appends the source cell's text; false for a row that has none.
bool appendSource(QString &text, const Node *node);
// For many rows: the caller looks the wordings up once, where the overload above translates them
// anew for a row that may need them.
bool appendSource(QString &text, const Node *node, const SourceWordings &wordings);
bool sourceLessThan(const PSVModelItem *a, const PSVModelItem *b);
bool sourceGreaterThan(const PSVModelItem *a, const PSVModelItem *b);
QVariant positionData(const PSVModelItem *item, const PSVModelItem *root, const Model *model);
// Appends the position cell's text: "file:line", nothing without a position.
void appendPosition(QString &text, const Node *node);
bool positionLessThan(const PSVModelItem *a, const PSVModelItem *b);
bool positionGreaterThan(const PSVModelItem *a, const PSVModelItem *b);

// The scope comes first because glyphData() binds it from its template argument.
QVariant glyphCell(DataScope::Enum scope, const PSVModelItem *item, const Model *model);
// There is no scope parameter; the scope is the one the model has when the cell is asked for.
QVariant energyCell(bool self, const PSVModelItem *item, const PSVModelItem *root,
                    const Model *model);
// The "rapl_power" sum of a node's own or children's line metrics.
double powerSum(const Node *node, bool self, DataScope::Enum scope);
// powerSum() divided by the matching self or child hits, and 0 where there are none.
double power(const Node *node, bool self, DataScope::Enum scope);
QVariant powerCell(const PSVModelItem *item, bool self, DataScope::Enum scope);
// Two nodes, so that a comparison can look up both libraries in one root. For a plain figure both
// arguments are the same node.
double libraryTotal(const Node *node, const Node *rootOf, DataScope::Enum scope);

// Binds the self flag, which leaves the three-argument signature shared by the value functions.
inline QVariant selfEnergyData(const PSVModelItem *item, const PSVModelItem *root,
                               const Model *model)
{
    return energyCell(true, item, root, model);
}
inline QVariant childEnergyData(const PSVModelItem *item, const PSVModelItem *root,
                                const Model *model)
{
    return energyCell(false, item, root, model);
}

// May give null, so its result is tested before use. A parameter called node would hide this
// function, which is why definitions that call it use other names.
inline const Node *node(const PSVModelItem *item) { return Node::fromItem(item); }

// Generates five templates for one hit count: name##Data, LessThan, GreaterThan, Key and Text. All
// read the same accessor, so cell, order and text cannot drift apart. The zeroOnly argument is
// passed on as emptyOnlyAtZero. Data, the comparisons and Key cope with a null node; Text does
// not. For example, the first use below makes combinedData<Scope>, which formats
// getTotalCombinedHits(Scope).
#define STRIX_PSV_HITS_COLUMN(name, accessor, zeroOnly)                                            \
    template <DataScope::Enum Scope>                                                               \
    QVariant name##Data(const PSVModelItem *item, const PSVModelItem *root, const Model *model)   \
    {                                                                                              \
        const Node *n = node(item);                                                                \
        return n ? numberCell(n->accessor(Scope), zeroOnly, Scope, root, model) : QVariant();     \
    }                                                                                              \
    template <DataScope::Enum Scope>                                                               \
    bool name##LessThan(const PSVModelItem *a, const PSVModelItem *b)                              \
    {                                                                                              \
        const Node *x = node(a), *y = node(b);                                                     \
        return x && y && keyLessThan(x, y, x->accessor(Scope), y->accessor(Scope));               \
    }                                                                                              \
    template <DataScope::Enum Scope>                                                               \
    bool name##GreaterThan(const PSVModelItem *a, const PSVModelItem *b)                           \
    {                                                                                              \
        const Node *x = node(a), *y = node(b);                                                     \
        return x && y && keyGreaterThan(x, y, x->accessor(Scope), y->accessor(Scope));            \
    }                                                                                              \
    template <DataScope::Enum Scope>                                                               \
    bool name##Key(const PSVModelItem *item, Model::SortKey &key)                                  \
    {                                                                                              \
        const Node *n = node(item);                                                                \
        return n && sortKeyOf(n, n->accessor(Scope), key);                                         \
    }                                                                                              \
    template <DataScope::Enum Scope>                                                               \
    void name##Text(QString &text, const Node *n, const TextContext &context)                      \
    {                                                                                              \
        appendNumber(text, n->accessor(Scope), zeroOnly, context);                                 \
    }

// With true, the mpi and overhead columns are blank at exactly zero and a negative count would be
// printed; the others blank that too.
STRIX_PSV_HITS_COLUMN(combined, getTotalCombinedHits, false)
STRIX_PSV_HITS_COLUMN(self, getTotalSelfHits, false)
STRIX_PSV_HITS_COLUMN(child, getTotalChildHits, false)
STRIX_PSV_HITS_COLUMN(mpi, getTotalMpiHits, true)
STRIX_PSV_HITS_COLUMN(overhead, getTotalOmpOverheadHits, true)
STRIX_PSV_HITS_COLUMN(regions, getRegionsHits, false)
#undef STRIX_PSV_HITS_COLUMN

template <DataScope::Enum Scope>
QVariant glyphData(const PSVModelItem *item, const PSVModelItem *, const Model *model)
{
    // Root is not needed, since the glyph data comes from the node and the mode from the model.
    return glyphCell(Scope, item, model);
}

// Library trees: the library's total, and the total less the row's own.
template <DataScope::Enum Scope>
QVariant libraryTotalData(const PSVModelItem *item, const PSVModelItem *root, const Model *model)
{
    // A missing root or model ends in an empty string here, whereas the hit columns hand both on
    // to numberCell().
    const Node *n = node(item);
    if (!n || !root || !model)
        return QString();
    return numberCell(libraryTotal(n, n, Scope), false, Scope, root, model);
}
template <DataScope::Enum Scope>
bool libraryTotalLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    // Both totals are taken from the root of x, so the two rows have to belong to one tree; the
    // root of y is never asked. Rows of one library have equal totals and tie unless only one is
    // the insignificant group.
    const Node *x = node(a), *y = node(b);
    return x && y && x->getRoot()
        && keyLessThan(x, y, libraryTotal(x, x, Scope), libraryTotal(y, x, Scope));
}
template <DataScope::Enum Scope>
bool libraryTotalGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && x->getRoot()
        && keyGreaterThan(x, y, libraryTotal(x, x, Scope), libraryTotal(y, x, Scope));
}
template <DataScope::Enum Scope>
bool libraryTotalKey(const PSVModelItem *item, Model::SortKey &key)
{
    // Without a root there is no key, in line with the comparisons, which answer false for such a
    // row.
    const Node *n = node(item);
    return n && n->getRoot() && sortKeyOf(n, libraryTotal(n, n, Scope), key);
}
template <DataScope::Enum Scope>
void libraryTotalText(QString &text, const Node *n, const TextContext &context)
{
    // No root check is needed: libraryTotal() then gives 0, and with false as the flag that
    // appends nothing.
    appendNumber(text, libraryTotal(n, n, Scope), false, context);
}
template <DataScope::Enum Scope>
QVariant libraryChildData(const PSVModelItem *item, const PSVModelItem *root, const Model *model)
{
    const Node *n = node(item);
    if (!n || !root || !model)
        return QString();
    // With 120 hits for the library and 45 combined hits in the row, the cell stands for 75. If
    // the row holds all of the library's hits the difference is 0 and the cell stays empty.
    return numberCell(libraryTotal(n, n, Scope) - n->getTotalCombinedHits(Scope), false, Scope,
                      root, model);
}
template <DataScope::Enum Scope>
bool libraryChildLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && x->getRoot()
        && keyLessThan(x, y, libraryTotal(x, x, Scope) - x->getTotalChildHits(Scope),
                       libraryTotal(y, x, Scope) - y->getTotalChildHits(Scope));
}
template <DataScope::Enum Scope>
bool libraryChildGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && x->getRoot()
        && keyGreaterThan(x, y, libraryTotal(x, x, Scope) - x->getTotalChildHits(Scope),
                          libraryTotal(y, x, Scope) - y->getTotalChildHits(Scope));
}
template <DataScope::Enum Scope>
bool libraryChildKey(const PSVModelItem *item, Model::SortKey &key)
{
    const Node *n = node(item);
    return n && n->getRoot()
        && sortKeyOf(n, libraryTotal(n, n, Scope) - n->getTotalChildHits(Scope), key);
}

template <DataScope::Enum Scope>
void libraryChildText(QString &text, const Node *n, const TextContext &context)
{
    // The same difference as in libraryChildData(), so the exported text matches the cell; the two
    // have to change together.
    appendNumber(text, libraryTotal(n, n, Scope) - n->getTotalCombinedHits(Scope), false, context);
}

// Generates the two comparisons and the sort key for a power figure. The function argument is
// powerSum or power, and self picks the node's own or its children's metrics. Unlike the hit
// columns, the rank is 0 for every row, so the insignificant group is placed by its value like any
// other row.
#define STRIX_PSV_POWER_ORDER(name, function, self)                                                \
    template <DataScope::Enum Scope>                                                               \
    bool name##LessThan(const PSVModelItem *a, const PSVModelItem *b)                              \
    {                                                                                              \
        const Node *x = node(a), *y = node(b);                                                     \
        return x && y && function(x, self, Scope) < function(y, self, Scope);                     \
    }                                                                                              \
    template <DataScope::Enum Scope>                                                               \
    bool name##GreaterThan(const PSVModelItem *a, const PSVModelItem *b)                           \
    {                                                                                              \
        const Node *x = node(a), *y = node(b);                                                     \
        return x && y && function(x, self, Scope) > function(y, self, Scope);                     \
    }                                                                                              \
    template <DataScope::Enum Scope>                                                               \
    bool name##Key(const PSVModelItem *item, Model::SortKey &key)                                  \
    {                                                                                              \
        const Node *n = node(item);                                                                \
        if (!n)                                                                                    \
            return false;                                                                          \
        key = {0, function(n, self, Scope)};                                                       \
        return true;                                                                               \
    }

// The sums also give the order of energies: within one profile and scope energyCell() multiplies
// each sum by the same interval. The mean can order rows differently: 500 W over 50 hits is 10 W,
// while 300 W over 10 hits is 30 W.
STRIX_PSV_POWER_ORDER(selfPowerSum, powerSum, true)
STRIX_PSV_POWER_ORDER(childPowerSum, powerSum, false)
STRIX_PSV_POWER_ORDER(selfPower, power, true)
STRIX_PSV_POWER_ORDER(childPower, power, false)
#undef STRIX_PSV_POWER_ORDER

template <DataScope::Enum Scope>
QVariant selfPowerData(const PSVModelItem *item, const PSVModelItem *, const Model *)
{
    // The scope is the template argument here, so the cell and the selfPower comparisons of one
    // instance use the same hits and metrics.
    return powerCell(item, true, Scope);
}
template <DataScope::Enum Scope>
QVariant childPowerData(const PSVModelItem *item, const PSVModelItem *, const Model *)
{
    // As above with the children's metrics, divided by the child hits and not by the node's own.
    return powerCell(item, false, Scope);
}

} // namespace LUMParallelStackViewColumns
