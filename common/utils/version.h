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

} // namespace Version
