/*
 * Reads the sampler's sample count and histogram switch from the environment. Both functions let
 * firstSetVariable() choose one variable of a three-name chain, then interpret its text alone; a
 * bad value does not fall through to the next name.
 */
#include "profiler/session/samplersettings.h"

#include "common/utils/suiteenv.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The first variable of the sampler's chain that is set, with its value.
const char *firstSetVariable(const char *strix, const char *zorvane, const char *lum,
                             QByteArray *value)
{
    // A variable set to an empty text still counts as set and ends the search.
    for (const char *name : {strix, zorvane, lum}) {
        if (qEnvironmentVariableIsSet(name)) {
            *value = qgetenv(name);
            return name;
        }
    }
    return nullptr;
}

} // namespace

int samplerSampleCount(UnreadableSampleCount unreadable)
{
    QByteArray text;
    const char *name = firstSetVariable("STRIX_SAMPLER_NUM_SAMPLES", "ZORVANE_SAMPLER_NUM_SAMPLES",
                                        "LUM_NUM_SAMPLES", &text);
    if (!name)
        return DefaultSamplerSampleCount;
    const char *begin = text.constData();
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good count.
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    const bool readable = end != begin && *end == '\0';
    // Quiet covers only text such as "12x" or an empty value; "0" still warns.
    if (!readable && unreadable == UnreadableSampleCount::Quiet)
        return DefaultSamplerSampleCount;
    // Twice the count is sent: a count whose double overflows is as
    // unusable as one below 1.
    if (!readable || errno == ERANGE || number <= 0 || number > INT_MAX / 2) {
        qWarning("The value of \"%s\" for %s is invalid. It should be a positive integer "
                 "greater than 0. Using the default setting of %d instead.",
                 text.constData(), name, DefaultSamplerSampleCount);
        return DefaultSamplerSampleCount;
    }
    // The bound above, 1073741823 for a 32-bit int, makes this cast lossless.
    return int(number);
}

bool samplerHistogramsEnabled()
{
    QByteArray text;
    if (!firstSetVariable("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "ZORVANE_SAMPLER_ENABLE_HISTOGRAMS",
                          "LUM_ENABLE_HISTOGRAMS", &text))
        return false;
    return suiteenv::convertFlag(text);
}
