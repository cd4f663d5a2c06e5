/*
 * Moves one numbered block of a bundle's metric table between processes and joins matching blocks.
 * A sender takes over a table's header, fills the block through append() and serialises it with
 * writeXml(), which readXml() reverses. Bundle name and block number together identify a block,
 * and mergeResponse() joins tables only when both agree.
 */
#include "profiler/responses/positionmetrictableblockresponse.h"

#include "profiler/responses/lumresponsenames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString BUNDLE_NAME = QStringLiteral("bundle_name");
const QString BLOCK_NUMBER = QStringLiteral("block_number");

} // namespace

PositionMetricTableBlockResponse::PositionMetricTableBlockResponse()
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_POSITION_METRIC_BLOCK)
{
    setMergeAllRequiredByDefault();
}

PositionMetricTableBlockResponse::PositionMetricTableBlockResponse(const QString &bundleName,
                                                                   const PositionMetricTable &table,
                                                                   int blockNumber)
    : ResponseAdaptor(LUM_NAMESPACE, RSP_LUM_SEND_POSITION_METRIC_BLOCK)
    , mBundleName(bundleName)
    , mBlockNumber(blockNumber)
    , mTable(table.lowestRank(), table.name(), table.displayName(), table.briefDescription(),
             table.fullDescription())
{
    setMergeAllRequiredByDefault();
}

bool PositionMetricTableBlockResponse::append(const Position &position, const QString &library,
                                              const ScalarMetric &metric)
{
    return mTable.addPosition(position, library, metric, false);
}

bool PositionMetricTableBlockResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // The attributes belong to the response element, so they are copied before the reader moves on
    // to the table. A missing or malformed block number reads as 0, not as the default -1.
    const QXmlStreamAttributes attributes = reader.attributes();
    mBundleName = attributes.value(BUNDLE_NAME).toString();
    mBlockNumber = attributes.value(BLOCK_NUMBER).toInt();
    reader.readNextStartElement();
    return mTable.readXml(reader, errorText);
}

void PositionMetricTableBlockResponse::writeXml(QXmlStreamWriter &writer) const
{
    if (!mBundleName.isEmpty())
        writer.writeAttribute(BUNDLE_NAME, mBundleName);
    // Attributes must be written before the table, since the stream writer takes them only right
    // after a start element.
    writer.writeAttribute(BLOCK_NUMBER, QString::number(mBlockNumber));
    mTable.writeXml(writer);
}

bool PositionMetricTableBlockResponse::mergeResponse(const Command *,
                                                     const PositionMetricTableBlockResponse &other)
{
    // Once a default-made response has adopted, say, block 2, this test no longer holds and a
    // later block 3 is refused below.
    if (mBundleName.isEmpty() && mBlockNumber == -1 && mTable.isNull()) {
        mBundleName = other.mBundleName;
        mBlockNumber = other.mBlockNumber;
    }
    if (mBundleName != other.mBundleName || mBlockNumber != other.mBlockNumber)
        return false;
    mTable.addTable(other.mTable, true);
    return true;
}
