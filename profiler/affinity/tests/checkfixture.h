/*
 * Lets a test describe a node in text and get a check's comments back. A test builds a CheckNode,
 * adds its processes and then calls review(), which makes a new view of the exemplar each time, so
 * processes added between two calls are seen by the second.
 */
#pragma once

#include "affinitytest.h"

#include "profiler/affinity/threadaffinitycomment.h"
#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QRegularExpression>

// One exemplar node for the checks: a topology from text under id 1 (none
// for an empty text) and its processes.
struct CheckNode
{
    ThreadAffinityData data;
    ThreadAffinityExemplar exemplar;

    explicit CheckNode(const QString &topology, const QString &name = QStringLiteral("node01"))
        : exemplar(1, name)
    {
        // An empty text registers nothing for id 1, which is how the tests model a node of unknown
        // topology.
        if (!topology.isEmpty())
            data.addNodeCpuTopologyData(1, cpuTopologyFromText(topology).release());
    }

    void addProcess(int pid, int rank, const QVector<ThreadAffinityThreadData> &threads)
    {
        ThreadAffinityProcessData process(pid, rank, QStringLiteral("app"));
        for (const ThreadAffinityThreadData &thread : threads)
            process.addThreadData(thread);
        exemplar.addProcessData(process);
    }

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarAnalysis &check,
                                             bool logicalIndexes = false) const
    {
        // The default filter decides which threads the check sees, so an added thread can still be
        // left out.
        const ThreadAffinityExemplarView view(exemplar, data, DefaultThreadAffinityThreadFilter(),
                                              logicalIndexes);
        return check.review(view, data);
    }
};

// Bits from "0-3,6" (empty for "").
inline AffinityMask maskFromSet(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    AffinityMask mask;
    for (auto it = set.begin(); it != set.end(); ++it) {
        const Range<int> range = *it;
        // The end of a range is exclusive: "0-3,6" is walked as 0 up to 4 and 6 up to 7.
        for (int bit = range.first; bit < range.end; ++bit)
            mask.setBit(bit);
    }
    return mask;
}

// The addresses of a comment's links, in order.
inline QStringList linksOf(const QString &html)
{
    // Static, so the pattern is compiled once. Its only group holds the address without the
    // quotes.
    static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\">"));
    QStringList found;
    auto matches = link.globalMatch(html);
    while (matches.hasNext())
        found << matches.next().captured(1);
    return found;
}
