/*
 * Puts the word for ranks or processes in front of a set's compact number text; the two functions
 * differ only in the word they ask Nomenclature for.
 */
#include "common/run/ranktext.h"

#include "common/config/nomenclature.h"

namespace CompactNumberList {

QString toRankString(const CompactSet<int> &set, bool capitalised, int maxLength, int wrapWidth,
                     bool allowEveryNth, bool *truncated, bool showTotal)
{
    const bool plural = set.totalSize() != 1;
    // Both texts go into one arg() call, so a "%2" inside the first could not be taken for the
    // place of the second.
    return QStringLiteral("%1 %2").arg(
        Nomenclature::rank(capitalised, plural, false, true),
        toString(set, maxLength, wrapWidth, allowEveryNth, truncated, showTotal));
}

QString toProcessString(const CompactSet<int> &set, bool capitalised, int maxLength, int wrapWidth,
                        bool allowEveryNth, bool *truncated, bool showTotal)
{
    const bool plural = set.totalSize() != 1;
    return QStringLiteral("%1 %2").arg(
        Nomenclature::process(capitalised, plural, false, true),
        toString(set, maxLength, wrapWidth, allowEveryNth, truncated, showTotal));
}

} // namespace CompactNumberList
