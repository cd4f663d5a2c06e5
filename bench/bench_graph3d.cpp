// Links: strix-debugger-arrays-graph3d strix-debugger-arrays-preview
// Cost of the 3D graph of array values and of the layout preview, each
// beside a plain peer doing the same work without our classes:
//  - insertSurface of a block of values (goal: 1,000,000 values under
//    200 ms), beside a loop that fills a vertex array with the same odometer;
//  - the window's addData of that block from Base64 text, the longest the
//    GUI thread waits at once (goal: under 100 ms);
//  - one frame of 100,000 bars under the machine's OpenGL (llvmpipe here),
//    beside a bare GL widget drawing the same quads;
//  - one repaint of the preview's layered scene (goal: under 16 ms), beside
//    QPainter filling the same number of polygons;
//  - the CPU an idle visualisation window takes (goal: under 5 % of a
//    core), beside an idle plain window.
//
// The GL figures need a display: run under `xvfb-run -a bench/graph3d`.
// Without one they are skipped.
//
// Usage: graph3d [values] [bars] [rounds]

#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/mdavisualise.h"
#include "debugger/arrays/graph3d/scene.h"
#include "debugger/arrays/preview/cube.h"
#include "debugger/arrays/preview/scene.h"
#include "debugger/arrays/preview/scenewidget.h"

#include <GL/gl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double ratio(double ours, double peer)
{
    return peer > 0 ? ours / peer : 0;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The plain peer of insertSurface: the same odometer into a vertex array.
struct PlainVertex
{
    float x, y, z;
};

double plainFill(const std::vector<double> &values, unsigned long long columns)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<PlainVertex> vertices;
    vertices.reserve(values.size());
    unsigned long long row = 0, column = 0;
    for (double v : values) {
        vertices.push_back({float(column), float(row), float(v)});
        if (++column >= columns) {
            column = 0;
            ++row;
        }
    }
    const double ms = msSince(timer);
    if (vertices.empty() || vertices.back().z != float(values.back()))
        std::fprintf(stderr, "plain fill lost values\n");
    return ms;
}

// Draws `bars` bars as quads with one glBegin, as plainly as GL allows.
class PlainBars : public QOpenGLWidget
{
public:
    explicit PlainBars(int bars) : m_bars(bars) {}

protected:
    void paintGL() override
    {
        glClearColor(0.47f, 0.47f, 0.47f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 400, 0, 250, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(0.75f, 0.5f, 0.5f);
        glBegin(GL_QUADS);
        for (int i = 0; i < m_bars; ++i) {
            const float x = float(i % 400), y = float(i / 400), z = float(i % 17);
            for (int face = 0; face < 6; ++face) {
                glNormal3f(0, 0, 1);
                glVertex3f(x + 1, y + 1, z);
                glVertex3f(x, y + 1, z);
                glVertex3f(x, y, z);
                glVertex3f(x + 1, y, z);
            }
        }
        glEnd();
    }

private:
    int m_bars;
};

bool haveGL()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    return context.create() && context.makeCurrent(&surface);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int valueCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int barCount = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const unsigned long long columns = 1000;

    std::vector<double> values(size_t(std::max(1, valueCount)));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double((i * 7919) % 1000) / 10.0;
    const unsigned long long rows = (values.size() + columns - 1) / columns;

