#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/metrics/metricerror.h"

#include <QMap>

// "lum_metric_errors_response": the sampler's errors and warnings about
// metrics, filed by metric id, error type and error id. The ranks' answers
// unite: one error reported by several ranks becomes one error with all
// their ranks.
//
//   <response ...> <metric_error .../> ... </response>
// Errors are written in ascending order of metric id, type and error id.
class SendMetricErrorsResponse : public ResponseAdaptor<SendMetricErrorsResponse>
{
public:
    using ErrorsById = QMap<int, MetricError>;
    using ErrorsByType = QMap<MetricError::ErrorType, ErrorsById>;
    using Errors = QMap<QString, ErrorsByType>;

    SendMetricErrorsResponse();
    explicit SendMetricErrorsResponse(const Errors &errors);

    Errors getErrorMessages() const { return mErrors; }

    // An error whose three keys were read before replaces the earlier one.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    bool mergeResponse(const Command *command, const SendMetricErrorsResponse &other) override;

private:
    Errors mErrors;
};
