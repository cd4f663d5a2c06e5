#pragma once

#include "remotefileinfo.h"

#include <QList>
#include <QMetaType>

class QDataStream;

// A directory of a portal's host with its entries in listing order.
//
// Message form: the keys of the directory's own RemoteFileInfo, plus
// "contents", a map from the entry's index in decimal ("0", "1", ...) to
// the entry's message. Stream form: that message as a QVariantMap.
class RemoteDirectoryInfo : public RemoteFileInfo
{
public:
    RemoteDirectoryInfo() = default;
    // Lists the directory: "." and "..", hidden entries, directories and
    // files, by name ignoring case; no broken links, sockets or devices.
    explicit RemoteDirectoryInfo(const QFileInfo &directory);
    explicit RemoteDirectoryInfo(const ClientMessage &message);

    ClientMessage toMessage() const;

    // The first entry of that name (case-sensitive), or a null record.
    RemoteFileInfo find(const QString &name) const;
    // The entries whose names end with "." and the extension (case-sensitive).
    QList<RemoteFileInfo> filterByExt(const QString &ext) const;

    bool operator==(const RemoteDirectoryInfo &other) const;

    QList<RemoteFileInfo> contents;
};

QDataStream &operator<<(QDataStream &stream, const RemoteDirectoryInfo &info);
QDataStream &operator>>(QDataStream &stream, RemoteDirectoryInfo &info);

Q_DECLARE_METATYPE(RemoteDirectoryInfo)
