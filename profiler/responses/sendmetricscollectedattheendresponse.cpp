#include "profiler/responses/sendmetricscollectedattheendresponse.h"

#include "common/protocol/exception.h"
#include "profiler/responses/endofrunreading.h"
#include "profiler/responses/lumresponsenames.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

const QString BUNDLE_NAME = QStringLiteral("bundle_name");
const QString MPI_CALL_METRICS = QStringLiteral("mpi_call_metrics");
const QString SELF_PROFILE_POINTS = QStringLiteral("self_profile_points");

} // namespace

SendMetricsCollectedAtTheEndResponse::SendMetricsCollectedAtTheEndResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_EXTERNAL_METRICS)
{
    setMergeAllRequiredByDefault();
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
        // Each bundle reader reads up to the bundle's end and leaves its own
        // message.
        if (bundleName == MPI_CALL_METRICS) {
            if (!mMpiCallMetrics.readXml(reader, errorText))
                return false;
        } else if (bundleName == SELF_PROFILE_POINTS) {
            if (!mSelfProfilePoints.readXml(reader, errorText))
                return false;
        } else {
            qWarning("Skipping unexpected non-sampled metric bundle: %s", qPrintable(bundleName));
            if (!Response::readNextEndElement(reader, LUM_EXTERNAL_METRIC_BUNDLE, errorText))
                return false;
        }
    }
    return EndOfRunReading::endedCleanly(reader, errorText);
}

void SendMetricsCollectedAtTheEndResponse::writeXml(QXmlStreamWriter &writer) const
{
    mMpiCallMetrics.writeXml(writer);
    mSelfProfilePoints.writeXml(writer);
}

bool SendMetricsCollectedAtTheEndResponse::mergeResponse(
    const Command *, const SendMetricsCollectedAtTheEndResponse &other)
{
    // Statistics of different names come only from a broken answer. The
    // merge works on copies, so that a refused answer leaves no half-merged
    // entries behind in the template that the later ranks merge into.
    MpiCallMetrics calls = mMpiCallMetrics;
    SelfProfilePoints points = mSelfProfilePoints;
    try {
        calls.merge(other.mMpiCallMetrics);
        points.merge(other.mSelfProfilePoints);
    } catch (Exception *e) {
        const std::unique_ptr<Exception> owned(e);
        qWarning("Not merging the metrics collected at the end of the run: %s",
                 qPrintable(owned->getMessages().value(0)));
        return false;
    }
    mMpiCallMetrics = std::move(calls);
    mSelfProfilePoints = std::move(points);
    return true;
}
