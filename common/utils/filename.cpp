#include "filename.h"

namespace FileName {

const char *const strixBackend = "strix-backend";
const char *const treeserver = "strix-treeserver";
const char *const strixMpirun = "strix-mpirun";
const char *const strixClient = "strix-client";
const char *const strixCti = "strix-cti";
const char *const pindirect = "pindirect";
const char *const strixUntar = "strix-untar";
const char *const kivUtil = "kiv-util";
const char *const kivUtilGui = "kiv-util-gui";
const char *const remoteDaemon = "kiv-remoted";
const char *const remoteDaemonBin = "strix-remoted.bin";
const char *const genericDotToolDir = ".zorvane";
const char *const genericToolDir = "tavrel-strix";
const char *const genericToolStub = "zorvane";
const char *const systemConfigFile = "system.config";
const char *const userConfigFile = "user.config";
const char *const configFileHeader = "Config File";
const char *const suiteOldDotConfigDir = ".kiv";
const char *const strixBackendVersionKey = "kiv debugger version";
const char *const outOfMemory = "out_of_memory";
const char *const suiteEnvVarPrefix = "STRIX_";
const char *const suitePathEnvVar = "STRIX_TOOLS_PATH";
const char *const suitePathDollarEnvVar = "$STRIX_TOOLS_PATH";
const char *const suiteExecutable = "strix.bin";

} // namespace FileName

const char *const FileNameStrixBackend = "strix-backend";
const char *const FileNameStrixClient = "strix-client";
const char *const FileNameStrixMpirun = "strix-mpirun";
const char *const FileNameSuitePathEnvVar = "STRIX_TOOLS_PATH";
const char *const FileNameSuiteInstallationDirectorySystem = "/opt/tavrel-strix";
