#include "common/startup/pngpixmap.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmapCache>

QPixmap pngPixmap(const QString &path)
{
    // Kept like QPixmap's own loads: a picture shown twice is read once. A
    // file on disk is read again once it changed.
    QString key = QStringLiteral("pngPixmap:") + path;
    if (!path.startsWith(QLatin1Char(':'))) {
        const QFileInfo info(path);
        if (!info.isFile())
            return QPixmap();
        key += QLatin1Char(':') + QString::number(info.lastModified().toMSecsSinceEpoch())
            + QLatin1Char(':') + QString::number(info.size());
    }
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // Handed over, the picture is converted where it lies, not copied first.
    pixmap = image.isNull() ? QPixmap(path) : QPixmap::fromImage(std::move(image));
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
