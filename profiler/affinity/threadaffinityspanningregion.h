#pragma once

#include "profiler/affinity/threadaffinitycomment.h"

#include <tuple>

// Processes and threads whose masks let them run in more than one NUMA node,
// or in more than one L3 cache, of a node. Up to four comments: processes
// over NUMA nodes, threads over NUMA nodes, processes over L3 caches, threads
// over L3 caches; the L3 level only where its caches do not simply repeat
// the NUMA nodes.
class ThreadAffinitySpanningRegion : public ThreadAffinityExemplarAnalysis
{
public:
    class ThreadAffinitySpanningRegionComment : public ThreadAffinityComment
    {
    public:
        using ThreadAffinityComment::ThreadAffinityComment;

        // "NUMA nodes" or "L3 caches".
        void setRegionTypeName(const QString &name) { m_regionTypeName = name; }
        const QString &regionTypeName() const { return m_regionTypeName; }

    protected:
        // The culprit ranks and processes as words and links, %2 to %5 of
        // the texts.
        QStringList culpritTexts() const;

    private:
        QString m_regionTypeName;
    };

    class ThreadAffinityThreadSpanningRegionComment : public ThreadAffinitySpanningRegionComment
    {
    public:
        using ThreadAffinitySpanningRegionComment::ThreadAffinitySpanningRegionComment;
        QString comment() const override;
        QString friendlyComment() const override;

        // (tid, first region, second region) per culprit thread, in the
        // order found; the first is the example shown.
        using Example = std::tuple<int, quint64, quint64>;
        void addSpanExample(int tid, quint64 first, quint64 second);
        const QVector<Example> &spanExamples() const { return m_spanExamples; }

    private:
        QVector<Example> m_spanExamples;
    };

    class ThreadAffinityProcessSpanningRegionComment : public ThreadAffinitySpanningRegionComment
    {
    public:
        using ThreadAffinitySpanningRegionComment::ThreadAffinitySpanningRegionComment;
        QString comment() const override;
        QString friendlyComment() const override;

        // (first region, second region) per culprit process.
        using Example = QPair<quint64, quint64>;
        void addSpanExample(quint64 first, quint64 second);
        const QVector<Example> &spanExamples() const { return m_spanExamples; }

    private:
        QVector<Example> m_spanExamples;
    };

    QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const override;
};
