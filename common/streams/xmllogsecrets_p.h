#pragma once

#include <QString>

// Keeps secrets out of traffic logs: in an XML message text, the value of every
// attribute whose name mentions a password or a cookie, and the content of
// every element so named (by its element name, or by its "name" attribute as
// command parameters are; the name of a command or response itself is only the
// command's word), becomes "***".
namespace xmllogsecrets {

// A cheap first test; false means the text certainly holds no secret.
bool mayHoldSecret(const QString &text);
QString hideSecrets(const QString &text);

} // namespace xmllogsecrets
