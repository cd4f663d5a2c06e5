#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/samples/scalarmetric.h"

// The answers that close the gathering at the end of a profiling run. Each
// is merged over all ranks before the session driver sees it.

// "lum_send_samples_response": the statistics over ranks of how many samples
// each rank kept, one "metric" child named "num_samples". A new, empty answer
// holds no value yet.
class SendSamplesResponse : public ResponseAdaptor<SendSamplesResponse>
{
public:
    SendSamplesResponse();
    SendSamplesResponse(int rank, int numSamples);

    const ScalarMetric &numSamples() const { return mNumSamples; }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    bool mergeResponse(const Command *command, const SendSamplesResponse &other) override;

private:
    ScalarMetric mNumSamples;
};

// "lum_send_histograms_response": all histogram blocks have been sent. It
// carries nothing.
class SendHistogramsResponse : public ResponseAdaptor<SendHistogramsResponse>
{
public:
    SendHistogramsResponse();

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    bool mergeResponse(const Command *command, const SendHistogramsResponse &other) override;
};

// "lum_send_spe_tables_response": all SPE table blocks have been sent. It
// carries nothing.
class SendSpeTablesResponse : public ResponseAdaptor<SendSpeTablesResponse>
{
public:
    SendSpeTablesResponse();

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    bool mergeResponse(const Command *command, const SendSpeTablesResponse &other) override;
};

// The position metric tables of the processor's statistical profiling
// extension, stored under "spe_position_metric_tables".
class SpePositionMetricTables : public PositionMetricTables
{
public:
    SpePositionMetricTables();
};
