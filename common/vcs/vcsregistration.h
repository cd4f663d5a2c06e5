#pragma once

namespace version_control {

// Makes the version-control back ends (GitImpl, MercurialImpl,
// SubversionImpl) creatable by name in every in-process portal, so that the
// proxies of common/launch find them there. The code that builds the
// in-process portal of a program calls it; once is enough, again is harmless.
void registerImplClasses();

} // namespace version_control
