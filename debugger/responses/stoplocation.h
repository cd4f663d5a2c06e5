#pragma once

#include "debugger/responses/debuggersettingtypes.h"

#include <QString>
#include <QStringView>

#include <optional>

// The text form of where a launched program first stops, as commands carry
// it: "main" or "mpi init".

// Any value but StopAtMain gives "mpi init".
QString stopLocationToString(StopLocation location);
// Exact, case-sensitive; any other text gives no value.
std::optional<StopLocation> stopLocationFromString(QStringView text);
