#pragma once

#include "common/protocol/response.h"

#include <QList>
#include <QString>
#include <QStringList>

// The memory the ranks hold now, by allocation site: the answer
// "memory usage". Merging keeps at most the rank limit's tables (those
// holding most), and the answer is full when any rank's allocation table
// was.
//
// Response attributes: limit, funclimit, tracelimit (when not 0),
// full="yes". Content:
//   <memoryusage rank="N">
//     <total><size/><count/></total>
//     <other><size/><count/></other>
//     <item>USAGE</item>...           (listed sites)
//     <memkinditem>USAGE</memkinditem>...
//   </memoryusage>
// USAGE: <key/> <prettyaddress/> <size/> <count/> <cumulativeSize/>
//        <cumulativeCount/> <memkind/>
//        [<backtraceitems><item><size/><count/>
//           <backtrace><line/>...</backtrace></item>...</backtraceitems>]
// Sizes and counts are decimal unsigned 64-bit.
class MemoryUsageResponse : public Response
{
public:
    class ItemBase
    {
    public:
        void writeXml(QXmlStreamWriter &writer) const;
        bool readData(const QDomElement &element);

        quint64 size = 0;
        quint64 count = 0;
    };

    class BacktraceItem : public ItemBase
    {
    public:
        void writeXml(QXmlStreamWriter &writer) const;
        bool readData(const QDomElement &element);

        QStringList backtrace;
    };

    class UsageItem : public ItemBase
    {
    public:
        void writeXml(QXmlStreamWriter &writer) const;
        // Backtrace items with equal backtraces collapse into the first,
        // which takes the later one's numbers.
        bool readData(const QDomElement &element);

        QString key;
        QString prettyAddress;
        quint64 cumulativeSize = 0;
        quint64 cumulativeCount = 0;
        QList<BacktraceItem> backtraceItems;
        QString memkind;
    };

    struct UsageTable
    {
        // The first item of that key, or a new one appended with it.
        static UsageItem &itemForName(QList<UsageItem> &items, const QString &key);

        int rank = 0;
        QList<UsageItem> items;
        QList<UsageItem> memkindItems;
        quint64 totalSize = 0;
        quint64 totalCount = 0;
        quint64 otherSize = 0;
        quint64 otherCount = 0;
        int funcLimit = 0;
        int traceLimit = 0;
    };

    MemoryUsageResponse();

    void setRankLimit(int limit);
    int rankLimit() const { return m_rankLimit; }
    int funcLimit() const { return m_funcLimit; }
    int traceLimit() const { return m_traceLimit; }
    void setFull(bool full) { m_full = full; }
    bool full() const { return m_full; }
    void addUsageTable(const UsageTable &table);
    const QList<UsageTable> &getUsageTableList() const { return m_tables; }

    bool merge(Command *command, Response *other) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readData(const QDomElement &element) override;
    bool readUsageTable(const QDomElement &element);

private:
    QList<UsageTable> m_tables;
    int m_rankLimit = 0;
    int m_funcLimit = 0;
    int m_traceLimit = 0;
    bool m_full = false;
    // The tables were cut to the rank limit and are in the usage order.
    bool m_tablesSorted = false;
};
