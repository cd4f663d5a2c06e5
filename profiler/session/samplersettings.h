#pragma once

// The sampler's own settings, read from STRIX_SAMPLER_<NAME>, then
// ZORVANE_SAMPLER_<NAME>, then LUM_<NAME>: the first variable that is set
// decides, even when its value is unusable. Read afresh on every call.

// What a count whose text reads as no number gives: the default, with the
// warning about an invalid value or without it.
enum class UnreadableSampleCount { Warned, Quiet };

inline constexpr int DefaultSamplerSampleCount = 1000;

// Samples per process (NUM_SAMPLES): 1000 when none is set. The text must
// read, as a whole, as a base-10 number (leading blanks and a sign allowed).
// A count of 0 or less, or one whose double (the samples the play command
// asks for) does not fit an int, is warned about and replaced by 1000.
int samplerSampleCount(UnreadableSampleCount unreadable);

// ENABLE_HISTOGRAMS: false when none is set; otherwise false only for "no",
// "off", "disable", "disabled" and "0" in any case.
bool samplerHistogramsEnabled();
