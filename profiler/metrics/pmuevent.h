#pragma once

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QVariantMap>

class PmuCounter;
class PmuMetric;

// One hardware event a CPU offers, as its PMU event table describes it: the
// table's JSON members, kept unchanged (numbers as doubles), plus the
// category the reader gave it ("Strix/Category", the event file's base
// name). An entry is a counter, a derived metric or, for an arm64 entry
// that only names an architecture-standard event, neither. Stream form: the
// members as a QVariantMap.
class PmuEvent
{
public:
    // Where a CPU's tables lie; stored nowhere, numbers fixed.
    enum Arch { None = 0, X86 = 1, Arm64 = 2, PowerPC = 3 };
    enum GeneralisedPerfEvents { IncludeGeneralisedPerfEvents = 0, ExcludeGeneralisedPerfEvents = 1 };
    enum DataType { Metric = 0, Counter = 1, Neither = 2 };

    class Factory;

    PmuEvent() = default;
    explicit PmuEvent(const QVariantMap &members)
        : m_members(members)
    {
    }
    virtual ~PmuEvent() = default;
    PmuEvent(const PmuEvent &) = default;
    PmuEvent &operator=(const PmuEvent &) = default;

    virtual QString getName() const;
    virtual QString getCategory() const;

    QVariantMap members() const { return m_members; }
    bool isNull() const { return m_members.isEmpty(); }
    DataType getDataType() const;
    bool isCounter() const { return getDataType() == Counter; }
    bool isMetric() const { return getDataType() == Metric; }
    PmuCounter toCounter() const;
    PmuMetric toMetric() const;

    // "PublicDescription" when present (even empty), else the brief one.
    QString getDescription() const;
    // A null text when the entry has none.
    QString getBriefDescription() const;

    bool operator==(const PmuEvent &other) const { return m_members == other.m_members; }

protected:
    bool has(const char *member) const;
    QString text(const char *member) const;

private:
    QVariantMap m_members;
};

// A counter: an entry perf can count, with its codes.
class PmuCounter : public PmuEvent
{
public:
    PmuCounter() = default;
    explicit PmuCounter(const QVariantMap &members)
        : PmuEvent(members)
    {
    }

    QString getName() const override;
    QString getCategory() const override;

    // "PerfEventType" with C's base prefixes; 4 (raw) when absent or bad.
    qint32 getPerfEventType() const;
    // "EventCode" split at ","; parts that are no number are dropped.
    QList<quint64> getCodes() const;
    quint64 getMSRValue() const;
    bool isProcessorEventBasedSamplingOnly() const;
    bool isUsingMachineSpecificRegisters() const;
    bool isTakenAlone() const;
};

// A derived metric: an expression over counters.
class PmuMetric : public PmuEvent
{
public:
    PmuMetric() = default;
    explicit PmuMetric(const QVariantMap &members)
        : PmuEvent(members)
    {
    }

    QString getName() const override;
    QString getCategory() const override;
};

// Finds a CPU's tables below an events root and reads them. The root holds
// "gpl/linux" and "extra", two trees of architecture directories ("x86",
// "arm64", "powerpc"), each with a "mapfile.csv" from CPU-id expressions to
// model directories; the arm64 standard events; and the generalised events
// the kernel offers on every CPU ("probe/kernel_provided_events.json").
class PmuEvent::Factory
{
public:
    explicit Factory(const QDir &eventsRootDir = QDir());

    static QDir getEventsRootDirFromInstallation(const QString &installDir);
    static QDir getEventsRootDirFromMetricsDir(const QString &metricsDir);
    static Factory fromInstall(const QString &installDir);

    QDir eventsRootDir() const { return m_root; }

    QStringList knownCpuIdExpressions(Arch arch) const;
    QString findEventsDirectory(const QString &cpuId, Arch *arch = nullptr) const;
    QString getCpuSpecificFilename(const QString &cpuId) const;
    QString getCpuNameFromId(const QString &cpuId) const;
    static QList<PmuEvent> getEventsFromFile(const QFileInfo &file);
    void updateArchStdEvents(QList<PmuEvent> &events) const;
    QList<PmuEvent> getEvents(const QString &cpuId, GeneralisedPerfEvents generalised,
                              Arch *arch = nullptr) const;
    QList<PmuEvent> getGeneralisedPerfEvents() const;

private:
    QList<PmuEvent> archStdPool() const;
    static void resolveArchStdEvents(QList<PmuEvent> &events, const QList<PmuEvent> &pool);

    QDir m_root;
};

QString monkeyPatchCsv(QString line);
QStringList listFamilyModelsInCsv(const QString &csvPath);
QStringList listFamilyModelsInEventsDir(const QDir &treeDir, PmuEvent::Arch arch);
QString mapFamilyModelToDirInCsv(const QString &cpuId, const QString &csvPath);
QString mapFamilyModelToArchAndDirPath(const QString &cpuId, const QDir &treeDir,
                                       PmuEvent::Arch *arch = nullptr);
QByteArray patchJson(const QByteArray &bytes);
PmuEvent findPmuEventWithName(const QList<PmuEvent> &events, const QString &name);

inline QDataStream &operator<<(QDataStream &out, const PmuEvent &event)
{
    return out << event.members();
}

inline QDataStream &operator>>(QDataStream &in, PmuEvent &event)
{
    // A probe result can come from a peer: its nesting is bounded.
    QVariantMap members;
    bounded::readVariantMap(in, members);
    event = PmuEvent(members);
    return in;
}
