#include "common/config/kivconfig.h"

#include "common/config/editorconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/debuggers.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"

// Brings settings read from a file of an older format up to date. Each step
// names the last version that needs it; a level is converted by the version
// of its own file only.
void KIVConfig::migrateSettings(const Level &level)
{
    const int v = level.version;
    const Level::Type t = level.type;
    const bool old = v < 35 || t == Level::All;
    const bool wide = old || t == Level::System;
    const bool personal = v < 35 || t == Level::User || t == Level::All;

    if (personal) {
        if (mEditorConfig)
            mEditorConfig->migrateSettings(v);
        if (mLumConfig)
            mLumConfig->migrateSettings(v);
        if (v <= 4) {
            // Files this old named the back end explicitly even when it was
            // the system's default one.
            Portal *portal = Portal::getInstance();
            if (!portal || !portal->utils())
                return;
            const Maybe<SystemInfo> info = portal->utils()->getSystemInfo();
            if (!info.isValid())
                return;
            if (mDefaultDebugger == info.value().xmlDefaultDebugger())
                mDefaultDebugger = QString::fromLatin1(XML_DEBUGGER_DEFAULT);
        }
        if (v <= 19) {
            // The oldest entry first, so the first one ends on top.
            for (int i = mLegacyMpiArguments.size() - 1; i >= 0; --i)
                mRecentMpiArguments->addItem(mLegacyMpiArguments.at(i));
        }
        if (v <= 21) {
            mStopOnFork = false;
            mStopOnExec = false;
        }
        if (v <= 30) {
            const MPIVersionInfo detected = determineMPIVersionInfo(MPIVersionInfo::AUTO_DETECT);
            if (detected.isValid() && mpiName == detected.getName()) {
                mpiName = MPIVersionInfo::AUTO_DETECT;
                mMPIVersionInfo = MPIVersionInfo();
            }
        }
    }
    if (v <= 38 && wide) {
        // The old defaults preloaded the library without C++ and thread
        // support.
        if (!mMemoryDebuggingEnabled && mMemoryDebuggingSetting == QLatin1String("low")
            && mMemoryDebuggingInterval == -1 && mMemoryDebuggingPreload == QLatin1String("dmalloc")
            && mMemoryDebuggingBacktracesEnabled && mMemoryDebuggingSubset == AllRanks
            && !mCudaMemcheckEnabled)
            mMemoryDebuggingPreload = defaultDmallocPreload;
    }
    if (v <= 34) {
        // The old process count of a queued job counted nodes.
        if (queueUsed) {
            mNumNodes = mNumProcesses;
            mNumProcesses = qMax(mNumNodes, 1) * qMax(procsPerNode, 1);
        }
        copyFiles = false;
    }
    if (v >= 35 && v <= 46)
        copyFiles = false;
    if (v <= 47)
        migrateLegacyRemoteHosts();
    if (v <= 60 && mEditorConfig
        && mEditorConfig->getColourSchemeFile(false) != EditorConfig::DefaultColourSchemeFile)
        mEditorConfig->setAutodetectColourScheme(false);
    if (v <= 63 && wide) {
        // The threshold of old files was the one threshold there was.
        mMemoryDebuggingThreshold = level.couples.value(QStringLiteral("memory debugging"))
                                        .value(QStringLiteral("threshold"))
                                        .toLongLong();
    }
}
