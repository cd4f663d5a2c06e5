/*
 * Turns call-tree nodes into column cells, appended text and row comparisons. Item pointers go
 * through node() first; where that gives null, a comparison answers false and a cell is empty or,
 * for the function column, left to the base model. The cell functions read their display settings
 * from the model at each call, while the text functions get the same settings from a TextContext
 * filled beforehand, so a rule changed in one path has to change in the other. Power and energy
 * both start from powerSum(): one divides it by hits, the other scales it by the sampling
 * interval. Nothing is kept between calls.
 */
#include "profiler/views/lumparallelstackviewcolumns.h"

#include "platform/kiv-util/pathstring.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/energydatamodel.h"
#include "profiler/views/format/valueformat.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QCoreApplication>

#include <charconv>

namespace LUMParallelStackViewColumns {

namespace {

// Only the power metric is read from the samples. The energy name labels a cell and picks its
// colours, since energy is worked out from power.
const QString powerMetric = QStringLiteral("rapl_power");
const QString energyMetric = QStringLiteral("rapl_energy");

// Null for a null model or one of another class, so callers need a fallback: numberCell() uses
// defaults, the glyph and energy cells stay empty.
const LUMParallelStackViewModel *lumModel(const Model *model)
{
    return qobject_cast<const LUMParallelStackViewModel *>(model);
}

bool hasKnownFunction(const Node *node)
{
    const QString &function = node->position().function;
    return !function.isEmpty() && function != QLatin1String("??");
}

bool hasSourcePosition(const Node *node)
{
    return !node->position().file.isEmpty() && node->position().line > 0;
}

// The first two tie-breaks of the function and position columns: named
// functions first, then rows with a source position. Undecided: nullopt.
int knownFirst(const Node *a, const Node *b)
{
    // The name is tested before the position: a named row without a file still comes before an
    // unnamed row that has one.
    const bool knownA = hasKnownFunction(a), knownB = hasKnownFunction(b);
    if (knownA != knownB)
        return knownA ? -1 : 1;
    const bool sourceA = hasSourcePosition(a), sourceB = hasSourcePosition(b);
    if (sourceA != sourceB)
        return sourceA ? -1 : 1;
    return 0;
}

// A metric that is not defined reads as 0, which the energy and power cells then show as nothing.
double metricOf(const LineMetrics &metrics)
{
    if (!metrics.metricDefined(powerMetric))
        return 0;
    return metrics.metric(powerMetric, SampleValue()).value().to_double();
}

// The file name without its directories, so that files are ordered by what the position column
// shows of them.
QString trimmedFileName(const Node *node)
{
    return PathString(node->position().file).fileName().trimmed();
}

} // namespace

// With emptyOnlyAtZero a negative value or a NaN is still formatted; without it, both are blank as
// zero is. The negated test !(value > 0) is what catches the NaN, which value <= 0 would let
// through. A null root node gives a total of 0.
QVariant numberCell(double value, bool emptyOnlyAtZero, DataScope::Enum scope,
                    const PSVModelItem *root, const Model *model)
{
    if (emptyOnlyAtZero ? value == 0 : !(value > 0))
        return QString();
    const LUMParallelStackViewModel *lum = lumModel(model);
    const Node *rootNode = node(root);
    const double total = rootNode ? double(rootNode->maximumPotentialGlobalHits(scope)) : 0;
    return formatValueForDisplayModeWithFloor(lum ? lum->msSampleDuration() : 0,
                                              lum ? lum->timeDisplayMode()
                                                  : TimeDisplayMode::Percentage,
                                              1, value, total);
}

// Has to blank the same values as numberCell(), or the exported text would differ from the view.
void appendNumber(QString &text, double value, bool emptyOnlyAtZero, const TextContext &context)
{
    if (emptyOnlyAtZero ? value == 0 : !(value > 0))
        return;
    appendValueForDisplayModeWithFloor(text, context.msPerSample, context.displayMode, 1, value,
                                       context.capacity);
}

void glyphText(QString &text, const Node *n, const TextContext &context)
{
    // The glyph's totals, without the glyph.
    if (!context.glyphDelegate || n->unscaledPerSampleHitCounts(context.scope).size() == 0)
        return;
    // The capacity here is the node's own, not context.capacity, which belongs to the tree root.
    context.glyphDelegate->appendTimeUtilisationString(
        text, n->timeGlyphTotals(context.scope, context.glyphMode),
        n->maximumPotentialGlobalHits(context.scope));
}

// Like the other text functions, this uses the node without a null check; the caller must pass a
// real one.
void functionText(QString &text, const Node *n, const TextContext &)
{
    text += n->displayName();
}

void libraryText(QString &text, const Node *n, const TextContext &)
{
    text += n->library();
}

void sourceText(QString &text, const Node *n, const TextContext &context)
{
    // The result can be dropped: a row without source text has had nothing appended.
    appendSource(text, n, context.wordings);
}

void positionText(QString &text, const Node *n, const TextContext &)
{
    appendPosition(text, n);
}

// The flag outranks the key: a group of 900 hits is less than a row of 1 hit. Two rows with the
// same flag go on to their keys.
bool keyLessThan(const Node *a, const Node *b, double keyA, double keyB)
{
    const bool groupA = a->isInsignificantGroupItem(), groupB = b->isInsignificantGroupItem();
    if (groupA != groupB)
        return groupA;
    return keyA < keyB;
}

// The mirror of keyLessThan(): a row is greater when the other one is the group, so the group
// changes ends when the sort direction does.
bool keyGreaterThan(const Node *a, const Node *b, double keyA, double keyB)
{
    const bool groupA = a->isInsignificantGroupItem(), groupB = b->isInsignificantGroupItem();
    if (groupA != groupB)
        return groupB;
    return keyA > keyB;
}

QVariant functionData(const PSVModelItem *item, const PSVModelItem *root, const Model *model)
{
    const Node *n = node(item);
    return n ? QVariant(n->displayName()) : Model::functionNameData(item, root, model);
}

// Equal names answer false both ways round, as a strict ordering for sorting needs.
bool functionLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    if (!x || !y)
        return false;
    if (const int order = knownFirst(x, y))
        return order < 0;
    return QString::localeAwareCompare(x->displayName(), y->displayName()) < 0;
}

