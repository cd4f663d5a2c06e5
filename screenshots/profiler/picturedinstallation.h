#pragma once

// Where the guide's pictures show the profiler's examples: in the product's
// usual installation directory, as an installed program keeps them. Every
// picture names them there, whatever folder the run that made it found them
// in, and the example profiles record their programs and sources there.

#include <QString>

inline QString picturedInstallation()
{
    return QStringLiteral("/opt/tavrel/strix");
}
