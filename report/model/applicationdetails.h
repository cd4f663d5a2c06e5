#pragma once

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

class ProfilerData;

namespace gauge {

struct PerformanceData;

// The built-in "applicationDetails" values that describe a profiled run, in
// the order the report stores them, and the units of its process count.
struct ApplicationDetails
{
    QString processUnits;
    QVector<QPair<QString, QVariant>> values;
};

// What the details read from the portal and the settings: taken on the GUI
// thread before a conversion on a worker.
struct ApplicationSources
{
    QString programDirectory;
    QString inputFile;
};
// Asks the portal once for the program's directory.
ApplicationSources applicationSources(const ProfilerData &profile);

ApplicationDetails applicationDetails(const PerformanceData &figures, const ProfilerData &profile);
ApplicationDetails applicationDetails(const PerformanceData &figures, const ProfilerData &profile,
                                      const ApplicationSources &sources);

// A core count: halves rounded upward, -1 for NaN.
int roundedCoreCount(double cores);
// Milliseconds rounded up to whole seconds, in 64 bits; the largest int for
// runs beyond its range.
int wholeSeconds(qint64 ms);

} // namespace gauge
