#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>

class QImage;

// The margin pictures of breakpoints, tracepoints and warnings for one pixel
// size, made once and shared by every mark of that size; and the fixed
// breakpoint and tracepoint icons of menus and dialogs. GUI thread only.
class BreakpointResource
{
public:
    enum Kind { BreakpointKind = 0, NonCurrentKind = 1, TracepointKind = 2 };

    // Made on first request for the size and kept until the program ends.
    static BreakpointResource *instance(int size);

    // `small` matters for tracepoints only: the corner triangle drawn when a
    // breakpoint ball is there already.
    const QPixmap &break_pixmap(Kind kind, bool disabled, bool small) const;

    // Loaded on first call and kept; callers must not delete them.
    static QIcon *breakpointIcon(bool conditional);
    static QIcon *tracepointIcon(bool conditional);
    static QIcon *addBreakpointIcon();
    static QIcon *addTracepointIcon();

    // The location of a breakpoint on a function: the name itself, or a
    // break at the function's address.
    static QString getFunctionBreakpoint(const QString &function, bool &useAddress);

    // In place: grey = (11 red + 16 green + 5 blue) / 32, alpha kept.
    static void convert_qimage_to_grayscale(QImage *image);

    QPixmap m_noncurrent_pixmap;
    QPixmap m_preview_pixmap;
    QPixmap m_breakpoint_pixmap;
    QPixmap m_breakpoint_disabled_pixmap;
    QPixmap m_tracepoint_pixmap;
    QPixmap m_tracepoint_disabled_pixmap;
    QPixmap m_conditional_pixmap;
    QPixmap m_conditional_disabled_pixmap;
    QPixmap m_small_tracepoint_pixmap;
    QPixmap m_small_tracepoint_disabled_pixmap;
    QPixmap m_warning_pixmap;
    QPixmap m_small_warning_pixmap;

private:
    explicit BreakpointResource(int size);
    static void create_pixmaps(const char *const *xpm, int size, QPixmap *colour, QPixmap *gray);
    static QIcon *icon(QIcon *&slot, const char *resource);

    // Built on first use and kept for the life of the program: neither the
    // instances nor the icons are ever deleted.
    static QHash<int, BreakpointResource *> *mInstance;
    static QIcon *m_breakpoint_icon;
    static QIcon *m_breakpoint_conditional_icon;
    static QIcon *m_tracepoint_icon;
    static QIcon *m_tracepoint_conditional_icon;
    static QIcon *m_add_breakpoint_icon;
    static QIcon *m_add_tracepoint_icon;
};