// Only the name comparison is reversed. The knownFirst() test is the same as in
// functionLessThan(), so unnamed rows stay behind the named ones in both directions.
bool functionGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    if (!x || !y)
        return false;
    if (const int order = knownFirst(x, y))
        return order < 0;
    return QString::localeAwareCompare(x->displayName(), y->displayName()) > 0;
}

QVariant libraryData(const PSVModelItem *item, const PSVModelItem *, const Model *)
{
    const Node *n = node(item);
    return n ? n->library() : QString();
}

bool libraryLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && QString::localeAwareCompare(x->library(), y->library()) < 0;
}

bool libraryGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && QString::localeAwareCompare(x->library(), y->library()) > 0;
}

// An invalid variant means the row has no source text at all, unlike the empty string that
// libraryData() gives for a null node.
QVariant sourceData(const PSVModelItem *item, const PSVModelItem *, const Model *)
{
    const Node *n = node(item);
    QString text;
    if (!n || !appendSource(text, n))
        return QVariant();
    return text;
}

namespace {

// The worded text with the argument in place of its "%1", as arg() puts it.
void appendWorded(QString &text, const QString &worded, int at, const QString &argument)
{
    // No literal "%1" was found, so arg() does the work; it also understands a translation that
    // writes the marker as "%L1".
    if (at < 0) {
        text += worded.arg(argument);
        return;
    }
    text += worded.leftRef(at);
    text += argument;
    // Skips the two characters of the marker: for "%1 (no debug info)" with at = 0 and argument
    // "foo" the parts are "", "foo" and " (no debug info)".
    text += worded.midRef(at + 2);
}

} // namespace

