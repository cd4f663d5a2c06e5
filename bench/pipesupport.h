#pragma once

// Shared by the benchmarks that join two message streams by pipes.

#include "common/streams/qiodevicexmlstream.h"
#include "platform/kiv-util/qpipereader.h"
#include "platform/kiv-util/qpipewriter.h"

#include <cstdio>
#include <cstdlib>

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
