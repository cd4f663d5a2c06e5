/*
 * Carries one rank's affinity data as an XML answer and combines the answers of several ranks. A
 * merge only gathers nodes into m_data and marks the fold as due; data() folds on demand and keeps
 * the result until the next merge. Writing goes through data() too, so a merged answer is written
 * in folded form.
 */
#include "profiler/affinity/threadaffinityresponse.h"

#include <QXmlStreamReader>

const QString LUM_NAMESPACE = QStringLiteral("lum");
const QString CMD_LUM_SEND_THREAD_AFFINITY_DATA = QStringLiteral("lum_send_thread_affinity_data");
const QString RSP_LUM_SEND_THREAD_AFFINITY_DATA =
        QStringLiteral("lum_send_thread_affinity_data_response");

ThreadAffinityResponse::ThreadAffinityResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_THREAD_AFFINITY_DATA)
{
    setMergeAllRequiredByDefault();
}

ThreadAffinityResponse::ThreadAffinityResponse(const ThreadAffinityData &data)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_THREAD_AFFINITY_DATA), m_data(data)
{
    setMergeAllRequiredByDefault();
}

bool ThreadAffinityResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    if (!reader.readNextStartElement()) {
        if (errorText)
            *errorText = QStringLiteral("Missing '%1' element in thread affinity answer")
                                 .arg(ThreadAffinityData::XML_TAA_DATA);
        return false;
    }
    // A fresh read ends any earlier merged state, so data() hands out m_data just as read.
    m_gathered = false;
    return m_data.readXml(reader, errorText);
}

const ThreadAffinityData &ThreadAffinityResponse::data() const
{
    // One answer as it came, folded by the back end if at all.
    if (!m_gathered)
        return m_data;
    if (m_foldPending) {
        m_folded = m_data.foldedNodes();
        m_foldPending = false;
    }
    return m_folded;
}

void ThreadAffinityResponse::writeXml(QXmlStreamWriter &writer) const
{
    data().writeXml(writer);
}

bool ThreadAffinityResponse::mergeResponse(const Command *, const ThreadAffinityResponse &other)
{
    // Takes the other answer's unfolded m_data, because folding has to wait until the nodes are
    // gathered.
    m_data.gatherNodes(other.m_data);
    m_gathered = true;
    m_foldPending = true;
    return true;
}
