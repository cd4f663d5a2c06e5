/*
 * Lets a widget paint itself on a device whose engine keeps text and drops other drawing. record()
 * makes a device of the widget's size, renders into it and returns the list that the engine
 * gathered. The engine follows the painter's transform through state updates, which come before
 * the text they apply to.
 */
#pragma once

// A paint device that records the texts drawn on it with their positions,
// so that tests can check what a widget paints where without reading pixels.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTransform>
#include <QVector>
#include <QWidget>

class PaintRecorder : public QPaintDevice
{
public:
    // One drawn text, with pos already mapped to device coordinates.
    struct Text
    {
        QPointF pos;
        QString text;
    };

    explicit PaintRecorder(const QSize &size) : size(size) {}
    ~PaintRecorder() override = default;

    // Renders the widget and returns what it drew.
    static QVector<Text> record(QWidget *widget)
    {
        PaintRecorder device(widget->size());
        // Child widgets are painted too, but DrawWindowBackground is left out.
        widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        return device.engine.texts;
    }

    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmWidthMM:
            // Integer form of 25.4 mm per inch at 96 dpi: 960 pixels give 254 mm, 100 pixels give
            // 26.
            return size.width() * 254 / 960;
        case PdmHeightMM:
            return size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // With all features claimed, QPainter leaves transforms to the engine, so drawTextItem()
        // has to map positions itself.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            texts.append({transform.map(p), item.text()});
        }
        Type type() const override { return QPaintEngine::User; }

        QTransform transform;
        QVector<Text> texts;
    };

    QSize size;
    // Mutable because paintEngine() is const but must return a pointer through which painting
    // changes the engine.
    mutable Engine engine;
};
