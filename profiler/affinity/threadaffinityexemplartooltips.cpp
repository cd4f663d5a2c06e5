/*
 * Turns CPU topology trees into lists of HTML lines and compares those lists between exemplars.
 * addExemplar does the tree work once, storing the outline in summaries and one hash of the
 * objects left out of it in ioHashes. htmlSummary only reads the two and counts how many summaries
 * hold a line, so its result for one exemplar can change when another is added. ignoreNode decides
 * both what the outline drops and what the I/O hash takes in.
 */
#include "profiler/affinity/threadaffinityexemplartooltips.h"

#include "common/utils/htmlutil.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QSet>

#include <map>

namespace {

constexpr int IoChildren = 2;
// The order the child lists are hashed and walked for I/O hashes, and the
// order they are summarised.
constexpr int hashOrder[] = {0, 1, 2, 3};
constexpr int summaryOrder[] = {1, 0, 2, 3};

// The order of the calls matters, and a zero value still changes the hash: combine(0, 0) gives
// 2654435769.
unsigned int combine(unsigned int h, unsigned int value)
{
    return h ^ (value + 2654435769u + (h << 6) + (h >> 2));
}

} // namespace

bool ThreadAffinityExemplarTooltips::ignoreNode(const NodeCpuTopology *object)
{
    return object->childType() == IoChildren
        && !object->displayName().contains(QLatin1String("GPU - CoProc"));
}

unsigned int ThreadAffinityExemplarTooltips::hashNode(const NodeCpuTopology *object,
                                                      unsigned int seed) const
{
    unsigned int h = seed;
    h = combine(h, unsigned(object->childType()));
    h = combine(h, unsigned(object->objectType()));
    // Without the depth a child and a sibling of the same kind could not be told apart, since the
    // walk in nonIndexHash records no other sign of nesting.
    h = combine(h, unsigned(object->depth()));
    return qHash(object->detail(), h);
}

unsigned int ThreadAffinityExemplarTooltips::nonIndexHash(const NodeCpuTopology *object,
                                                          unsigned int seed) const
{
    unsigned int h = seed;
    if (!ignoreNode(object))
        h = hashNode(object, h);
    // The result for one child seeds the next, so the order of siblings counts. Children of an
    // ignored object are still hashed.
    for (int list : hashOrder) {
        for (const auto &child : object->children(list))
            h = nonIndexHash(child.get(), h);
    }
    return h;
}

QStringList ThreadAffinityExemplarTooltips::constructSummary(const NodeCpuTopology *object,
                                                             int count, int level) const
{
    QStringList lines;
    if (!object)
        return lines;
    if (!ignoreNode(object)) {
        const QString tag = level >= 1 ? QStringLiteral("li") : QStringLiteral("b");
        QString label = object->displayName().isEmpty() ? typeToFriendlyString(object->objectType())
                                                        : object->displayName();
        if (!object->detail().isEmpty())
            label = QStringLiteral("%1: %2").arg(label, object->detail());
        const QString suffix = count >= 2 ? QStringLiteral(" x%1").arg(count) : QString();
        // A single arg call fills all four places in one pass, so a "%1" inside a device name
        // stays plain text.
        lines << QStringLiteral("<%1 style='-qt-block-indent:0; margin-left:%2px;'>%3%4</%1>")
                     .arg(tag, QString::number(10 * level), HtmlUtil::h(label, false), suffix);
        // An ignored object skips this step, so its children take its place: a GPU below an
        // ignored bridge at level 2 is itself printed at level 2, 20px in.
        ++level;
    }
    QStringList children;
    for (int list : summaryOrder) {
        // Siblings alike down to their leaves, indexes aside, fold into one
        // group; the groups go by hash value, the last member standing for
        // the group.
        std::map<unsigned int, QPair<int, const NodeCpuTopology *>> groups;
        for (const auto &child : object->children(list)) {
            auto &group = groups[nonIndexHash(child.get(), 0)];
            ++group.first;
            group.second = child.get();
        }
        for (const auto &group : groups)
            children += constructSummary(group.second.second, group.second.first, level);
    }
    if (!children.isEmpty()) {
        lines << QStringLiteral("<ul style='-qt-list-indent:0'>");
        lines += children;
        lines << QStringLiteral("</ul>");
    }
    return lines;
}

void ThreadAffinityExemplarTooltips::calculateIOHashes(const NodeCpuTopology *object)
{
    if (!object || ioHashes.isEmpty())
        return;
    // XOR with a fixed seed makes the order in which the objects are met irrelevant.
    if (ignoreNode(object))
        ioHashes.last() ^= hashNode(object, 0);
    for (int list : hashOrder) {
        for (const auto &child : object->children(list))
            calculateIOHashes(child.get());
    }
}

void ThreadAffinityExemplarTooltips::addExemplar(const ThreadAffinityExemplar *exemplar,
                                                 const NodeCpuTopology *topology)
{
    m_lineCountsValid = false;
    if (!topology) {
        // Nothing is known of the node: no outline, and no I/O layout to
        // set against the others.
        summaries.remove(exemplar);
        return;
    }
    summaries.insert(exemplar, constructSummary(topology, 0, 0));
    // The 0 has to be appended first: calculateIOHashes folds into the last entry and returns at
    // once on an empty list.
    ioHashes.append(0);
    calculateIOHashes(topology);
}

bool ThreadAffinityExemplarTooltips::ioNodesDiffer() const
{
    // Comparing neighbours is enough, as equality carries along the list. Fewer than two hashes
    // give false.
    for (int i = 1; i < ioHashes.size(); ++i) {
        if (ioHashes.at(i) != ioHashes.at(i - 1))
            return true;
    }
    return false;
}

QString ThreadAffinityExemplarTooltips::htmlSummary(const ThreadAffinityExemplar *exemplar) const
{
    const auto found = summaries.constFind(exemplar);
    if (found == summaries.cend() || found->isEmpty())
        return QString();
    if (!m_lineCountsValid) {
        m_lineCounts.clear();
        for (const QStringList &lines : summaries) {
            // The set counts a line once per exemplar, however often it repeats there. Otherwise a
            // line held twice by one of two exemplars would reach 2 and pass as common to both.
            const QSet<QString> distinct(lines.cbegin(), lines.cend());
            for (const QString &line : distinct)
                ++m_lineCounts[line];
        }
        m_lineCountsValid = true;
    }
    // A line is set apart when some other exemplar lacks it.
    const int exemplars = summaries.size();
    QStringList lines;
    lines.reserve(found->size() + 1);
    for (const QString &line : *found)
        lines << (m_lineCounts.value(line) < exemplars ? QStringLiteral("<b>%1</b>").arg(line)
                                                       : line);
    if (ioNodesDiffer())
        lines << QStringLiteral("<p><i>Note: IO layout differs between exemplars.</i></p>");
    return lines.join(QLatin1Char('\n'));
}
