#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// Names to values, such as environment variables read on a portal's host.
using StringMap = QMap<QString, QString>;