SourceWordings SourceWordings::translated()
{
    SourceWordings wordings;
    wordings.notFound =
        QCoreApplication::translate("LUMParallelStackViewModel", "source file not found: %1");
    wordings.withoutDebugInfo =
        QCoreApplication::translate("LUMParallelStackViewModel", "%1 (no debug info)");
    wordings.noDebugInfo =
        QCoreApplication::translate("LUMParallelStackViewModel", "(no debug info)");
    // Searched in the translated text, since a translation may move the marker. The offsets go
    // stale if a wording is changed afterwards.
    wordings.notFoundAt = wordings.notFound.indexOf(QLatin1String("%1"));
    wordings.withoutDebugInfoAt = wordings.withoutDebugInfo.indexOf(QLatin1String("%1"));
    return wordings;
}

bool appendSource(QString &text, const Node *n)
{
    // Worded only for a row that needs them.
    if (n->isInsignificantGroupItem() || n->hasSourceLine())
        return appendSource(text, n, SourceWordings());
    return appendSource(text, n, SourceWordings::translated());
}

bool appendSource(QString &text, const Node *n, const SourceWordings &wordings)
{
    if (n->isInsignificantGroupItem())
        return false;
    // Rows that stand for no line of code. A thread entry point is among them unless it is the
    // main one, which goes on to the cases below.
    const int special = int(n->specialType());
    if (special == Node::Program || special == Node::Partial || special == Node::Overhead
        || special == Node::CallsiteTracingOverhead
        || (n->isThreadEntryPoint() && special != Node::Main))
        return false;
    if (n->hasSourceLine())
        text += n->sourceLine();
    else if (hasSourcePosition(n))
        appendWorded(text, wordings.notFound, wordings.notFoundAt, n->position().file.toString());
    else if (!n->position().function.isEmpty())
        appendWorded(text, wordings.withoutDebugInfo, wordings.withoutDebugInfoAt,
                     n->position().function);
    else
        text += wordings.noDebugInfo;
    return true;
}

// Orders by the source line alone; the wordings shown in place of a missing line play no part.
bool sourceLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && QString::localeAwareCompare(x->sourceLine(), y->sourceLine()) < 0;
}

bool sourceGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    return x && y && QString::localeAwareCompare(x->sourceLine(), y->sourceLine()) > 0;
}

QVariant positionData(const PSVModelItem *item, const PSVModelItem *, const Model *)
{
    QString text;
    if (const Node *n = node(item))
        appendPosition(text, n);
    return text;
}

void appendPosition(QString &text, const Node *n)
{
    if (!hasSourcePosition(n))
        return;
    // Put together rather than by arg(): a "%1" in a file name stays as written.
    const QString &path = n->position().file.toString();
    text += path.midRef(path.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    text += QLatin1Char(':');
    // A 32-bit int needs at most 11 characters with its sign, so the conversion has room to spare.
    char digits[16];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, n->position().line);
    // to_chars() writes no terminating zero, so the length has to come from its end pointer.
    text += QLatin1String(digits, int(written.ptr - digits));
}

namespace {

int positionOrder(const Node *x, const Node *y)
{
    if (const int order = knownFirst(x, y))
        return order;
    // Within one file the lines are compared as numbers, so 9 comes before 12, which the text of
    // the cell would not give.
    if (PathString::fileNamesEqual(x->position().file, y->position().file))
        return x->position().line < y->position().line ? -1
            : x->position().line > y->position().line  ? 1
                                                       : 0;
    return QString::localeAwareCompare(trimmedFileName(x), trimmedFileName(y));
}

} // namespace

bool positionLessThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    if (!x || !y)
        return false;
    if (const int order = knownFirst(x, y))
        return order < 0;
    return positionOrder(x, y) < 0;
}

// knownFirst() is asked here although positionOrder() asks it too: its answer must not be turned
// round for the descending order. Past this test only file and line are left to decide.
bool positionGreaterThan(const PSVModelItem *a, const PSVModelItem *b)
{
    const Node *x = node(a), *y = node(b);
    if (!x || !y)
        return false;
    if (const int order = knownFirst(x, y))
        return order < 0;
    return positionOrder(x, y) > 0;
}

QVariant glyphCell(DataScope::Enum scope, const PSVModelItem *item, const Model *model)
{
    const Node *n = node(item);
    const LUMParallelStackViewModel *lum = lumModel(model);
    if (!n || !lum)
        return QVariant();
    // The regions mode takes precedence, and the model's glyph mode is then not consulted.
    if (lum->isRegionsFocusedTimeGlyphModeEnabled())
        return QVariant::fromValue(n->getRegionsTimeGlyphData(scope));
    return QVariant::fromValue(n->getTimeGlyphData(scope, lum->timeGlyphMode()));
}

