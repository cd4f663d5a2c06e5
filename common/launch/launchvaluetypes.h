#pragma once

#include <QSet>

namespace launch {

// Registers the launch value types that cross a portal (launch
// configurations and parameters, system information, reverse-connect
// requests, version-control records...) and gives their ids; the portal
// takes them with its own (ClientMessage::addValueTypes).
QSet<int> registerValueTypes();

} // namespace launch
