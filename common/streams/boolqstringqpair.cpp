/*
 * Streams the flag, then the text; reading must keep that order.
 */
#include "boolqstringqpair.h"

QDataStream &operator<<(QDataStream &stream, const BoolQStringQPair &pair)
{
    return stream << pair.first << pair.second;
}

QDataStream &operator>>(QDataStream &stream, BoolQStringQPair &pair)
{
    return stream >> pair.first >> pair.second;
}
