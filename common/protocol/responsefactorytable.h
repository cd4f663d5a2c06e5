#pragma once

#include <QString>

class Response;

// The response factory's built-in table of debugger answers: a new, empty
// answer for the name, or null when the name is not in the table.
Response *createBuiltinResponse(const QString &responseName);
