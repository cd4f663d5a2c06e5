#pragma once

#include <QDataStream>
#include <QMetaType>
#include <QString>

// A success flag and a text: the result of an operation on the remote side
// (version-control commits and updates, some launch calls), carried across
// the portal.
class BoolQStringQPair
{
public:
    BoolQStringQPair() = default;
    BoolQStringQPair(bool flag, const QString &text)
        : first(flag)
        , second(text)
    {
    }

    bool first = false;
    QString second;
};

QDataStream &operator<<(QDataStream &stream, const BoolQStringQPair &pair);
QDataStream &operator>>(QDataStream &stream, BoolQStringQPair &pair);

Q_DECLARE_METATYPE(BoolQStringQPair)
