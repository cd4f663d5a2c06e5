#pragma once

// The recordings of the example programs' runs for tests that build a
// model of a run: a recording that cannot be read ends the test program,
// as a missing fixture does.

#include "exampleprofiles/recording.h"

#include <QtGlobal>

namespace ExampleRecordings {

inline ExampleRecording::Recording of(const QString &name)
{
    QString error;
    const std::optional<ExampleRecording::Recording> recording = ExampleRecording::read(name, &error);
    if (!recording)
        qFatal("%s", qPrintable(error));
    return *recording;
}

} // namespace ExampleRecordings
