#pragma once

#include "common/protocol/response.h"
#include "common/utils/compactset.h"

#include <QList>
#include <QMap>
#include <QString>

// The GPU devices of a set of ranks: one record of text attributes per
// device (or group of identical devices) with the ranks that use it.
// Merged, equal devices of different ranks become one record for the union
// of their ranks, kept in order of smallest rank, then smallest device id.
//
// <response name="gpu devices" ...envelope...>
//   <device ids="0-1" name="..." ranks="0" sm_type="sm_70" .../>   attributes by name
// </response>
// Read through the document form: every child element is one record.
class GpuDeviceResponse : public Response
{
public:
    using Record = QMap<QString, QString>;

    static const QString ATTR_RANKS;
    static const QString ATTR_NAME;
    static const QString ATTR_IDS;
    static const QString ATTR_SM_TYPE;
    static const QString ATTR_SMS;
    static const QString ATTR_WPS;
    static const QString ATTR_LNS;
    static const QString ATTR_REGS;
    static const QString ATTR_CORES;
    static const QString ATTR_THREADS;
    static const QString VIRTUAL_NAME_OF_NO_DEVICE;

    GpuDeviceResponse();

    // With merge, a record equal but for ranks and ids adds its ids to it.
    void addDeviceRecord(const Record &record, bool merge);
    int getDeviceRecordCount() const { return m_records.size(); }
    bool empty() const { return m_records.isEmpty(); }
    CompactSet<int> getDeviceRecordRanks(int index) const;
    CompactSet<int> getDeviceRecordIDs(int index) const;
    QString getDeviceRecordAttribute(int index, const QString &name) const;
    // Without "ranks".
    Record getDeviceRecordAttributes(int index) const;
    bool isNoDeviceRecord(int index) const;
    // -1 when no record has an id.
    int getMaxDeviceID() const;
    // Equal but for "ranks" (and "ids" when asked).
    static bool areEqual(const Record &a, const Record &b, bool ignoreIds);

    bool merge(Command *command, Response *other) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    bool readData(const QDomElement &element) override;

private:
    // One record as kept between merges: its ranks and ids also as sets, so
    // that merging many answers never writes and re-reads their text. The
    // text of "ranks" is written only when it is asked for.
    struct Entry
    {
        Record attributes; // all but "ranks"
        CompactSet<int> ranks;
        CompactSet<int> ids;
        QString ranksText; // the text as read, until a union changes the set
        bool hasRanks = false;
        bool ranksTextCurrent = true;
    };

    static Entry entryOf(const Record &record);
    static QString ranksTextOf(const Entry &entry);
    static Record recordOf(const Entry &entry);

    QList<Entry> m_records;
};
