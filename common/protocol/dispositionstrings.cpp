/*
 * Defines the shared disposition words during static initialisation, so static initialisers
 * elsewhere must not rely on them.
 */
#include "dispositionstrings.h"

const QString DispositionStrings::StopDisposition = QStringLiteral("stop");
const QString DispositionStrings::IgnoreDisposition = QStringLiteral("ignore");
const QString DispositionStrings::DefaultDisposition = QStringLiteral("default");
