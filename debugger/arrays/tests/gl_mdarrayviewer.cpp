// The viewer's OpenGL check with a shared context made the way the program
// makes it (the attribute set before the application), on an X server of
// the test's own (Xvfb) so that GLX has a display.
#include "common/protocol/arrayresponse.h"
#include "debugger/arrays/graph3d/graph3dgl.h"
#include "debugger/arrays/graph3d/mdavisualise.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"

#include <QAction>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TestMDArrayViewerGL : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void visualizeAsksWhenOpenGLIsThere();
    void answersAreDrawnInTheWindow();
};

void TestMDArrayViewerGL::initTestCase()
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        QSKIP("no shared OpenGL context can be made (packages xvfb and libgl1-mesa-dri)");
}

void TestMDArrayViewerGL::visualizeAsksWhenOpenGLIsThere()
{
    MDArrayViewer viewer(nullptr, "MDArrayViewer");
    viewer.setBusy(false);
    viewer.setDataComplete(true);
    QSignalSpy visualise(&viewer, &MDArrayViewer::visualiseData);
    viewer.visualizeAction()->trigger();
    // Mesa's software driver gives OpenGL 2.0 or later.
    QCOMPARE(visualise.size(), 1);
}

void TestMDArrayViewerGL::answersAreDrawnInTheWindow()
{
    MDArrayActor actor(nullptr, QString());
    const ArrayExpression expression(QStringLiteral("a[$i][$j]"),
                                     {QStringLiteral("i"), QStringLiteral("j")}, 0, {0, 0}, {1, 1},
                                     {}, {}, {}, {}, {0, 1}, false);
    QVERIFY(actor.prepareTableFor(expression));
    ArrayResponse response;
    ArrayBlock block(0, {0, 0}, {1, 1});
    block.addElements({0, 0}, {1, 1}, QStringList {"1", "2", "3", "4"}, false);
    response.addBlock(block);
    response.setNodeIds(CompactSet<int>(0));
    emit actor.visualisationData(&response, true, true);
    MDAVisualise *window = actor.visualisationWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->plot->updatesEnabled());
    QCOMPARE(window->legendItems().size(), 1);
    QVERIFY(!window->plot->grabFramebuffer().isNull());
}

int main(int argc, char **argv)
{
    pid_t server = -1;
    if (qEnvironmentVariableIsEmpty("DISPLAY")
        && !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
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
                const QByteArray fd = QByteArray::number(fds[1]);
                execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen",
                       "0", "1024x768x24", static_cast<char *>(nullptr));
                _exit(127);
            }
            ::close(fds[1]);
            QByteArray number;
            char c;
            while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
                number.append(c);
            ::close(fds[0]);
            if (!number.isEmpty())
                qputenv("DISPLAY", ":" + number);
        }
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // As the program does: the shared context exists only when asked for
    // before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int status;
    {
        QApplication app(argc, argv);
        TestMDArrayViewerGL test;
        status = QTest::qExec(&test, argc, argv);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return status;
}

#include "gl_mdarrayviewer.moc"
