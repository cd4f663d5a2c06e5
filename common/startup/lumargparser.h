#pragma once

#include "common/startup/interactivetoolargparser.h"

// The profiler's parser: the options of both tools with windows, and the
// profiler's metric options. "list-metrics" asks for the metric catalogue,
// "enable-metrics" and "disable-metrics" (each repeatable, names separated
// by ",") choose metrics, "output" (-o) names the profile to write. A target
// whose name ends in ".lum" is a profile to open, not a program to start.
class LUMArgParser : public InteractiveToolArgParser
{
    Q_OBJECT

public:
    static const QString kEnableMetrics; // "enable-metrics"
    static const QString kDisableMetrics; // "disable-metrics"
    static const QString kProfileExtension; // "lum"

    LUMArgParser(const QStringList &args, Platform::Enum platform, QObject *parent = nullptr);

    // Every run of the profiler from this command line uses the window.
    bool isInteractive() const override { return true; }
    // The common parsing, then the metric names into the lists that
    // getLUMandYardstickEnabledMetrics and ...DisabledMetrics read.
    void parseOnly() override;

private:
    QStringList mEnabled;
    QStringList mDisabled;
};
