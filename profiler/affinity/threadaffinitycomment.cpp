/*
 * Builds the texts of one finding and collects its culprits. A check fills the node, the texts and
 * the culprit sets, and the text methods then assemble label, node and links from them on each
 * call, so later changes to the fields show up in the next text. The label and node parts are
 * virtual and are reached through the object, so a subclass that overrides one also changes the
 * lines built from it.
 */
#include "profiler/affinity/threadaffinitycomment.h"

#include "common/utils/htmlutil.h"

#include <QCoreApplication>
#include <QStringList>

#include <climits>

const QString ThreadAffinityComment::rankAnchor = QStringLiteral("#taa_select_ranks");
const QString ThreadAffinityComment::processAnchor = QStringLiteral("#taa_select_processes");
const QString ThreadAffinityComment::threadAnchor = QStringLiteral("#taa_select_threads");
const QString ThreadAffinityComment::puAnchor = QStringLiteral("#taa_select_pus");
const QString ThreadAffinityComment::focusAnchor = QStringLiteral("#taa_focus");

namespace {

// Ranges are half open, so member 5 is stored as the range from 5 to 6.
void addMember(CompactSet<int> &set, int n)
{
    // A range ends one past its member: the largest int cannot be held.
    if (n < INT_MAX)
        set.insertRange(Range<int>(n, n + 1));
}

} // namespace

ThreadAffinityComment::ThreadAffinityComment(const ThreadAffinityCommentCategory &category)
    : m_category(category)
{
}

ThreadAffinityComment::~ThreadAffinityComment() = default;

QString ThreadAffinityComment::categoryComment() const
{
    QString text = QStringLiteral("[%1]");
    switch (m_category) {
    case Error:
        text = text.arg(QCoreApplication::translate("ThreadAffinityComment", "error"));
        break;
    case Warning:
        text = text.arg(QCoreApplication::translate("ThreadAffinityComment", "warning"));
        break;
    case Information:
        text = text.arg(QCoreApplication::translate("ThreadAffinityComment", "information"));
        break;
    default:
        break; // the pattern stays unfilled
    }
    // Upper case is applied before the tags are put around the text, so the tags keep their lower
    // case.
    return QStringLiteral("<b>") + text.toUpper() + QStringLiteral("</b>");
}

QString ThreadAffinityComment::nodesComment() const
{
    QStringList parts;
    parts << HtmlUtil::h(m_node, false);
    if (m_similar != 0)
        parts << QStringLiteral("(%1 similar)").arg(m_similar);
    return parts.join(QLatin1Char(' '));
}

QString ThreadAffinityComment::comment() const
{
    // Both texts go into a single arg() call. With chained calls, a node name holding a percent
    // sign and a digit would be taken for a placeholder.
    return QStringLiteral("%1 %2").arg(categoryComment(), nodesComment());
}

QString ThreadAffinityComment::formatComment(const QString &text) const
{
    return text + QStringLiteral("<br/>");
}

QString ThreadAffinityComment::friendlyComment() const
{
    // The friendly description goes in as it stands, so callers must set text that is already fit
    // for HTML.
    return formatComment(QCoreApplication::translate("ThreadAffinityComment", "%1 %2")
                                 .arg(categoryComment(), m_friendlyDescription));
}

void ThreadAffinityComment::addCulpritRank(int rank)
{
    addMember(m_culpritRanks, rank);
}

void ThreadAffinityComment::addCulpritProcess(int pid)
{
    addMember(m_culpritProcesses, pid);
}

void ThreadAffinityComment::addCulpritThread(int tid)
{
    addMember(m_culpritThreads, tid);
}

bool ThreadAffinityComment::empty() const
{
    // Only the processes decide. A check that added ranks or threads without their process would
    // have its comment treated as empty.
    return m_culpritProcesses.isEmpty();
}

QString ThreadAffinityComment::hyperlink(const TAACommentHyperlink &kind, const QString &text,
                                         TAACommentFocus focus)
{
    QString anchor;
    switch (kind) {
    case Ranks:
        anchor = rankAnchor;
        break;
    case Processes:
        anchor = processAnchor;
        break;
    case Threads:
        anchor = threadAnchor;
        break;
    case PUs:
        anchor = puAnchor;
        break;
    }
    // Escaped once and used twice, in the address and as the visible text. The text 5 for Threads
    // with Focus gives the address #taa_select_threads#taa_focus#5.
    const QString shown = HtmlUtil::h(text, false);
    return QStringLiteral("<a href=\"%1%2#%3\">%3</a>")
            .arg(anchor, focus == Focus ? focusAnchor : QString(), shown);
}

QString ThreadAffinityComment::setLink(const TAACommentHyperlink &kind, const CompactSet<int> &set,
                                       TAACommentFocus focus)
{
    return hyperlink(kind, set.toPaddedString(0), focus);
}

qint64 ThreadAffinityComment::memberCount(const CompactSet<int> &set)
{
    return set.totalSize();
}
