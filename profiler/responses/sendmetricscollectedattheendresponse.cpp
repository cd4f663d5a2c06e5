#include "profiler/responses/sendmetricscollectedattheendresponse.h"

#include "profiler/responses/endofrunreading.h"
#include "profiler/responses/lumresponsenames.h"

#include <QXmlStreamReader>

namespace {

const QString BUNDLE_NAME = QStringLiteral("bundle_name");
const QString MPI_CALL_METRICS = QStringLiteral("mpi_call_metrics");
const QString SELF_PROFILE_POINTS = QStringLiteral("self_profile_points");

} // namespace

SendMetricsCollectedAtTheEndResponse::SendMetricsCollectedAtTheEndResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_EXTERNAL_METRICS)
{
    setMergeAllRequired(true);
}

bool SendMetricsCollectedAtTheEndResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        if (reader.name() != LUM_EXTERNAL_METRIC_BUNDLE) {
            // Children of other names carry nothing.
            if (!EndOfRunReading::skipChild(reader, "SendMetricsCollectedAtTheEndResponse",
                                            errorText))
                return false;
            continue;
        }
        const QString bundleName = reader.attributes().value(BUNDLE_NAME).toString();
        if (bundleName == MPI_CALL_METRICS || bundleName == SELF_PROFILE_POINTS) {
            // TODO(end-of-run bundles): MpiCallMetrics::readXml and
            // SelfProfilePoints::readXml read these; passed over until then.
        } else {
            qWarning("Skipping unexpected non-sampled metric bundle: %s", qPrintable(bundleName));
        }
        if (!Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE, errorText))
            return false;
    }
    return EndOfRunReading::endedCleanly(reader, errorText);
}

void SendMetricsCollectedAtTheEndResponse::writeXml(QXmlStreamWriter &) const
{
    // TODO(end-of-run bundles): the "mpi_call_metrics" bundle, then the
    // "self_profile_points" bundle, each by its own writer.
}

bool SendMetricsCollectedAtTheEndResponse::mergeResponse(
    const Command *, const SendMetricsCollectedAtTheEndResponse &)
{
    // TODO(end-of-run bundles): MpiCallMetrics::merge, then
    // SelfProfilePoints::merge, of the other's bundles into these.
    return true;
}
