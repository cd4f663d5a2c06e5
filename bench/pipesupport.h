#pragma once

// Shared by the benchmarks that join two message streams by pipes.

#include "common/streams/qiodevicexmlstream.h"
#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

// Reads the stream from descriptor `in` and writes it to `out`; ends the
// benchmark when either cannot be opened.
inline void attach(QIODeviceXmlStream *stream, int in, int out)
{
    auto *reader = new QPipeReader(stream);
    auto *writer = new QPipeWriter(stream);
    if (!reader->open(in, QIODevice::ReadOnly) || !writer->open(out, QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot open pipes\n");
        std::exit(1);
    }
    stream->setDevices(reader, writer);
}

// Two pipes between this benchmark and its peer thread, closed on exec;
// false (with the reason printed) when the system has none to give.
inline bool openPipePair(int toPeer[2], int fromPeer[2])
{
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return false;
    }
    return true;
}
