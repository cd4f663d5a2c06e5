#pragma once

#include <QString>

// The name and namespace ("rns") an answer is routed by, read from the raw
// text of the first "response" start tag exactly as SimpleResponse reads
// them (nothing unescaped; null when absent), without copying the tag.
struct RoutingNames
{
    QString name;
    QString ns;
};
RoutingNames routingNames(const QString &message);
