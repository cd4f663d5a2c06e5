#pragma once

#include <QMap>
#include <QString>

// The hosts of a node list, each with its one-byte value (whether the host is
// enabled). Crosses the portal under the registered name "HostInfoMap" with
// the map's own stream form.
using HostInfoMap = QMap<QString, bool>;
