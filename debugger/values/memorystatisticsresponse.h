#pragma once

#include "common/protocol/response.h"

#include <QList>
#include <QMap>
#include <QString>

// Statistic names the front end itself uses; the back ends may send more.
inline const QString STATS_TOTAL_ALLOC_BYTES = QStringLiteral("total allocated bytes");
inline const QString STATS_TOTAL_FREE_BYTES = QStringLiteral("total freed bytes");
inline const QString STATS_ALLOC_CALLS = QStringLiteral("all alloc");
inline const QString STATS_FREE_CALLS = QStringLiteral("all free");
inline const QString STATS_FREE_SYSTEM_MEMORY = QStringLiteral("free system memory");

// Heap statistics of the ranks, the answer "memory statistics". Merging
// keeps at most `limit` per-rank tables (those that allocated most) and sums
// every table into the total, counting each host's free memory once.
//
// Inside the response element (attribute limit="N" when not 0):
//   <statistics rank="N|*" [host="..."] memkind="...">   (one per rank,
//     <item><name>...</name><value>U64</value></item>    then the total "*")
//     <memkindtable rank=... memkind="...">items</memkindtable>
//   </statistics>
//   <hostFreeMemory><host name="..." value="U64"/>...</hostFreeMemory>
// A table without values is not written. All sums are modulo 2^64.
class MemoryStatisticsResponse : public Response
{
public:
    // The rank of the total over all ranks.
    static constexpr int NoRank = -6;

    struct StatisticsTable
    {
        int rank = NoRank;
        QString host;
        QMap<QString, quint64> values;
        QString memkind;
        QList<StatisticsTable> memkindTables;
    };

    MemoryStatisticsResponse();

    void setLimit(int limit);
    int limit() const { return m_limit; }
    // Adds a rank's table, its share of the total and its host's free memory.
    void addStatisticsTable(const StatisticsTable &table);
    QList<StatisticsTable> getStatisticsTableList() const { return m_tables; }
    StatisticsTable getTotalStatistics() const { return m_total; }
    QMap<QString, quint64> getHostFreeMemory() const { return m_hostFreeMemory; }

    bool merge(Command *command, Response *other) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    // Opens the element and writes a table's attributes and items, leaving
    // it open; writes nothing and returns false for a table without values.
    bool writeStatsTable(const StatisticsTable &table, const QString &elementName,
                         QXmlStreamWriter &writer) const;
    bool readData(const QDomElement &element) override;
    bool readStatisticsTable(const QDomElement &element, StatisticsTable &table);

private:
    QList<StatisticsTable> m_tables;
    StatisticsTable m_total;
    QMap<QString, quint64> m_hostFreeMemory;
    int m_limit = 0;
    // The tables were cut to the limit and are in the statistics order.
    bool m_tablesSorted = false;
};
