#pragma once

#include <QString>

// What the build recorded about itself (the values come from the generated
// strix_buildinfo.h).
namespace Version {

extern const char *const VCS_COMMIT_ID;
extern const char *const VCS_BRANCH;
extern const char *const VCS_REVIEW_ID;
extern const char *const VCS_PATCHSET_ID;
extern const char *const STRIX_VERSION;
extern const char *const PRODUCT_TITLE;
extern const char *const BUILDHOST_HOSTNAME;
extern const char *const BUILDHOST_ARCH;
extern const char *const BUILDHOST_OS;
extern const char *const BUILDHOST_OS_DISTRIBUTION_NAME;
extern const char *const BUILDHOST_OS_DISTRIBUTION_VERSION;
extern const char *const PRODUCT_SOURCE_DIR;
extern const char *const PRODUCT_BINARY_DIR;
// "Mmm dd yyyy", and the same followed by " hh:mm:ss".
extern const char *const COMPILATION_DATE;
extern const char *const COMPILATION_DATETIME;

// "<arch>/<distribution>/<distribution version>" of the build host.
QString buildhostArchOsVersion();

// A platform as the program names it to users: "Debian 12 x86_64", the
// operating system left out for a named Linux distribution; "<unknown>"
// without an operating system.
QString platformText(const QString &os, const QString &distribution,
                     const QString &distributionVersion, const QString &arch);
// The build host's platform in that form.
QString buildhostPlatform();

} // namespace Version
