#pragma once

// Shared by the benchmarks that time synchronous "echo" calls through a
// remote portal.

#include "bench/roundtrips.h"
#include "common/remote/remoteportal.h"

#include <cstdio>

// Connects the portal and times `calls` echoes; the benchmark's exit code.
inline int timeEchoes(RemotePortal &portal, int calls, const char *what, int goalUs)
{
    if (portal.startSync().first != RemotePortal::StartOk) {
        std::fprintf(stderr, "the portal did not connect\n");
        return 1;
    }
    const QString text = QStringLiteral("Keep me alive.");
    return timeRoundTrips(calls, [&] { return portal.echo(text) == text; }, what, goalUs);
}
