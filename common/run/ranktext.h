#pragma once

#include "common/widgets/compactnumberlist.h"

// The display text of a rank set with the job's word for ranks or processes
// in front: "ranks 0-3,5", "Process 12". They sit with the paradigm's words;
// the plain list text is CompactNumberList::toString.
namespace CompactNumberList {

// The plural is used for every count but 1, also for 0 ("ranks " for an
// empty set of an MPI job). The other arguments are those of toString.
QString toRankString(const CompactSet<int> &set, bool capitalised, int maxLength = 0,
                     int wrapWidth = 0, bool allowEveryNth = true, bool *truncated = nullptr,
                     bool showTotal = true);
QString toProcessString(const CompactSet<int> &set, bool capitalised, int maxLength = 0,
                        int wrapWidth = 0, bool allowEveryNth = true, bool *truncated = nullptr,
                        bool showTotal = true);

} // namespace CompactNumberList
