#pragma once

#include <QMap>
#include <QString>

// Every configuration text is held as an ordered dictionary from block name
// to key to value. QMap orders QString keys by plain code-unit comparison,
// which is also the order in which a file is written. A null value stands
// for an absent one (an empty value in a file).
using ConfigCouples = QMap<QString, QString>;
using ConfigMap = QMap<QString, ConfigCouples>;
