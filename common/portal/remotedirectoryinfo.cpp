#include "remotedirectoryinfo.h"

#include "clientmessage.h"

#include "common/utils/boundedstreamreader.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace {

const QString contentsKey = QStringLiteral("contents");

} // namespace

RemoteDirectoryInfo::RemoteDirectoryInfo(const QFileInfo &directory)
    : RemoteFileInfo(directory)
{
    QDir dir(directory.filePath());
    dir.setNameFilters(QStringList());
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    dir.setFilter(QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden);
    const QFileInfoList entries = dir.entryInfoList();
    Listing listing;
    listing.canonicalDirectory = dir.canonicalPath();
    contents.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        contents.append(RemoteFileInfo(entry, listing));
}

RemoteDirectoryInfo::RemoteDirectoryInfo(const ClientMessage &message)
    : RemoteFileInfo(message)
{
    const QVariantMap entries = message.value(contentsKey).toMap();
    // The keys sort as text ("10" before "2"); the listing order is numeric.
    const int count = entries.size();
    contents.reserve(count);
    for (int i = 0; i < count; ++i)
        contents.append(RemoteFileInfo(ClientMessage(entries.value(QString::number(i)).toMap())));
}

ClientMessage RemoteDirectoryInfo::toMessage() const
{
    ClientMessage message = RemoteFileInfo::toMessage();
    QVariantMap entries;
    for (int i = 0; i < contents.size(); ++i)
        entries.insert(QString::number(i), QVariantMap(contents.at(i).toMessage()));
    message.insert(contentsKey, entries);
    return message;
}

RemoteFileInfo RemoteDirectoryInfo::find(const QString &name) const
{
    for (const RemoteFileInfo &entry : contents) {
        if (entry.fileName == name)
            return entry;
    }
    return RemoteFileInfo();
}

QList<RemoteFileInfo> RemoteDirectoryInfo::filterByExt(const QString &ext) const
{
    const QString ending = QLatin1Char('.') + ext;
    QList<RemoteFileInfo> result;
    for (const RemoteFileInfo &entry : contents) {
        if (entry.fileName.endsWith(ending))
            result.append(entry);
    }
    return result;
}

bool RemoteDirectoryInfo::operator==(const RemoteDirectoryInfo &other) const
{
    return RemoteFileInfo::operator==(other) && contents == other.contents;
}

QDataStream &operator<<(QDataStream &stream, const RemoteDirectoryInfo &info)
{
    return stream << QVariantMap(info.toMessage());
}

QDataStream &operator>>(QDataStream &stream, RemoteDirectoryInfo &info)
{
    // Bounded in its nesting: the record arrives from a peer.
    QVariantMap map;
    bounded::readVariantMap(stream, map);
    info = RemoteDirectoryInfo(ClientMessage(map));
    return stream;
}
