/*
 * Counts the answers to one request against the ranks asked and reports progress, merged answers
 * and completion through signals. addRanks() and cancelRanks() set what is expected,
 * responseReceived() counts and merges, and complete() sends the closing signals. Arriving answers
 * do not shrink the pending set; only the counters tell whether the request is done.
 */
#include "action.h"

#include "tron.h"
#include "vsystem2.h"

#include "common/protocol/progressresponse.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/response.h"

namespace {

bool isSingleRank(const CompactSet<int> &set)
{
    return set.rangeCount() == 1 && (*set.begin()).size() == 1;
}

} // namespace

Action::Action(QObject *parent)
    : QObject(parent)
{
}

Action::~Action()
{
    if (m_answered < m_expected) {
        VSystem2 *session = VSystem2::getVSystem2();
        qWarning("Internal Error: Action was deleted, but it has pending responses.%s",
                 session ? "" : " This occurred during session shutdown.");
        if (session)
            session->cancel(this, true);
    }
    Tron<Action>::theInstance().remove(this);
}

bool Action::completed() const
{
    // An action with nothing expected counts as completed, since 0 >= 0.
    return m_answered >= m_expected;
}

void Action::setTemplateResponse(Response *response)
{
    if (m_template.data() == response)
        return;
    m_template = QExplicitlySharedDataPointer<Response>(response);
}

void Action::execute(Command *, Response *)
{
}

void Action::addRanks(const CompactSet<int> &ranks)
{
    m_pending.unite(ranks);
    // Rank 3 asked twice leaves one pending rank but expects 2 answers; ranks 0-3 and then 2-5
    // expect 6, the overlap counted once.
    if (isSingleRank(m_pending))
        ++m_expected;
    else
        m_expected = int(m_pending.totalSize());
}

void Action::cancelRanks(const CompactSet<int> &ranks)
{
    if (!ranks.isEmpty())
        m_cancelled = true;
    // The count for a lone rank may be above 1, one for each command, so it is dropped whole
    // instead of being taken from the set's size.
    if (isSingleRank(m_pending)) {
        m_expected = 0;
        m_pending.clear();
        return;
    }
    // Held: the caller may hand in the pending set itself, whose ranges
    // would go while they are walked. The copy shares the record, and the
    // first removal makes the pending set its own.
    const CompactSet<int> cancelled = ranks;
    for (const Range<int> &range : cancelled)
        m_pending.removeRange(range);
    m_expected = int(m_pending.totalSize());
}

void Action::responseReceived(Command *command, Response *response)
{
    if (response->getResponseName() == PROGRESS) {
        const auto *progress = dynamic_cast<const ProgressResponse *>(response);
        if (progress && m_expected > 0)
            m_progress += progress->getProgress() / m_expected;
        emit progressChanged(m_progress);
        return;
    }
    // An answer counts for all ranks in it: one merged over ranks 0-7 adds 8.
    if (!response->hasMore())
        m_answered += int(response->getNodeIds().totalSize());
    const double done = m_expected > 0 ? double(m_answered) / m_expected : 1.0;
    // Progress reports may already have gone beyond the counted share, so the value is only raised
    // here.
    if (done > m_progress) {
        m_progress = done;
        emit progressChanged(m_progress);
    }
    if (m_template) {
        m_template->merge(command, response);
        emit mergedResponse(command, m_template.data());
    }
    emit newResponse(command, response);
    execute(command, response);
}

void Action::complete(Command *command)
{
    // With nothing expected, mergedResponse is sent from here, and its response is null when no
    // template was set.
    if (m_expected <= 0)
        emit mergedResponse(command, m_template.data());
    if (m_template)
        emit completeMergedResponse(command, m_template.data());
    emit actionCompleted();
}

void Action::reset()
{
    m_pending.clear();
    m_answered = 0;
    m_expected = 0;
    m_progress = 0.0;
    m_template.reset();
    m_cancelled = false;
}

void Action::cancel()
{
    // The session is told while the ranks and counts still stand; reset() wipes them.
    if (VSystem2 *session = VSystem2::getVSystem2())
        session->cancel(this, true);
    reset();
}
