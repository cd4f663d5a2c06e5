#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/selfprofilepoints.h"

// "lum_send_external_metrics_response": the metrics that the sampler
// collects only at the end of a run, each in a "metric_bundle" named by its
// "bundle_name": "mpi_call_metrics" (MPI call statistics) and
// "self_profile_points" (the sampler's own cost). A bundle of another name is
// logged and passed over, and the bundles after it are still read. Both
// bundles are written, the MPI call statistics first.
//
//   <response ...> <metric_bundle bundle_name=.. ...>...</metric_bundle> ... </response>
//
class SendMetricsCollectedAtTheEndResponse
    : public ResponseAdaptor<SendMetricsCollectedAtTheEndResponse>
{
public:
    SendMetricsCollectedAtTheEndResponse();

    MpiCallMetrics getMpiCallMetrics() const { return mMpiCallMetrics; }
    void setMpiCallMetrics(const MpiCallMetrics &metrics) { mMpiCallMetrics = metrics; }
    SelfProfilePoints getSelfProfilePoints() const { return mSelfProfilePoints; }
    void setSelfProfilePoints(const SelfProfilePoints &points) { mSelfProfilePoints = points; }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    // False, with both bundles as they were, when a statistic of the other
    // cannot merge into ours (a broken answer).
    bool mergeResponse(const Command *command,
                       const SendMetricsCollectedAtTheEndResponse &other) override;

private:
    MpiCallMetrics mMpiCallMetrics;
    SelfProfilePoints mSelfProfilePoints;
};
