#include "profiler/responses/endofrunresponses.h"

#include "common/protocol/exception.h"
#include "profiler/responses/endofrunreading.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/samples/lumxmlnames.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <memory>

namespace {

const QString NUM_SAMPLES = QStringLiteral("num_samples");
const QString SPE_POSITION_METRIC_TABLES = QStringLiteral("spe_position_metric_tables");

// Made once and copied: every answer the factory makes starts so.
const ScalarMetric &unvaluedNumSamples()
{
    static const ScalarMetric unvalued = [] {
        ScalarMetric metric;
        metric.init(-1, NUM_SAMPLES);
        return metric;
    }();
    return unvalued;
}

} // namespace

// No value at all, rather than a zero of rank -1: an empty answer is the
// template the ranks' answers merge into, and a phantom zero would pull the
// merged count of samples down.
SendSamplesResponse::SendSamplesResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_SAMPLES)
    , mNumSamples(unvaluedNumSamples())
{
    setMergeAllRequiredByDefault();
}

SendSamplesResponse::SendSamplesResponse(int rank, int numSamples)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_SAMPLES)
    , mNumSamples(rank, NUM_SAMPLES, SampleValue(qlonglong(numSamples)))
{
    setMergeAllRequiredByDefault();
}

// children := { <metric name="num_samples" .../> | other }; the last
// "metric" counts.
bool SendSamplesResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == LUM_SCALAR_METRIC) {
            ScalarMetric read = mNumSamples;
            if (!read.readXml(reader, errorText)) {
                if (errorText && errorText->isEmpty())
                    *errorText = QCoreApplication::translate("SendSamplesResponse",
                                                             "failed to read child metric element");
                return false;
            }
            mNumSamples = read;
        } else if (!EndOfRunReading::skipChild(reader, "SendSamplesResponse", errorText)) {
            return false;
        }
    }
    return EndOfRunReading::endedCleanly(reader, errorText);
}

void SendSamplesResponse::writeXml(QXmlStreamWriter &writer) const
{
    mNumSamples.writeXml(writer);
}

bool SendSamplesResponse::mergeResponse(const Command *, const SendSamplesResponse &other)
{
    // Counts whose histograms cannot merge come only from a broken answer;
    // it is refused rather than let the exception escape into the action.
    try {
        mNumSamples.merge(other.mNumSamples);
    } catch (Exception *e) {
        const std::unique_ptr<Exception> owned(e);
        qWarning("%s", qPrintable(owned->getMessages().value(0)));
        return false;
    }
    return true;
}

SendHistogramsResponse::SendHistogramsResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_HISTOGRAMS)
{
    setMergeAllRequiredByDefault();
}

bool SendHistogramsResponse::readXml(QXmlStreamReader &, QString *)
{
    return true;
}

bool SendHistogramsResponse::mergeResponse(const Command *, const SendHistogramsResponse &)
{
    return true;
}

SendSpeTablesResponse::SendSpeTablesResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_SPE_TABLES)
{
    setMergeAllRequiredByDefault();
}

bool SendSpeTablesResponse::readXml(QXmlStreamReader &, QString *)
{
    return true;
}

bool SendSpeTablesResponse::mergeResponse(const Command *, const SendSpeTablesResponse &)
{
    return true;
}

SpePositionMetricTables::SpePositionMetricTables()
    : PositionMetricTables(SPE_POSITION_METRIC_TABLES)
{
}
