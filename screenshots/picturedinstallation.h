#pragma once

// Where the guide's pictures show the installation: the product's usual
// installation directory, as an installed program keeps its examples and
// test programs. Every picture of both tools names them there, whatever
// folder the run that made it found them in: the scenes name them so, while
// the example profiles record where they were written or installed.

#include <QString>

#ifndef STRIX_PICTURED_INSTALLATION
#error "STRIX_PICTURED_INSTALLATION names the installation the pictures show"
#endif

inline QString picturedInstallation()
{
    return QStringLiteral(STRIX_PICTURED_INSTALLATION);
}
