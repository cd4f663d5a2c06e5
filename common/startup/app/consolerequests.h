#pragma once

#include <QString>
#include <QStringList>

class ArgParser;
class KIVConfig;

// Requests of the command line that start-up answers without a window:
// automatic and clean configuration files and the font option. Each returns
// the exit status of the program.
namespace ConsoleRequests {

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
