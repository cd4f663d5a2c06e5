#pragma once

#include "common/utils/compactset.h"

#include <QString>

// The display text of a set of ranks, processes or other non-negative
// numbers: "0-3,5,7-9", cut with "..." and the total once a maximum length is
// reached, optionally wrapped, and "every 2nd from 0 to 20" for long evenly
// spaced sets. The text is for people; it is never read back (the parseable
// form is CompactSet::toPaddedString).
namespace CompactNumberList {

// maxLength 0: no limit. wrapWidth 0: one line. truncated, when given, tells
// whether the list was cut. A set that carries a recorded total is written
// in its own text form whatever the limits.
QString toString(const CompactSet<int> &set, int maxLength = 0, int wrapWidth = 0,
                 bool allowEveryNth = true, bool *truncated = nullptr, bool showTotal = true);

} // namespace CompactNumberList
