#pragma once

#include <QString>
#include <QStringList>

class ArgParser;
class KIVConfig;
class MetricDefinitions;
class ZorvaneTool;

// Requests of the command line that start-up answers without a window:
// the metric list and the check of metric names, automatic and clean
// configuration files and the font option. Each returns the exit status of
// the program.
namespace ConsoleRequests {

// The metric options: with "list-metrics" prints the metric catalogue and
// returns 0; with "enable-metrics" or "disable-metrics" checks the names
// given and returns 1 after the tool reported unknown ones. -1 when the run
// goes on (no metric option, or every name known). The catalogue comes from
// the installation's metrics directory, which must exist, and then from
// "lum/metrics" in the portal's configuration directory; a catalogue that
// cannot be read ends the program through qFatal.
int metricRequests(const ArgParser &parser, ZorvaneTool &tool);

// Loads the installation's metrics directory, then the user's when it
// exists. False with the message to end the program with otherwise.
bool loadMetricCatalogue(const QString &systemDirectory, const QString &userDirectory,
                         MetricDefinitions *definitions, QString *message);

// The whole metric list: the metrics that cannot be disabled, those that
// cannot be enabled and the rest, each group in id order.
QString metricListText(const MetricDefinitions &definitions);
// One titled group of the list; empty for a group without entries.
QString metricGroupText(const QStringList &entries, const QString &title);
void printMetricGroup(const QStringList &entries, const QString &title);

// The names of the enable and disable values (comma-separated, empty parts
// dropped) that the catalogue does not know, sorted.
QStringList unknownMetrics(const MetricDefinitions &definitions, const QString &enabled,
                           const QString &disabled);

// Writes the configuration; with a remote host named, first starts the
// remote daemon there. Not 0 when that start fails: the file written then
// describes only this host.
int automaticConfig(const ArgParser &parser, KIVConfig &config);
int cleanConfig(KIVConfig &config);

// The font option "-font" or "-fn" in the raw arguments (from the second
// on). Returns -1 when the run goes on (no option, or the font applied),
// else the exit status after the font list was printed.
int fontOption(const QStringList &arguments);

// The value of the font option as family and point size: double quotes
// dropped when it starts with one, split at ",", size 12 unless a second
// part is a non-zero number.
struct FontRequest
{
    QString family;
    int size = 12;
};
FontRequest parseFontValue(const QString &value);

void printFontList();

// Whether start-up restarts the program without fontconfig: fewer than 4
// font families, and not already restarted for it (at most one restart).
bool needsFontconfigRestart(bool restartedWithoutFontconfig, int familyCount);

} // namespace ConsoleRequests
