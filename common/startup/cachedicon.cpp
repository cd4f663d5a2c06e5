/*
 * Finds the files of a named icon on disk and wraps them in an icon engine that decodes a file
 * only when a pixmap is drawn from it. CachedIcon tests which sizes exist and keeps the resulting
 * icon; the engine takes each size from the directory name and picks the best file per request. A
 * file that turns out not to decode is remembered as broken and left out from then on.
 */
#include "common/startup/cachedicon.h"

#include "common/startup/pngpixmap.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"

#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QPainter>
#include <QVector>

#include <algorithm>

namespace {

// The icon's files, each decoded when a size first needs it: start-up sets
// the program's icon of nine sizes, and most platforms never ask for one.
class IconFilesEngine : public QIconEngine
{
public:
    // Until read is set the file counts as usable; read with a null pixmap marks it broken.
    struct File
    {
        QString path;
        QSize size;
        QPixmap pixmap;
        bool read = false;
    };

    explicit IconFilesEngine(QVector<File> files)
        : m_files(std::move(files))
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Answers from the directory sizes without decoding. With files of 48 and 32, asking for
        // 40x40 picks 48 and shrinks it to 40x40, while asking for 64x64 gives 48x48, never
        // enlarged.
        const File *file = bestFile(size);
        if (!file)
            return QSize();
        QSize actual = file->size;
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A file that does not decode is passed over for the next best.
        File *file = nullptr;
        while ((file = bestFile(size)) && !file->read) {
            // Set before decoding, so that a failed file is broken for the next bestFile() call.
            // Each pass uses up one unread file, which is why the loop ends.
            file->read = true;
            file->pixmap = pngPixmap(file->path);
        }
        if (!file)
            return QPixmap();
        // The same pixmap, scaled and styled for the mode, as an icon of
        // the one file would give.
        return QIcon(file->pixmap).pixmap(size, mode, state);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        if (drawn.isNull())
            return;
        // Back to logical units: a 16x16 rectangle at ratio 2 asks for 32x32 pixels and is still
        // drawn 16 wide.
        QSize shown = drawn.size() / ratio;
        QRect target(QPoint(), shown);
        target.moveCenter(rect.center());
        painter->drawPixmap(target, drawn);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        QList<QSize> sizes;
        if (mode != QIcon::Normal || state != QIcon::Off)
            return sizes;
        for (const File &file : m_files) {
            if (!isBroken(file))
                sizes.append(file.size);
        }
        return sizes;
    }

    QString key() const override { return QStringLiteral("IconFilesEngine"); }

    // The copy takes over what is decoded so far; later decoding in one engine is not seen by the
    // other.
    QIconEngine *clone() const override { return new IconFilesEngine(m_files); }

    void virtual_hook(int id, void *data) override
    {
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool *>(data)
                = std::all_of(m_files.cbegin(), m_files.cend(), &IconFilesEngine::isBroken);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    static bool isBroken(const File &file) { return file.read && file.pixmap.isNull(); }

    // Of the files that may decode, the smallest at least as big as asked,
    // else the biggest.
    File *bestFile(const QSize &size)
    {
        File *best = nullptr;
        // Non-const iteration detaches a shared vector, so the returned pointer refers to this
        // engine's own files.
        for (File &file : m_files) {
            if (isBroken(file))
                continue;
            const bool covers
                = file.size.width() >= size.width() && file.size.height() >= size.height();
            if (!best) {
                best = &file;
                continue;
            }
            const bool bestCovers
                = best->size.width() >= size.width() && best->size.height() >= size.height();
            const int area = file.size.width() * file.size.height();
            const int bestArea = best->size.width() * best->size.height();
            // Asked for 40x40 with 256, 48 and 32: 48 replaces 256 as the smaller cover, and 32
            // cannot replace it. Asked for 300x300, 256 stays as the biggest.
            if (covers ? (!bestCovers || area < bestArea) : (!bestCovers && area > bestArea))
                best = &file;
        }
        return best;
    }

    QVector<File> m_files;
};

} // namespace

CachedIcon::CachedIcon(const QString &name)
    : m_name(name)
{
}

QIcon CachedIcon::icon() const
{
    // A null name gives a null icon without touching the disk.
    if (m_icon.isNull() && !m_name.isNull()) {
        const QDir icons(Singleton<ZorvaneGlobals>::instance()->iconsPath());
        static const int sizes[] = {256, 192, 128, 64, 48, 32, 24, 22, 16};
        QVector<IconFilesEngine::File> files;
        for (const int size : sizes) {
            const QString file
                = icons.filePath(QStringLiteral("%1x%1/%2.png").arg(size).arg(m_name));
            if (QFileInfo::exists(file))
                files.append({file, QSize(size, size), QPixmap(), false});
        }
        if (!files.isEmpty())
            m_icon = QIcon(new IconFilesEngine(std::move(files)));
    }
    return m_icon;
}
