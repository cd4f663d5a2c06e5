#pragma once

#include <QMetaType>

// Registers a value type that crosses a portal, with its stream operators,
// under the name a peer finds it by; gives its id. A record's stream
// operators must be bounded themselves (counts checked, nested variants read
// with the bounded readers): a peer chooses which of these types it sends, by
// name.
template<typename T> int registerValueType(const char *name)
{
    const int type = qRegisterMetaType<T>(name);
    qRegisterMetaTypeStreamOperators<T>(name);
    return type;
}
