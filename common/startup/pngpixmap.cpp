/*
 * Loads PNG pictures as pixmaps through Qt's pixmap cache, decoding plain ones from resources
 * itself. pngPixmap tries plainPngImage first for a resource path; a null image from it means "not
 * handled" and sends the picture on to Qt's own reader. The decoder may therefore refuse anything
 * unusual, but must not return a partly decoded picture.
 */
#include "common/startup/pngpixmap.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>
#include <QResource>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// 16,777,216 pixels, for example 4096 by 4096. Larger pictures are left to Qt's reader.
constexpr qint64 kMaxPixels = qint64(1) << 24;

quint32 bigEndian32(const uchar *bytes)
{
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8
        | quint32(bytes[3]);
}

// Picks the neighbour closest to left + up - upLeft, with ties going to left, then up. For left
// 10, up 20, upLeft 15 the estimate is 15, the distances are 5, 5 and 0, and the result is 15. The
// tie order is part of the PNG format.
uchar paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return uchar(toUp <= toUpLeft ? up : upLeft);
}

// Undoes the row's filter where it lies, the row above already undone
// (zeros above the first); false for a filter PNG has not.
bool unfilter(int filter, uchar *row, const uchar *above, qsizetype length, int pixelBytes)
{
    switch (filter) {
    case 0:
        return true;
    // The first pixel has no left neighbour, which counts as zero, so its bytes stay as they are.
    // Running left to right matters: each step reads a byte already undone.
    case 1:
        for (qsizetype i = pixelBytes; i < length; ++i)
            row[i] = uchar(row[i] + row[i - pixelBytes]);
        return true;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + above[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < length; ++i) {
            // The sum is taken as int, up to 510, so it does not wrap before it is halved.
            const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
            row[i] = uchar(row[i] + ((left + above[i]) >> 1));
        }
        return true;
    case 4:
        for (qsizetype i = 0; i < length; ++i) {
            const bool inside = i >= pixelBytes;
            row[i] = uchar(row[i]
                           + paeth(inside ? row[i - pixelBytes] : 0, above[i],
                                   inside ? above[i - pixelBytes] : 0));
        }
        return true;
    default:
        return false;
    }
}

} // namespace

QImage plainPngImage(const QByteArray &png)
{
    const auto *bytes = reinterpret_cast<const uchar *>(png.constData());
    const qsizetype size = png.size();
    if (size < 8 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0)
        return QImage();
    quint32 width = 0;
    quint32 height = 0;
    int pixelBytes = 0;
    QByteArray compressed;
    for (qsizetype at = 8;;) {
        // A chunk takes at least 12 bytes: length, type and CRC, 4 each. Data that stops before
        // IEND also ends here.
        if (size - at < 12)
            return QImage();
        const quint32 length = bigEndian32(bytes + at);
        // Comparing with what remains, rather than adding to the length, cannot overflow. Past
        // this test the chunk's data and CRC lie inside the array.
        if (length > quint64(size - at - 12))
            return QImage();
        const uchar *type = bytes + at + 4;
        const uchar *data = type + 4;
        // The CRC covers the type and the data but not the length field, hence length + 4.
        if (crc32(crc32(0, nullptr, 0), type, length + 4) != bigEndian32(data + length))
            return QImage();
        at += 12 + qsizetype(length);
        // pixelBytes doubles as the mark that the header was seen: while it is 0 no other chunk is
        // accepted, and once it is set a second header is refused.
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // 8 bits a sample, RGB (2) or RGBA (6), deflated, filtered by
            // rows, not interlaced.
            if (pixelBytes || length != 13 || data[8] != 8 || (data[9] != 2 && data[9] != 6)
                || data[10] || data[11] || data[12])
                return QImage();
            width = bigEndian32(data);
            height = bigEndian32(data + 4);
            pixelBytes = data[9] == 6 ? 4 : 3;
        } else if (!pixelBytes) {
            return QImage();
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.append(reinterpret_cast<const char *>(data), int(length));
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        } else {
            // Gamma, colour space, text, resolution: what Qt's reader reads.
            return QImage();
        }
    }
    // The product is formed in 64 bits, so it cannot wrap. Afterwards both sides are at most
    // kMaxPixels and fit an int.
    if (width == 0 || height == 0 || quint64(width) * height > quint64(kMaxPixels))
        return QImage();

    QImage image(int(width), int(height),
                 pixelBytes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return QImage();
    // Turns off zlib's own checksum of the inflated data; the chunk CRCs have already been
    // compared.
    inflateValidate(&stream, 0);
    stream.next_in = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    // A row is inflated and its filter undone beside the row above (zeros
    // above the first): two rows of room, whatever the picture's size.
    const qsizetype stride = qsizetype(width) * pixelBytes;
    // Each row has one filter byte in front of its samples. A row of 100 RGBA pixels has a stride
    // of 400, so the buffer holds 802 bytes.
    std::vector<uchar> rows(size_t(2 * (stride + 1)), 0);
    uchar *row = rows.data();
    uchar *above = row + stride + 1;
    bool whole = true;
    for (quint32 y = 0; y < height; ++y) {
        stream.next_out = row;
        stream.avail_out = uInt(stride + 1);
        // inflate stops when the output is full, so each call yields one row. Room left over means
        // the data ended early, and the row is then not unfiltered.
        const int status = inflate(&stream, Z_NO_FLUSH);
        whole = (status == Z_OK || status == Z_STREAM_END) && stream.avail_out == 0
            && unfilter(row[0], row + 1, above + 1, stride, pixelBytes);
        if (!whole)
            break;
        const uchar *sample = row + 1;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        if (pixelBytes == 4) {
            for (quint32 x = 0; x < width; ++x, sample += 4)
                line[x] = qRgba(sample[0], sample[1], sample[2], sample[3]);
        } else {
            for (quint32 x = 0; x < width; ++x, sample += 3)
                line[x] = qRgb(sample[0], sample[1], sample[2]);
        }
        // The finished row becomes the row above, and the next inflate overwrites the older one.
        std::swap(row, above);
    }
    // The data ends with the last row.
    uchar after = 0;
    // One spare byte is offered: the stream must end without filling it, so surplus data makes the
    // picture fail.
    stream.next_out = &after;
    stream.avail_out = 1;
    whole = whole && inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 1;
    // A failed row breaks out of the loop instead of returning, so that zlib's state is freed here
    // in every case.
    inflateEnd(&stream);
    if (!whole)
        return QImage();
    return image;
}

QPixmap pngPixmap(const QString &path)
{
    // Kept like QPixmap's own loads: a picture shown twice is read once. A
    // file on disk is read again once it changed.
    QString key = QStringLiteral("pngPixmap:") + path;
    const bool resource = path.startsWith(QLatin1Char(':'));
    if (!resource) {
        const QFileInfo info(path);
        if (!info.isFile())
            return QPixmap();
        // Time and size are part of the key, so a changed file misses the old entry. Resources are
        // keyed by path alone.
        key += QLatin1Char(':') + QString::number(info.lastModified().toMSecsSinceEpoch())
            + QLatin1Char(':') + QString::number(info.size());
    }
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image;
    if (resource) {
        const QResource bytes(path);
        if (bytes.isValid())
            image = plainPngImage(bytes.uncompressedData());
    }
    if (image.isNull()) {
        QImageReader reader(path, QByteArrayLiteral("png"));
        // Without this the reader could settle on another format from the content.
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    }
    // Handed over, the picture is converted where it lies, not copied first.
    pixmap = image.isNull() ? QPixmap(path) : QPixmap::fromImage(std::move(image));
    // A failed load is not cached, so the next call tries again.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}