    // insertSurface against the plain fill.
    double insertMs = 1e99, plainMs = 1e99;
    {
        Graph3DGL view(nullptr);
        view.setUpdatesEnabled(false);
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            view.insertSurface({0, 0}, {rows - 1, columns - 1}, {0, 0}, {rows - 1, columns - 1}, false,
                               values.data(), int(values.size()), QColor(191, 127, 127), 1);
            insertMs = std::min(insertMs, msSince(timer));
            plainMs = std::min(plainMs, plainFill(values, columns));
        }
    }
    std::printf("insertSurface, %zu values:            %9.3f ms  (plain fill %9.3f ms, ratio %.2f)\n",
                values.size(), insertMs, plainMs, ratio(insertMs, plainMs));

    // addData of the same block as an answer: decoding and insertion.
    double addMs = 1e99;
    {
        ArrayResponse answer;
        answer.setNodeIds(CompactSet<int>(0));
        ArrayBlock block(0, {0, 0}, {rows - 1, columns - 1});
        const QByteArray bytes(reinterpret_cast<const char *>(values.data()),
                               int(values.size() * sizeof(double)));
        block.addElements({0, 0}, {rows - 1, columns - 1}, QString::fromLatin1(bytes.toBase64()), false);
        answer.addBlock(block);
        MDAVisualise window(nullptr, "bench");
        for (int r = 0; r < rounds; ++r) {
            window.clear();
            QElapsedTimer timer;
            timer.start();
            window.addData(&answer);
            addMs = std::min(addMs, msSince(timer));
        }
    }
    std::printf("addData of %zu values (GUI thread):  %9.3f ms\n", values.size(), addMs);

    // One repaint of the layered preview scene against plain polygons.
    double previewMs = 1e99, polygonsMs = 1e99;
    {
        MDAPreview::Scene3D3D scene;
        scene.setDimensions(8, 8, 8, 5, 6, 7);
        scene.setLabels(QStringLiteral("$p"), QStringLiteral("$q"), QStringLiteral("$r"),
                        QStringLiteral("$i"), QStringLiteral("$j"), QStringLiteral("$k"));
        MDAPreview::SceneWidget widget(nullptr);
        widget.resize(300, 220);
        widget.setScene(&scene);
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        for (int r = 0; r < rounds * 4; ++r) {
            QElapsedTimer timer;
            timer.start();
            widget.render(&image);
            previewMs = std::min(previewMs, msSince(timer));

            // The same faces and captions: 2 grids of 9 cubes of 6 faces.
            timer.restart();
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(image.rect(), Qt::white);
            for (int face = 0; face < 108; ++face) {
                const QPointF origin(20 + (face % 12) * 22, 20 + (face / 12) * 20);
                const QPolygonF polygon(QVector<QPointF> {origin, origin + QPointF(18, 3),
                                                          origin + QPointF(18, 18), origin + QPointF(0, 15)});
                painter.setBrush(Qt::cyan);
                painter.drawPolygon(polygon);
                if (face % 6 == 5)
                    painter.drawText(polygon.boundingRect(), Qt::AlignCenter, QString::number(face));
            }
            painter.end();
            polygonsMs = std::min(polygonsMs, msSince(timer));
        }
    }
    std::printf("preview repaint, layered cuboids:     %9.3f ms  (plain polygons %9.3f ms, ratio %.2f)\n",
                previewMs, polygonsMs, ratio(previewMs, polygonsMs));

    if (!haveGL()) {
        std::printf("no OpenGL context: frame time and idle load skipped (run under xvfb-run)\n");
        return 0;
    }

    // One frame of bars, ours against the bare widget.
    double frameMs = 1e99, plainFrameMs = 1e99;
    {
        std::vector<double> bars(size_t(std::max(1, barCount)));
        for (size_t i = 0; i < bars.size(); ++i)
            bars[i] = double(i % 17);
        const unsigned long long barRows = (bars.size() + 399) / 400;
        Graph3DGL view(nullptr);
        view.resize(800, 600);
        view.insertSurface({0, 0}, {barRows - 1, 399}, {0, 0}, {barRows - 1, 399}, false, bars.data(),
                           int(bars.size()), QColor(191, 127, 127), 1);
        PlainBars plain(int(bars.size()));
        plain.resize(800, 600);
        plain.show();
        view.grabFramebuffer();
        plain.grabFramebuffer();
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            view.grabFramebuffer();
            frameMs = std::min(frameMs, msSince(timer));
            timer.restart();
            plain.grabFramebuffer();
            plainFrameMs = std::min(plainFrameMs, msSince(timer));
        }
    }
    std::printf("frame of %d bars:                 %9.3f ms  (bare GL widget %9.3f ms, ratio %.2f)\n",
                barCount, frameMs, plainFrameMs, ratio(frameMs, plainFrameMs));

    // Idle load: a shown window with a graph, then a plain window, each left
    // to the event loop for two seconds.
    auto idleLoad = [](QWidget *window) {
        window->show();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double load = (cpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0) * 100.0;
        window->hide();
        return load;
    };
    double idleOurs, idlePlain;
    {
        ArrayResponse answer;
        answer.setNodeIds(CompactSet<int>(0));
        const QVector<double> small {1, 2, 3, 4, 5, 6, 7, 8, 9};
        ArrayBlock block(0, {0, 0}, {2, 2});
        const QByteArray bytes(reinterpret_cast<const char *>(small.constData()),
                               int(small.size() * sizeof(double)));
        block.addElements({0, 0}, {2, 2}, QString::fromLatin1(bytes.toBase64()), false);
        answer.addBlock(block);
        MDAVisualise window(nullptr, "idle");
        window.addData(&answer);
        idleOurs = idleLoad(&window);
        QWidget plain;
        plain.resize(600, 400);
        idlePlain = idleLoad(&plain);
    }
    std::printf("idle visualisation window:            %9.2f %% of a core  (plain window %.2f %%)\n",
                idleOurs, idlePlain);
    return 0;
}
