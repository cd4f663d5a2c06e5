#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/affinity/threadaffinitydata.h"

extern const QString LUM_NAMESPACE;
extern const QString CMD_LUM_SEND_THREAD_AFFINITY_DATA;
extern const QString RSP_LUM_SEND_THREAD_AFFINITY_DATA;

// The profiler back end's answer to "lum_send_thread_affinity_data": one
// rank's thread-affinity data as a "taa_data" body. The answers of all
// ranks are merged into one before the data is taken: each rank may hold
// only part of its node, so the answers are gathered by node and alike
// nodes are folded when the data is read.
class ThreadAffinityResponse : public ResponseAdaptor<ThreadAffinityResponse>
{
public:
    ThreadAffinityResponse();
    explicit ThreadAffinityResponse(const ThreadAffinityData &data);

    const ThreadAffinityData &data() const;

    // Reads the first element inside the answer as "taa_data".
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    bool mergeResponse(const Command *command, const ThreadAffinityResponse &other) override;

private:
    ThreadAffinityData m_data; // gathered by node, alike nodes not folded
    mutable ThreadAffinityData m_folded;
    bool m_gathered = false; // answers were merged in: data() folds them
    mutable bool m_foldPending = true;
};
