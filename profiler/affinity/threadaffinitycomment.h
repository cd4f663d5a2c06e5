#pragma once

#include "common/utils/compactset.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class ThreadAffinityData;
class ThreadAffinityExemplarView;

// Lower is more severe; users sort by it.
enum ThreadAffinityCommentCategory : int { Error = 0, Warning = 1, Information = 2 };

// What a link in a comment selects.
enum TAACommentHyperlink : int { Ranks = 0, Processes = 1, Threads = 2, PUs = 3 };
enum TAACommentFocus : int { Focus = 0, NoFocus = 1 };

// One finding of a check on one exemplar node: its severity, the node, the
// ranks, processes and threads at fault, and two texts: an HTML line with
// selection links for the advisor, and a plainer sentence for reports.
// Text that comes from the data (node names above all) is HTML-escaped,
// and every format is filled in one pass, so nothing inside a name is
// read as markup or as a placeholder.
class ThreadAffinityComment
{
public:
    // A link's address is the kind's anchor, the focus anchor when asked,
    // "#", then the set's text; the advisor reads the part after the last
    // "#" back into a set.
    static const QString rankAnchor;    // "#taa_select_ranks"
    static const QString processAnchor; // "#taa_select_processes"
    static const QString threadAnchor;  // "#taa_select_threads"
    static const QString puAnchor;      // "#taa_select_pus"
    static const QString focusAnchor;   // "#taa_focus"

    explicit ThreadAffinityComment(const ThreadAffinityCommentCategory &category);
    virtual ~ThreadAffinityComment();

    // "<b>[WARNING]</b>" and "<category label> <node>".
    virtual QString comment() const;
    // The category label and the friendly description, as a line.
    virtual QString friendlyComment() const;
    // The node, then "(N similar)" when N is not 0.
    virtual QString nodesComment() const;
    virtual QString categoryComment() const;
    // The text as one line (a break after it).
    virtual QString formatComment(const QString &text) const;

    void setCategory(const ThreadAffinityCommentCategory &category) { m_category = category; }
    ThreadAffinityCommentCategory category() const { return m_category; }
    void setNode(const QString &node) { m_node = node; }
    const QString &node() const { return m_node; }
    void setSimilar(int similar) { m_similar = similar; }
    int similar() const { return m_similar; }
    void setDescription(const QString &description) { m_description = description; }
    const QString &description() const { return m_description; }
    void setFriendlyDescription(const QString &text) { m_friendlyDescription = text; }
    const QString &friendlyDescription() const { return m_friendlyDescription; }

    void addCulpritRank(int rank);
    void addCulpritProcess(int pid);
    void addCulpritThread(int tid);
    const CompactSet<int> &culpritRanks() const { return m_culpritRanks; }
    const CompactSet<int> &culpritProcesses() const { return m_culpritProcesses; }
    const CompactSet<int> &culpritThreads() const { return m_culpritThreads; }
    // No culprit process: the check drops the comment.
    bool empty() const;

    static QString hyperlink(const TAACommentHyperlink &kind, const QString &text,
                             TAACommentFocus focus);

protected:
    // A set's link, its text in the compact form.
    static QString setLink(const TAACommentHyperlink &kind, const CompactSet<int> &set,
                           TAACommentFocus focus);
    // Members held, deciding singular or plural.
    static qint64 memberCount(const CompactSet<int> &set);

private:
    QString m_description;
    QString m_friendlyDescription;
    QString m_node;
    CompactSet<int> m_culpritThreads;
    CompactSet<int> m_culpritProcesses;
    CompactSet<int> m_culpritRanks;
    ThreadAffinityCommentCategory m_category;
    int m_similar = 0;
};

using ThreadAffinityCommentPtr = QSharedPointer<ThreadAffinityComment>;

// One check over one exemplar node; stateless.
class ThreadAffinityExemplarAnalysis
{
public:
    virtual ~ThreadAffinityExemplarAnalysis() = default;
    // The comments of what it found; empty when nothing.
    virtual QVector<ThreadAffinityCommentPtr> review(const ThreadAffinityExemplarView &view,
                                                    const ThreadAffinityData &data) const = 0;
};
