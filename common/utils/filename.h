#pragma once

// The fixed names of the suite's programs, libraries, directories and
// configuration files.
namespace FileName {

extern const char *const strixBackend;
extern const char *const treeserver;
extern const char *const strixMpirun;
extern const char *const strixClient;
extern const char *const strixCti;
extern const char *const pindirect;
extern const char *const strixUntar;
extern const char *const kivUtil;
extern const char *const kivUtilGui;
extern const char *const remoteDaemon;
extern const char *const remoteDaemonBin;
extern const char *const genericDotToolDir;
extern const char *const genericToolDir;
extern const char *const genericToolStub;
extern const char *const systemConfigFile;
extern const char *const userConfigFile;
extern const char *const configFileHeader;
extern const char *const suiteOldDotConfigDir;
extern const char *const strixBackendVersionKey;
extern const char *const outOfMemory;
// "STRIX_": the prefix that error texts give the suite's settings, and the
// setting that names the suite's installation.
extern const char *const suiteEnvVarPrefix;
extern const char *const suitePathEnvVar;
// "$STRIX_TOOLS_PATH": a reference to that setting, written in place of the
// install path in stored paths and expanded on the portal's host.
extern const char *const suitePathDollarEnvVar;
// The file name of the program's own executable in the libexec directory.
extern const char *const suiteExecutable;

} // namespace FileName

// Fixed at build time: the programs' names as messages give them, the
// setting that names the installation, and where the suite is installed
// system-wide unless the user says otherwise.
extern const char *const FileNameStrixBackend;
extern const char *const FileNameStrixClient;
extern const char *const FileNameStrixMpirun;
extern const char *const FileNameSuitePathEnvVar;
extern const char *const FileNameSuiteInstallationDirectorySystem;
