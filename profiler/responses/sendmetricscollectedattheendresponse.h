#pragma once

#include "common/protocol/responseadaptor.h"

// "lum_send_external_metrics_response": the metrics that the sampler
// collects only at the end of a run, each in a "metric_bundle" named by its
// "bundle_name": "mpi_call_metrics" (MPI call statistics) and
// "self_profile_points" (the sampler's own cost). A bundle of another name is
// logged and passed over, and the bundles after it are still read.
//
//   <response ...> <metric_bundle bundle_name=.. ...>...</metric_bundle> ... </response>
//
// TODO(end-of-run bundles): the MPI call statistics (MpiCallMetrics) and the
// self-profile points (SelfProfilePoints) are not part of the data model
// yet. Until they are, their two bundles are passed over whole, nothing is
// written and merging has nothing to fold; the fields, their getters and
// setters, the two bundle readers, the writer and the merge join here.
class SendMetricsCollectedAtTheEndResponse
    : public ResponseAdaptor<SendMetricsCollectedAtTheEndResponse>
{
public:
    SendMetricsCollectedAtTheEndResponse();

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    bool mergeResponse(const Command *command,
                       const SendMetricsCollectedAtTheEndResponse &other) override;
};
