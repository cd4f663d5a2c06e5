#pragma once

#include <QMetaType>

namespace LUM {

// Why a source position was announced to the profiler's views. Each view
// ignores the reason it sends itself, so that its own selection does not
// come back to move it; the value travels as an integer.
enum PositionChangeReason : int {
    // A row selected in a call-tree view.
    CallTreeSelection = 0,
    // A position chosen by a scripted scene.
    ScriptedSelection = 1,
    // A jump to an OpenMP region from its stacks.
    OmpRegionJump = 2,
    // A row selected in an SPE table.
    SpeTableSelection = 4,
};

} // namespace LUM

Q_DECLARE_METATYPE(LUM::PositionChangeReason)
