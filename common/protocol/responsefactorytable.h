#pragma once

#include <QString>
#include <QStringList>

class Response;

// The response factory's table of debugger answers read with
// Response::fromString: the protocol's own from the start, the answer
// libraries' once they register.
void insertBuiltinResponse(const QString &responseName, Response *(*constructor)());
// A new, empty answer for the name, or null when the name is not in the
// table.
Response *createBuiltinResponse(const QString &responseName);
// Every name of the table, in no order.
QStringList builtinResponseNames();
