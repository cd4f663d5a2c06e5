#pragma once

// Where the guide's pictures show the installation: the product's usual
// installation directory, as an installed program keeps its examples and
// test programs. Every picture of both tools names them there, whatever
// folder the run that made it found them in, and the example profiles
// record their programs and sources there.

#include <QString>

inline QString picturedInstallation()
{
    return QStringLiteral("/opt/tavrel/strix");
}
