/*
 * Checks what the 3D view really draws by reading pixels back from its frame buffer. main gives
 * the tests a display, starting Xvfb if none is set, before it creates the QApplication.
 * initTestCase then probes for a working OpenGL context and skips the tests if there is none. The
 * tests that look for a surface's colour switch lighting off first, so that the surface appears in
 * its plain colour.
 */
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/scene.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The 3D view drawing through Mesa's OpenGL on an X server of its own
// (Xvfb), read back from the frame buffer.
class TestGraphGL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyViewShowsTheBackground();
    void barShowsItsColourWhereProjected();
    void everyRenderTypeDraws_data();
    void everyRenderTypeDraws();
    void labelsAndAxesArePainted();
    void savedPictureReadsBack();

private:
    // Compares the three colour channels one by one and ignores alpha; the default tolerance
    // leaves room for rounding in the drawing.
    static bool close(QRgb a, const QColor &b, int tolerance = 3)
    {
        return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
            && qAbs(qBlue(a) - b.blue()) <= tolerance;
    }
    // A view with a flat bar at (0, 0) and one of height 10 at column 1,
    // and nothing else drawn.
    void bareView(Graph3DGL &view)
    {
        view.resize(600, 400);
        const double values[] = {0, 10};
        // The value 0 lands at column 0 and 10 at column 1 of row 0; the last argument, 1, is the
        // number hideSurface uses later.
        view.insertSurface({0, 0}, {0, 1}, {0, 0}, {0, 1}, false, values, 2, QColor(191, 127, 127), 1);
        view.setLighting(false);
        view.setGrid(false);
        view.setAxis(false);
        view.setAxisScale(false);
    }
};

void TestGraphGL::initTestCase()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        QSKIP("no OpenGL context can be made (packages xvfb and libgl1-mesa-dri)");
    context.doneCurrent();
}

void TestGraphGL::emptyViewShowsTheBackground()
{
    Graph3DGL view(nullptr);
    view.resize(600, 400);
    const QImage image = view.grabFramebuffer();
    QVERIFY(!image.isNull());
    QVERIFY(close(image.pixel(300, 200), QColor(120, 120, 120), 0));
    QVERIFY(close(image.pixel(5, 5), QColor(120, 120, 120), 0));
}

void TestGraphGL::barShowsItsColourWhereProjected()
{
    Graph3DGL view(nullptr);
    bareView(view);
    QImage image = view.grabFramebuffer();
    QVERIFY(!image.isNull());
    const GLView::Layout layout = view.computeLayout();
    const int viewport[4] = {0, 0, image.width(), image.height()};
    QPoint top;
    // The second bar spans x 1 to 2, y 0 to 1 and z up to 10, so its middle at height 5 must
    // project onto the bar, while a point at height 11 lies just above its top, on the background.
    QVERIFY(view.projectToWindow(layout, viewport, QVector3D(1.5f, 0.5f, 5), &top));
    QPoint corner;
    QVERIFY(view.projectToWindow(layout, viewport, QVector3D(1.5f, 0.5f, 11), &corner));
    QVERIFY(image.rect().contains(corner));
    // glColor3f takes each component over 256.
    const QColor drawn(191 * 255 / 256, 127 * 255 / 256, 127 * 255 / 256);
    QVERIFY2(close(image.pixel(top), drawn),
             qPrintable(QColor(image.pixel(top)).name() + QStringLiteral(" at %1,%2").arg(top.x()).arg(top.y())));
    QVERIFY2(close(image.pixel(corner), QColor(120, 120, 120), 0),
             qPrintable(QColor(image.pixel(corner)).name() + QStringLiteral(" at %1,%2").arg(corner.x()).arg(corner.y())));

    // Hidden, the bar leaves only the background.
    view.hideSurface(1);
    image = view.grabFramebuffer();
    QVERIFY(close(image.pixel(top), QColor(120, 120, 120), 0));
}

void TestGraphGL::everyRenderTypeDraws_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("points") << int(RENDER_POINTS);
    QTest::newRow("drop lines") << int(RENDER_DROPLINES);
    QTest::newRow("bars") << int(RENDER_BARS);
}

void TestGraphGL::everyRenderTypeDraws()
{
    QFETCH(int, type);
    Graph3DGL view(nullptr);
    view.resize(600, 400);
    QVector<double> values;
    // Heights run from 0 - 20 = -20 to 81 - 20 = 61, so each drawing is tried on both sides of
    // zero.
    for (int i = 0; i < 100; ++i)
        values << (i % 10) * (i / 10) - 20;
    view.insertSurface({0, 0}, {9, 9}, {0, 0}, {9, 9}, false, values.constData(), values.size(),
                       QColor(127, 127, 191), 1);
    view.setRenderMode(RenderType(type));
    view.setLighting(false);
    view.setGrid(false);
    view.setAxis(false);
    view.setAxisScale(false);
    const QImage image = view.grabFramebuffer();
    const QColor drawn(127 * 255 / 256, 127 * 255 / 256, 191 * 255 / 256);
    int coloured = 0;
    // Sampling every second pixel in each direction is enough, as a single match passes.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (close(image.pixel(x, y), drawn))
                ++coloured;
    QVERIFY2(coloured > 0, "nothing of the surface's colour was drawn");
}

void TestGraphGL::labelsAndAxesArePainted()
{
    Graph3DGL view(nullptr);
    bareView(view);
    view.setAxis(true);
    view.setAxisScale(true);
    const QImage image = view.grabFramebuffer();
    int white = 0;
    // Background and bar are both far from white, so near-white pixels come from the axis or its
    // scale. No pixel is skipped here, because lines and letters are thin.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (close(image.pixel(x, y), Qt::white, 10))
                ++white;
    QVERIFY2(white > 50, qPrintable(QString::number(white)));
}

void TestGraphGL::savedPictureReadsBack()
{
    Graph3DGL view(nullptr);
    bareView(view);
    QTemporaryDir dir;
    // The format is PNG whatever the name says.
    const QString path = dir.filePath(QStringLiteral("graph.jpg"));
    QVERIFY(view.saveImageTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
    file.close();
    // Naming the format keeps the reader from going by the .jpg ending.
    const QImage read(path, "PNG");
    QVERIFY(!read.isNull());
    QCOMPARE(read.size(), view.grabFramebuffer().size());
    QVERIFY(close(read.pixel(2, 2), QColor(120, 120, 120), 0));
}

// An X server of the test's own, so that GLX has a display; without Xvfb
// the tests skip in initTestCase.
int main(int argc, char **argv)
{
    pid_t server = -1;
    // A DISPLAY already set is used as it is; server then stays -1, so nothing is killed at the
    // end.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        int fds[2];
        if (pipe(fds) == 0) {
            server = fork();
            if (server == 0) {
                // The server goes with the test, however the test ends,
                // and holds none of its output.
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                ::close(fds[0]);
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
                // The write end stays open across exec, and Xvfb writes the number of the display
                // it chose to it, followed by a newline.
                const QByteArray fd = QByteArray::number(fds[1]);
                execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
                       "1024x768x24", static_cast<char *>(nullptr));
                // Reached only if exec failed; _exit skips the exit handlers and output buffers
                // copied from the parent.
                _exit(127);
            }
            ::close(fds[1]);
            // The parent's write end had to be closed first: if Xvfb fails to start, read then
            // sees the end of the pipe instead of waiting for ever. A reply of 7 and a newline
            // sets DISPLAY to :7.
            QByteArray number;
            char c;
            while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
                number.append(c);
            ::close(fds[0]);
            if (!number.isEmpty())
                qputenv("DISPLAY", ":" + number);
        }
    }
    // Windows on the X server itself: the offscreen platform's GLX path
    // replays exposures while a view's context goes, and crashes there.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    int status;
    {
        // This scope destroys the application, and with it the X connection, before the server is
        // stopped.
        QApplication app(argc, argv);
        TestGraphGL test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        // Collects the ended server so that no zombie is left.
        waitpid(server, nullptr, 0);
    }
    return status;
}

#include "gl_graphview.moc"
