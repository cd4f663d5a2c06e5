#pragma once

// A scene test's process readied as the program readies its own for a run
// for pictures, with the same calls: the style and environment of such a
// run, the compiled-in and installed icon resources, the remote file
// engine, and the configuration store's hooks (which map the profiles'
// source paths and colour the regions). The icon resources are the build
// tree's, which is the installation of a program run from it.

#include "common/startup/app/startup.h"

#include <QString>

// Once per process, as the program does it.
inline void prepareSceneProcess()
{
    static const bool prepared = [] {
        prepareScreenshotRun();
        prepareProcess(QStringLiteral(STRIX_ICONS_DIR), true);
        return true;
    }();
    Q_UNUSED(prepared)
}
