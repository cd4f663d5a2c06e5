/*
 * Supplies a QIcon whose engine holds just a pointer to XPM data until a picture is needed.
 * Drawing, measuring and adding pictures all pass through icon(), which decodes once and keeps the
 * result in an inner QIcon that does the real work.
 */
#include "debugger/mainwindow/xpmicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

class XpmIconEngine : public QIconEngine
{
public:
    explicit XpmIconEngine(const char *const *xpm) : m_xpm(xpm) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override
    {
        return icon().availableSizes(mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        // Decodes first: if the picture were added before that, the later decoding would assign a
        // new icon over m_icon and lose it.
        icon();
        m_icon.addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override
    {
        icon();
        m_icon.addFile(fileName, size, mode, state);
    }
    QIconEngine *clone() const override
    {
        auto *copy = new XpmIconEngine(m_xpm);
        // Taking over both the icon and the flag spares the copy a second decoding and keeps any
        // pictures added since.
        copy->m_icon = m_icon;
        copy->m_decoded = m_decoded;
        return copy;
    }
    QString key() const override { return QStringLiteral("XpmIconEngine"); }
    void virtual_hook(int id, void *data) override
    {
        switch (id) {
        case QIconEngine::IsNullHook:
            // Asked by every button and menu as it lays itself out: answered
            // without decoding while the picture is there.
            *static_cast<bool *>(data) = m_decoded ? m_icon.isNull() : !m_xpm;
            break;
        default:
            QIconEngine::virtual_hook(id, data);
        }
    }

private:
    const QIcon &icon() const
    {
        if (!m_decoded) {
            // Set even when m_xpm is null, in which case m_icon stays a null icon. The members are
            // mutable because const queries such as availableSizes may be the first to decode.
            m_decoded = true;
            if (m_xpm)
                m_icon = QIcon(QPixmap(m_xpm));
        }
        return m_icon;
    }

    // Not owned and not copied: the picture data has to outlive this engine and its clones.
    const char *const *m_xpm;
    mutable QIcon m_icon;
    mutable bool m_decoded = false;
};

} // namespace

QIcon xpmIcon(const char *const *xpm)
{
    // QIcon takes ownership of the engine.
    return QIcon(new XpmIconEngine(xpm));
}
