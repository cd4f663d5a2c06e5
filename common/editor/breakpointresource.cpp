/*
 * Scales built-in XPM pictures to a requested pixel size and keeps the results for reuse.
 * instance() looks the size up in a shared table and runs the constructor only for a new size; the
 * constructor fills the pixmaps, using create_pixmaps() where a grey twin is needed. Menu and
 * dialog icons take a separate path: each static getter hands its own slot to icon(), which loads
 * the picture from the Qt resources on first use. The table and the slots are plain static
 * pointers without a lock.
 */
#include "breakpointresource.h"

#include "breakpointimages_p.h"
#include "editorresources_p.h"

#include <QImage>

namespace {

// Ignoring the aspect ratio gives exactly size by size pixels, so every picture of one instance
// covers the same square.
QImage scaledImage(const char *const *xpm, int size)
{
    return QImage(xpm).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QHash<int, BreakpointResource *> *BreakpointResource::mInstance = nullptr;
QIcon *BreakpointResource::m_breakpoint_icon = nullptr;
QIcon *BreakpointResource::m_breakpoint_conditional_icon = nullptr;
QIcon *BreakpointResource::m_tracepoint_icon = nullptr;
QIcon *BreakpointResource::m_tracepoint_conditional_icon = nullptr;
QIcon *BreakpointResource::m_add_breakpoint_icon = nullptr;
QIcon *BreakpointResource::m_add_tracepoint_icon = nullptr;

BreakpointResource *BreakpointResource::instance(int size)
{
    if (!mInstance)
        mInstance = new QHash<int, BreakpointResource *>;
    // operator[] inserts a null pointer for a new size, and the reference lets the lines below
    // fill that entry in place. The reference holds only until the next insertion, so the
    // constructor must not ask for another instance.
    BreakpointResource *&slot = (*mInstance)[size];
    if (!slot)
        slot = new BreakpointResource(size);
    return slot;
}

BreakpointResource::BreakpointResource(int size)
{
    using namespace BreakpointImages;
    m_noncurrent_pixmap = QPixmap::fromImage(scaledImage(noncurrentXpm, size));
    m_preview_pixmap = QPixmap::fromImage(scaledImage(previewXpm, size));
    m_warning_pixmap = QPixmap::fromImage(scaledImage(warningXpm, size));
    m_small_warning_pixmap = QPixmap::fromImage(scaledImage(smallWarningXpm, size));
    create_pixmaps(breakpointXpm, size, &m_breakpoint_pixmap, &m_breakpoint_disabled_pixmap);
    create_pixmaps(tracepointXpm, size, &m_tracepoint_pixmap, &m_tracepoint_disabled_pixmap);
    create_pixmaps(conditionalXpm, size, &m_conditional_pixmap, &m_conditional_disabled_pixmap);
    create_pixmaps(smallTracepointXpm, size, &m_small_tracepoint_pixmap,
                   &m_small_tracepoint_disabled_pixmap);
}

void BreakpointResource::create_pixmaps(const char *const *xpm, int size, QPixmap *colour,
                                        QPixmap *gray)
{
    // One scaled image serves both results. The coloured pixmap has to be taken first, because the
    // grey conversion overwrites the image.
    QImage image = scaledImage(xpm, size);
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    *colour = QPixmap::fromImage(image);
    convert_qimage_to_grayscale(&image);
    *gray = QPixmap::fromImage(image);
}

void BreakpointResource::convert_qimage_to_grayscale(QImage *image)
{
    if (!image || image->isNull())
        return;
    // The loop reads and writes whole QRgb values with plain, not premultiplied, alpha, so it
    // needs this exact format.
    if (image->format() != QImage::Format_ARGB32)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 32, so the result stays within 0 to 255: white gives 255, pure
            // red 11 * 255 / 32 = 87.
            const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
}

// The reference points into this instance, which is never deleted. NonCurrentKind ignores both
// flags, and an unknown kind falls back to the breakpoint picture.
const QPixmap &BreakpointResource::break_pixmap(Kind kind, bool disabled, bool small) const
{
    switch (kind) {
    case NonCurrentKind:
        return m_noncurrent_pixmap;
    case TracepointKind:
        if (small)
            return disabled ? m_small_tracepoint_disabled_pixmap : m_small_tracepoint_pixmap;
        return disabled ? m_tracepoint_disabled_pixmap : m_tracepoint_pixmap;
    case BreakpointKind:
    default:
        return disabled ? m_breakpoint_disabled_pixmap : m_breakpoint_pixmap;
    }
}

QIcon *BreakpointResource::icon(QIcon *&slot, const char *resource)
{
    if (!slot) {
        // A ":/" path is found only once its resource is registered, so this call has to come
        // before the QIcon is made.
        initEditorResources();
        slot = new QIcon(QString::fromLatin1(resource));
    }
    return slot;
}

QIcon *BreakpointResource::breakpointIcon(bool conditional)
{
    return conditional ? icon(m_breakpoint_conditional_icon, ":/codedoc/breakpoint-conditional.xpm")
                       : icon(m_breakpoint_icon, ":/codedoc/breakpoint.xpm");
}

QIcon *BreakpointResource::tracepointIcon(bool conditional)
{
    return conditional ? icon(m_tracepoint_conditional_icon, ":/codedoc/tracepoint-conditional.xpm")
                       : icon(m_tracepoint_icon, ":/codedoc/tracepoint.xpm");
}

QIcon *BreakpointResource::addBreakpointIcon()
{
    return icon(m_add_breakpoint_icon, ":/codedoc/add-breakpoint.xpm");
}

QIcon *BreakpointResource::addTracepointIcon()
{
    return icon(m_add_tracepoint_icon, ":/codedoc/add-tracepoint.xpm");
}

QString BreakpointResource::getFunctionBreakpoint(const QString &function, bool &useAddress)
{
    // For "main" this gives "*(&main)" with useAddress set and plain "main" without it. The flag
    // is only read.
    return useAddress ? QStringLiteral("*(&%1)").arg(function) : function;
}
