#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A colon-separated search path of directories (such as a library search
// path) as an ordered list; entries may be empty.
class LinuxSearchPath : public QStringList
{
public:
    LinuxSearchPath() = default;
    LinuxSearchPath(const QStringList &directories);

    QString toString() const;
    // Repeated entries dropped, the first occurrence of each kept in place.
    QString toStringWithoutDuplicates() const;
    QByteArray toLocal8Bit() const;
    QByteArray toLocal8BitWithoutDuplicates() const;
    // Removes the suite's own metrics directory, unless the path belongs to
    // an ALPS spool directory.
    void removeZorvaneLibs();

    // Split at every ":", empty parts kept.
    static LinuxSearchPath fromString(const QString &text);
    static LinuxSearchPath fromLocal8Bit(const QByteArray &bytes);
    // The value of a plain environment variable; empty when it is not set.
    static LinuxSearchPath fromEnvironment(const QByteArray &variable);
};
