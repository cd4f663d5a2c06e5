#pragma once

// The runs of the small example programs: wave.c, mmult.c, io.c,
// interrupts.c and the Python example.

#include "testing/exampletimeline.h"

#include <QString>

#include <memory>

namespace ExamplePrograms {

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExamplePrograms
