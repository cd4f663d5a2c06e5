/*
 * Registers the metric and output options on top of those both windowed tools share, then turns
 * the parsed metric options into two name lists. The constructor gives the base class pointers to
 * the lists, which stay empty until parseOnly has run.
 */
#include "common/startup/lumargparser.h"

const QString LUMArgParser::kEnableMetrics = QStringLiteral("enable-metrics");
const QString LUMArgParser::kDisableMetrics = QStringLiteral("disable-metrics");
const QString LUMArgParser::kProfileExtension = QStringLiteral("lum");

LUMArgParser::LUMArgParser(const QStringList &args, Platform::Enum platform, QObject *parent)
    : InteractiveToolArgParser(args, platform, parent)
{
    arg(UserFacing, kListMetrics, DocString(tr("list the metrics that can be recorded and exit")),
        StoreTrue);
    arg(UserFacing, kEnableMetrics, DocParams(QStringLiteral("METRIC1[,METRIC2,...]")),
        DocString(tr("record these metrics as well as those enabled by default")), StoreValue);
    arg(UserFacing, kDisableMetrics, DocParams(QStringLiteral("METRIC1[,METRIC2,...]")),
        DocString(tr("do not record these metrics")), StoreValue);
    arg(UserFacing, kOutput, QStringList {QStringLiteral("o")}, DocParams(QStringLiteral("FILE")),
        DocString(tr("write the profile to FILE rather than autogenerate the filename")),
        StoreValue);
    canAutoLoad(kProfileExtension);
    setLUMandYardstickEnabledMetrics(&mEnabled);
    setLUMandYardstickDisabledMetrics(&mDisabled);
}

void LUMArgParser::parseOnly()
{
    InteractiveToolArgParser::parseOnly();
    // Repeats of an option are joined with commas before the split, so "a,b" and then "c" give a,
    // b, c. Empty parts are skipped: "a,,b" gives two names, and an empty value gives an empty
    // list.
    const auto names = [this](const QString &option) {
        return getCommaCombinedParsedArgument(option).split(QLatin1Char(','),
                                                            Qt::SkipEmptyParts);
    };
    mEnabled = names(kEnableMetrics);
    mDisabled = names(kDisableMetrics);
}
