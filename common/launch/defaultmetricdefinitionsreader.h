#pragma once

#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QString>
#include <QStringList>

// The front end's proxy of "DefaultMetricDefinitionsReaderImpl": reads the
// profiler's default metric definitions from the host's installation and
// the user's configuration directory and delivers them as one set.
class DefaultMetricDefinitionsReader : public PortalObject
{
    Q_OBJECT

public:
    DefaultMetricDefinitionsReader(Portal *portal, QObject *parent);
    ~DefaultMetricDefinitionsReader() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool setSystemMetricsDirectory(const QString &systemMetricsPath);
    virtual bool setUserMetricsDirectory(const QString &userMetricsPath);
    virtual bool setIgnoreFiles(const QStringList &ignoreFile);
    // Reads the definitions and emits them; false when switching the listed
    // metrics on or off failed.
    virtual Maybe<bool> start(const QStringList &enabledMetrics,
                              const QStringList &disabledMetrics);
    virtual Maybe<bool> start(const QStringList &enabledMetrics);
    virtual Maybe<bool> start();

signals:
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void error(const QString &error);
};
