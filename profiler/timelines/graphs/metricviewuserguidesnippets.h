#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// The user-guide explanation of each well-known metric, shown in the tooltips
// of the metrics panel. Built once, in the language in force at first use.
class MetricViewUserguideSnippets : public QObject
{
    Q_OBJECT

public:
    enum Type { REPLACE_DESCRIPTION = 0, APPEND_TO_DESCRIPTION = 1 };

    static MetricViewUserguideSnippets *instance();

    // The text to show for a metric: its snippet, the description followed by
    // the snippet, or the description alone when the id has none.
    QString snippetForMetric(const QString &metricId, const QString &description) const;

    void add(const QString &metricId, Type type, const QString &text);

private:
    MetricViewUserguideSnippets();

    void addRaplMetrics();
    void addSimpleNvidiaMetrics();
    void addCpuTimeMetrics();
    void addPerfMetrics();
    void addBigGlyphMetrics();
    void addCpuInstructionMetrics();
    void addRocmMetrics();
    void addCrayEnergyMetrics();
    void addLustreMetrics();
    void addMemoryMetrics();
    void addIoMetrics();
    void addMpiMetrics();
    void addNvidiaMemoryTransferMetrics();
    void addNcclMetrics();

    QHash<QString, QString> mSnippets;
    QSet<QString> mAppended;

    friend class tst_MetricViewUserguideSnippets;
};
