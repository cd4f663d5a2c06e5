#pragma once

#include "profiler/metrics/metricdefinitions.h"

#include "common/utils/objectlooker.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// Builds the profiler's default metric catalogue behind the portal: the
// user's and then the installation's metrics directory loaded into one
// catalogue (a user's file takes the place of the installation's file of
// the same name), the listed metrics enabled and disabled, unused sources
// dropped and the user's library paths resolved; the result goes out by
// signal. Created by the portal by its class name.
class DefaultMetricDefinitionsReaderImpl : public ObjectLooker
{
    Q_OBJECT

public:
    explicit DefaultMetricDefinitionsReaderImpl(QObject *parent = nullptr);
    // The metatype registration asks for a copy; it copies nothing.
    DefaultMetricDefinitionsReaderImpl(const DefaultMetricDefinitionsReaderImpl &);
    ~DefaultMetricDefinitionsReaderImpl() override;

    // Makes the class creatable by its name, "DefaultMetricDefinitionsReaderImpl",
    // and its signal's argument transportable (once per process).
    static void registerMetaTypes();

public slots:
    // A null directory takes the installation's out of the search.
    void setSystemMetricsDirectory(const QString &systemMetricsPath);
    void setUserMetricsDirectory(const QString &userMetricsPath);
    // Definition files whose path contains one of these are skipped.
    void setIgnoreFiles(const QStringList &ignoreFile);
    // Loads and emits. True also when nothing loaded (the error signals
    // told why); false when enabling or disabling failed.
    bool start(const QStringList &enabledMetrics = QStringList(),
               const QStringList &disabledMetrics = QStringList());

signals:
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void error(const QString &error);

private:
    QString mSystemMetricsDirectory;
    QString mUserMetricsDirectory;
    QStringList mIgnoreFiles;
};

Q_DECLARE_METATYPE(DefaultMetricDefinitionsReaderImpl)
