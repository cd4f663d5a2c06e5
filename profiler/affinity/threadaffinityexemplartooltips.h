#pragma once

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVector>

class NodeCpuTopology;
class ThreadAffinityExemplar;

// The hardware summaries of the exemplar nodes of one snapshot: an indented
// HTML outline of each node's CPU topology with runs of identical objects
// folded into one line with a count, the lines other exemplars lack in bold,
// and a note when the nodes' I/O devices differ. Fill it with every exemplar
// first, then read the summaries. Names and details from the data are
// escaped, so they show as written.
class ThreadAffinityExemplarTooltips
{
public:
    // Replaces an earlier summary of the exemplar and records its I/O hash.
    // Without a topology the exemplar gets no summary and no hash.
    void addExemplar(const ThreadAffinityExemplar *exemplar, const NodeCpuTopology *topology);
    // Empty for an exemplar never added.
    QString htmlSummary(const ThreadAffinityExemplar *exemplar) const;
    bool ioNodesDiffer() const;

    QStringList constructSummary(const NodeCpuTopology *object, int count, int level) const;
    // I/O objects other than GPU co-processors are left out of summaries.
    static bool ignoreNode(const NodeCpuTopology *object);
    unsigned int hashNode(const NodeCpuTopology *object, unsigned int seed) const;
    // Indexes and names aside, the hash of the whole subtree.
    unsigned int nonIndexHash(const NodeCpuTopology *object, unsigned int seed) const;
    void calculateIOHashes(const NodeCpuTopology *object);

private:
    QMap<const ThreadAffinityExemplar *, QStringList> summaries;
    QVector<unsigned int> ioHashes;
    // How many exemplars hold each line, built on the first read after a
    // change, so that marking the differing lines costs one look-up a line.
    mutable QHash<QString, int> m_lineCounts;
    mutable bool m_lineCountsValid = false;
};
