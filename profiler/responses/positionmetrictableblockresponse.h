#pragma once

#include "common/protocol/responseadaptor.h"
#include "profiler/responses/positionmetrictable.h"

// "lum_send_position_metric_block_response": one numbered block of one
// position metric table of a named bundle. Every rank answers for the same
// block; the answers merge, zero-filled, into one table whose positions
// carry statistics over all ranks.
//
//   <response name="lum_send_position_metric_block_response" rns="lum" ...
//             mergeAllRequired="yes" [bundle_name=..] block_number=N>
//     <metric_bundle type="position_metric_table" ...>...</metric_bundle>
//   </response>
class PositionMetricTableBlockResponse : public ResponseAdaptor<PositionMetricTableBlockResponse>
{
public:
    PositionMetricTableBlockResponse();
    // Takes only the table's header: the block starts without entries, made
    // for the table's lowest rank.
    PositionMetricTableBlockResponse(const QString &bundleName, const PositionMetricTable &table,
                                     int blockNumber);

    // False without a rank, for statistics not named "num_hits", and for a
    // position already there (its statistics are merged all the same).
    bool append(const Position &position, const QString &library, const ScalarMetric &metric);

    PositionMetricTable getPositionMetricTable() const { return mTable; }
    QString bundleName() const { return mBundleName; }
    int blockNumber() const { return mBlockNumber; }

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool useXmlStreamReader() const override { return true; }
    void writeXml(QXmlStreamWriter &writer) const override;
    // False, merging nothing, for another bundle or block; an empty response
    // takes the other's bundle and block first.
    bool mergeResponse(const Command *command,
                       const PositionMetricTableBlockResponse &other) override;

private:
    QString mBundleName;
    int mBlockNumber = -1;
    PositionMetricTable mTable;
};