// Each scope other than MainThreadOnly reads the active-core metrics.
double powerSum(const Node *n, bool self, DataScope::Enum scope)
{
    const bool main = scope == DataScope::MainThreadOnly;
    if (self)
        return metricOf(main ? n->mainThreadLineMetrics() : n->activeCoreLineMetrics());
    return metricOf(main ? n->childrenMainThreadLineMetrics() : n->childrenActiveCoreLineMetrics());
}

// The scope comes from the model at each call, not from a template argument as in the power cells.
QVariant energyCell(bool self, const PSVModelItem *item, const PSVModelItem *,
                    const Model *model)
{
    const LUMParallelStackViewModel *lum = lumModel(model);
    const Node *n = node(item);
    const ProfilerDataSelection *selection = lum ? lum->getProfile() : nullptr;
    const ProfilerData *profile = selection ? selection->currentProfilerData() : nullptr;
    // A null model has already led to a null profile here, so lum can be used below. The sample
    // count is checked because the interval divides by it.
    if (!n || !profile || profile->numSamples() < 1)
        return QVariant();
    const MultiSamplePSVModelRootItem *root = n->getRoot();
    if (!root)
        return QVariant();
    const DataScope::Enum scope = lum->dataScope();
    // Milliseconds per sample. 10000 ms over 1000 samples give 10 ms; a power sum of 500 W is then
    // 500 * 10 / 1000 = 5 J.
    const double interval = double(profile->getSampledRuntimeMs()) / profile->numSamples();
    const bool main = scope == DataScope::MainThreadOnly;
    // The total is that of the whole tree for both the self and the child cell, so the two are
    // measured against the same figure.
    const double total =
        metricOf(main ? root->totalMainThreadLineMetrics() : root->totalActiveCoreLineMetrics())
        * interval / 1000;
    const double energy = powerSum(n, self, scope) * interval / 1000;
    // A NaN counts as a value here; the cell shows it as such.
    if (total == 0 || energy == 0)
        return QVariant();
    EnergyDataModel cell;
    cell.name = (self ? QStringLiteral("self_") : QStringLiteral("child_")) + energyMetric;
    cell.setTotal(total, EnergyUnit::Joules);
    cell.setValue(energy, EnergyUnit::Joules);
    cell.unit = EnergyUnit::Joules;
    cell.setBarColours(energyMetric, profile->getMetricDefinitions());
    return QVariant::fromValue(cell);
}

// The mean power per hit: a sum of 500 W over 50 hits gives 10 W.
double power(const Node *n, bool self, DataScope::Enum scope)
{
    // The cast drops any fraction, and a count of 0 returns early instead of dividing by zero.
    const int hits = int(self ? n->getTotalSelfHits(scope) : n->getTotalChildHits(scope));
    if (hits == 0)
        return 0;
    return powerSum(n, self, scope) / hits;
}

QVariant powerCell(const PSVModelItem *item, bool self, DataScope::Enum scope)
{
    const Node *n = node(item);
    if (!n)
        return QVariant();
    const double watts = power(n, self, scope);
    if (watts == 0)
        return QVariant();
    // Tiny values get a bound, as one decimal would turn 0.04 into "0.0 W"; 12.34 becomes "12.3
    // W".
    if (watts < 0.1)
        return QCoreApplication::translate("LUMParallelStackViewModel", "<0.1 W");
    return QCoreApplication::translate("LUMParallelStackViewModel", "%1 W").arg(watts, 0, 'f', 1);
}

// The sum is looked up by library name in the root of rootOf, so rows of one library share one
// total. Without a root it is 0.
double libraryTotal(const Node *n, const Node *rootOf, DataScope::Enum scope)
{
    const MultiSamplePSVModelRootItem *root = rootOf->getRoot();
    return root ? root->libraryTotalHits(n->library(), scope) : 0;
}

} // namespace LUMParallelStackViewColumns
