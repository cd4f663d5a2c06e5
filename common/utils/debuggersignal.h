#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

// One signal of a host as the debugger shows it: short name ("SIGSEGV"),
// description and the back end's default disposition.
class Signal
{
public:
    Signal() = default;
    Signal(const QString &shortName, const QString &description,
           const QString &defaultDisposition)
        : shortName(shortName)
        , description(description)
        , defaultDisposition(defaultDisposition)
    {
    }

    bool operator==(const Signal &other) const
    {
        return shortName == other.shortName && description == other.description
            && defaultDisposition == other.defaultDisposition;
    }
    bool operator!=(const Signal &other) const { return !(*this == other); }

    QString shortName;
    QString description;
    QString defaultDisposition;
};

// shortName, description, defaultDisposition.
QDataStream &operator<<(QDataStream &stream, const Signal &signal);
QDataStream &operator>>(QDataStream &stream, Signal &signal);

Q_DECLARE_METATYPE(Signal)
