#pragma once

#include <QString>

// The sampling window of a run as one sentence: the run dialog and the live
// run panel word it alike. Each time counts only when its flag is set; the
// numbers are written as given.
namespace SamplingDurationUtil {

// "Sampling entire program", "Sampling from 5s to 10s", "Sampling from 5s",
// "Sampling first 60s"; with html each number is in bold.
QString presentTenseString(bool hasStart, int startSeconds, bool hasStop, int stopSeconds,
                           bool html);
// The same with "Sampled".
QString pastTenseString(bool hasStart, int startSeconds, bool hasStop, int stopSeconds, bool html);

} // namespace SamplingDurationUtil
