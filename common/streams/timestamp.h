#pragma once

#include <QByteArray>
#include <QString>

// Short high-resolution time stamps for the traffic log: seconds since an
// origin (rounded down to a multiple of 1000 s, so stamps stay short but keep
// the origin's last three digits of seconds) and nine digits of nanoseconds.
// The origin is set by the first use and again by every reset(); the start of
// a debugging session resets it. Safe to use from any thread.
class Timestamp
{
public:
    static void reset();
    // The origin as UTC ISO 8601 with milliseconds.
    static QString startUtc();
    // "%ld.%09ld": seconds since the rounded origin, then nanoseconds.
    static QByteArray timestamp();

    Timestamp() = delete;
};
