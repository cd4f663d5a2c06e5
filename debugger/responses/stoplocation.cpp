/*
 * Maps the two stop locations to their texts and back through one pair of constants, so both
 * directions agree on the spelling.
 */
#include "stoplocation.h"

namespace {
const QString mainText = QStringLiteral("main");
const QString mpiInitText = QStringLiteral("mpi init");
} // namespace

QString stopLocationToString(StopLocation location)
{
    return location == StopAtMain ? mainText : mpiInitText;
}

std::optional<StopLocation> stopLocationFromString(QStringView text)
{
    if (text == mainText)
        return StopAtMain;
    if (text == mpiInitText)
        return StopAtMpiInit;
    return std::nullopt;
}
