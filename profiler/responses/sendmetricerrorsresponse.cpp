/*
 * Files metric errors in three nested maps, by metric id, error type and error id, and unites the
 * answers of several ranks. Reading fills the maps one element at a time, writing walks them in
 * key order, and merging descends a level only where both sides have the key. Only at the
 * innermost level do two errors meet and merge.
 */
#include "profiler/responses/sendmetricerrorsresponse.h"

#include "profiler/responses/endofrunreading.h"
#include "profiler/responses/lumresponsenames.h"

#include <QXmlStreamReader>

SendMetricErrorsResponse::SendMetricErrorsResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_METRIC_ERRORS)
{
    setMergeAllRequiredByDefault();
}

SendMetricErrorsResponse::SendMetricErrorsResponse(const Errors &errors)
    : SendMetricErrorsResponse()
{
    mErrors = errors;
}

bool SendMetricErrorsResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    while (Response::readNextStartElement(reader)) {
        if (reader.name() == QLatin1String(LUM_METRIC_ERROR)) {
            MetricError error;
            if (!error.readXml(reader, errorText))
                return false;
            // The two [] make the maps for a metric or type not seen before, so only the last
            // level needs an insert.
            mErrors[error.getMetricId()][error.getErrorType()].insert(error.getErrorId(), error);
        } else if (!EndOfRunReading::skipChild(reader, "SendMetricErrorsResponse", errorText)) {
            return false;
        }
    }
    // The loop stops at the answer's end as well as on a reader error, so the result is decided
    // here.
    return EndOfRunReading::endedCleanly(reader, errorText);
}

void SendMetricErrorsResponse::writeXml(QXmlStreamWriter &writer) const
{
    for (const ErrorsByType &types : mErrors) {
        for (const ErrorsById &errors : types) {
            for (const MetricError &error : errors)
                error.writeXml(writer);
        }
    }
}

bool SendMetricErrorsResponse::mergeResponse(const Command *, const SendMetricErrorsResponse &other)
{
    for (auto metric = other.mErrors.cbegin(); metric != other.mErrors.cend(); ++metric) {
        const auto mine = mErrors.find(metric.key());
        if (mine == mErrors.end()) {
            // A metric found only in the other answer is taken whole, with all its types and
            // errors; a type missing below is treated the same way.
            mErrors.insert(metric.key(), metric.value());
            continue;
        }
        for (auto type = metric->cbegin(); type != metric->cend(); ++type) {
            // Inserting into the inner maps leaves the outer one alone, so the iterator mine stays
            // valid throughout this loop.
            const auto myType = mine->find(type.key());
            if (myType == mine->end()) {
                mine->insert(type.key(), type.value());
                continue;
            }
            for (auto error = type->cbegin(); error != type->cend(); ++error) {
                const auto myError = myType->find(error.key());
                if (myError == myType->end())
                    myType->insert(error.key(), error.value());
                else
                    myError->merge(error.value());
            }
        }
    }
    return true;
}
