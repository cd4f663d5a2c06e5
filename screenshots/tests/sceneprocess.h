#pragma once

// A scene test's process readied as the program readies its own for a run
// for pictures, with the same calls: the style and environment of such a
// run, the compiled-in and installed icon resources and the window icon,
// the remote file engine, and the configuration store's hooks (which map
// the profiles' source paths and colour the regions). The installation is
// the build tree, as for a program run from it; a test may lay out an
// installation of its own afterwards.

#include "common/startup/app/startup.h"
#include "screenshots/tests/scenetestmain.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

// Once per process, as the program does it.
inline void prepareSceneProcess()
{
    static const bool prepared = [] {
        ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
        globals->setLocationsFromInstallPath(QStringLiteral(STRIX_BUILD_TREE));
        prepareScreenshotRun();
        prepareProcess(globals->iconsPath(), true);
        return true;
    }();
    Q_UNUSED(prepared)
}
