#pragma once

#include "kivutilgui_global.h"

#include <QAbstractButton>

#include <map>

// The button at the right end of a DetailsWidget's summary bar. It keeps
// one rendering per state, drawn at the button's latest size.
class KIVUTILGUI_EXPORT DetailsButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    struct PixmapCacheKey
    {
        int width = 0;
        int height = 0;
        bool arrow = false;
        bool checked = false;
        bool pressed = false;
        bool hovered = false;
        bool enabled = false;

        bool operator<(const PixmapCacheKey &other) const;
    };

    explicit DetailsButton(QWidget *parent = nullptr);

    float fader() const { return fade; }
    void setFader(float value);

    void setDetailButtonText(const QString &uncheckedText, const QString &checkedText);
    QString detailButtonText() const;

    // How many renderings the button holds: at most one per state, however
    // many sizes it has been painted at.
    int cachedRenderingCount() const;

protected:
    bool event(QEvent *event) override;

public:
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap cacheRendering(const QSize &size, const PixmapCacheKey &key);
    void fadeTo(float value);

    // Each rendering remembers the text it shows, so that a change of text
    // (new texts, or "Details..." becoming "Details" when the button turns
    // checkable) is drawn again rather than taken from the cache. A new
    // size replaces the rendering of its state, so a splitter dragged
    // through many widths leaves one picture per state, not one per width.
    struct Rendering
    {
        QPixmap pixmap;
        QString text;
    };
    // Keyed by state: the keys' width and height are always 0.
    std::map<PixmapCacheKey, Rendering> renderings;
    float fade = 0;
    bool translucent;
    bool gradient;
    QString checkedText;
    QString uncheckedText;
};
