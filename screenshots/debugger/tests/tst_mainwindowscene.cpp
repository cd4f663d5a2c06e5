// The overview picture of the debugger window, made by the real controller
// in a coroutine in a fresh working directory, and what the scene leaves.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/mainwindow/groupcolours.h"
#include "common/startup/branding.h"
#include "common/utils/syscalls.h"
#include "debuggerwindow.h"
#include "platform/kiv-util/coroutine.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QStringList *capturedMessages = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if ((type == QtDebugMsg || type == QtWarningMsg) && capturedMessages)
        capturedMessages->append(text);
}

// Runs the scenes as start-up does, in the script's coroutine; the exit
// status of the run, or -1 when it did not end in time.
int runScenes(Screenshots &script, const QString &names, QStringList *messages = nullptr)
{
    Coroutine *run = Screenshots::createRun(&script, names);
    run->setAutoDelete(true);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    bound.start(60000);
    QTimer::singleShot(0, run, &Coroutine::cont);
    capturedMessages = messages;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const int status = QCoreApplication::exec();
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    return status;
}

bool isDark(const QColor &colour)
{
    return colour.red() < 70 && colour.green() < 70 && colour.blue() < 70;
}

} // namespace

class tst_MainWindowScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void overview();
    void markedLines();
    void missingExampleFailsTheScene();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_MainWindowScene::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_MainWindowScene::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_MainWindowScene::overview()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1400, 1000);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic.get());

    QCOMPARE(runScenes(script, QStringLiteral("mainWindow")), 0);

    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files),
             QStringList {QStringLiteral("kiv_main_window.png")});
    const QImage picture(mWork.filePath(QStringLiteral("kiv_main_window.png")));
    QCOMPARE(picture.width(), 800);
    const int r = 2 * QFontMetrics(QFont(QStringLiteral("Sans"), 14, 75)).height() / 3;
    const QPoint points[] = {{360, 38}, {570, 100}, {570, 200}, {700, 370},
                             {700, 510}, {90, 510},  {90, 370},  {90, 160}};
    for (const QPoint &point : points) {
        QVERIFY2(isDark(picture.pixelColor(point.x() - r + 3, point.y())),
                 qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        QVERIFY(isDark(picture.pixelColor(point.x() + r - 3, point.y())));
    }

    // Back as it was, but for the title (a size above the window's smallest).
    QCOMPARE(main->size(), QSize(1400, 1000));
    QCOMPARE(main->windowTitle(), QStringLiteral("Debugger - %1 %2")
                                      .arg(QLatin1String(Branding::SuiteName), sc_version()));
    QCOMPARE(window.logic->getActiveKIVEditor(), nullptr);
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QVERIFY(!window.logic->canKillSession());
}

void tst_MainWindowScene::markedLines()
{
    const QMap<int, QColor> lines = KIVScreenshots::overviewLineHighlights();
    QCOMPARE(lines.keys(), (QList<int> {141, 148}));
    const QColor group = getKIVColor(1);
    QCOMPARE(lines.value(141), group);
    QCOMPARE(lines.value(148), QColor((group.red() + 384) / 3, (group.green() + 384) / 3,
                                      (group.blue() + 384) / 3));
}

void tst_MainWindowScene::missingExampleFailsTheScene()
{
    QTemporaryDir empty;
    DebuggerWindow window(empty.path());
    MainWindow *main = MainWindow::getWindow();
    main->resize(1300, 1000);
    main->show();
    KIVScreenshots script(main, window.logic.get());
    QStringList messages;
    QCOMPARE(runScenes(script, QStringLiteral("mainWindow"), &messages), 1);
    bool named = false;
    for (const QString &message : messages)
        named = named || message.startsWith(QLatin1String("Screenshot scene mainWindow failed: "));
    QVERIFY2(named, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList());
    // The guards that were made put everything back.
    QCOMPARE(VProcess::getTotal(), 0);
    QCOMPARE(VProcessGroup::getTotal(), 0);
    QCOMPARE(main->size(), QSize(1300, 1000));
}

QTEST_MAIN(tst_MainWindowScene)
#include "tst_mainwindowscene.moc"
