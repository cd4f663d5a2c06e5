#include "breakpointresource.h"

#include "breakpointimages_p.h"

#include <QImage>

namespace {

QImage scaledImage(const char *const *xpm, int size)
{
    return QImage(xpm).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QHash<int, BreakpointResource *> &BreakpointResource::instances()
{
    // The instances live as long as the program, and so does the table: were
    // it released at exit, the instances would show up as leaks.
    static auto *const table = new QHash<int, BreakpointResource *>;
    return *table;
}

BreakpointResource *BreakpointResource::instance(int size)
{
    BreakpointResource *&slot = instances()[size];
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
    if (image->format() != QImage::Format_ARGB32)
        *image = image->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image->height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) / 32;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
}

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
    if (!slot)
        slot = new QIcon(QString::fromLatin1(resource));
    return slot;
}

QIcon *BreakpointResource::breakpointIcon(bool conditional)
{
    static QIcon *plain = nullptr;
    static QIcon *withCondition = nullptr;
    return conditional ? icon(withCondition, ":/codedoc/breakpoint-conditional.xpm")
                       : icon(plain, ":/codedoc/breakpoint.xpm");
}

QIcon *BreakpointResource::tracepointIcon(bool conditional)
{
    static QIcon *plain = nullptr;
    static QIcon *withCondition = nullptr;
    return conditional ? icon(withCondition, ":/codedoc/tracepoint-conditional.xpm")
                       : icon(plain, ":/codedoc/tracepoint.xpm");
}

QIcon *BreakpointResource::addBreakpointIcon()
{
    static QIcon *slot = nullptr;
    return icon(slot, ":/codedoc/add-breakpoint.xpm");
}

QIcon *BreakpointResource::addTracepointIcon()
{
    static QIcon *slot = nullptr;
    return icon(slot, ":/codedoc/add-tracepoint.xpm");
}

QString BreakpointResource::getFunctionBreakpoint(const QString &function, bool &useAddress)
{
    return useAddress ? QStringLiteral("*(&%1)").arg(function) : function;
}
