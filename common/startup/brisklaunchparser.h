#pragma once

#include "common/startup/moduleargparser.h"

#include <QString>
#include <QStringList>

// What follows the options when the user put the tool in front of an MPI
// launcher line: the first argument is the launcher (or a profile file),
// the rest are the launcher's own arguments, program included. The launch
// service behind the current portal decides whether the line really is an
// MPI launcher line. Declares no options.
class BriskLaunchArgParser : public ModuleArgParser
{
    Q_OBJECT

public:
    // Results of continueParsingInModule, agreed with the common parser.
    enum Result {
        Handled = 0,
        Failed = 1,           // the reason (possibly empty) is in the message
        ProfileFile = 2,      // the first argument ends in ".lum"; nothing was asked
        NotMpiLauncher = 3,   // treat the first argument as the program
        MpiLauncherLine = 4,  // Brisk Launch mode
    };

    BriskLaunchArgParser(ArgParser *parent, Platform::Enum platform);
    ~BriskLaunchArgParser() override;

    // Called once with the arguments from the first non-option on.
    int continueParsingInModule(const QStringList &rest, QString &message) override;

    bool hasMpiArgs() const { return !mpiArgs.isEmpty(); }
    QStringList getMpiArgs() const { return mpiArgs; }

    // The first argument handed over: the launcher command or a profile file.
    QString mpirunCommand;

private:
    QStringList mpiArgs;
};
