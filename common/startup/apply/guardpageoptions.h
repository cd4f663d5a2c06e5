#pragma once

#include <QString>

// The memory-debugging guard-page settings stored as one text of
// comma-separated parts: "check-guard-top" (a guard after each allocation),
// "check-guard-bottom" (before it), "guard-pages=N" and "off".
struct GuardPageOptions
{
    bool enabled = false;
    bool after = true; // the guard follows the allocation
    int pages = 1;
};

// Reads the text over the defaults (off, after, one page); unknown parts
// are logged at debug level and skipped.
GuardPageOptions parseGuardPageOptions(const QString &text);
