// The screenshot scripts' runner: which scenes a list of names runs, in what
// order, and that the run ends the event loop; started, as at start-up, by a
// signal that resumes the coroutine it runs in.
#include "screenshots/screenshots.h"
#include "screenshots/tests/scenetestmain.h"
#include "screenshots/screenshot.h"

#include "common/qshutdown/qshutdowngroup.h"
#include "common/utils/suiteenv.h"
#include "platform/kiv-util/coroutine.h"

#include <QCursor>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// A script with two scenes and a slot that needs an argument.
class TwoScenes : public Screenshots
{
    Q_OBJECT

public:
    TwoScenes()
        : Screenshots(nullptr, nullptr)
    {
    }

    QStringList ran;

public slots:
    void first() { ran.append(QStringLiteral("first")); }
    void second() { ran.append(QStringLiteral("second")); }
    void withArgument(int) { ran.append(QStringLiteral("withArgument")); }
};

// A scene that waits for a signal inside its coroutine, as scenes do.
class WaitingScene : public Screenshots
{
    Q_OBJECT

public:
    WaitingScene()
        : Screenshots(nullptr, nullptr)
    {
    }

    QStringList ran;

public slots:
    void waits()
    {
        CoroutineCont resume(Coroutine::currentCoroutine());
        QTimer::singleShot(0, &resume, &CoroutineCont::cont);
        ran.append(QStringLiteral("before"));
        Coroutine::yield();
        ran.append(QStringLiteral("after"));
    }
};

// Scenes named a, c and B's lower-case twin, for lists with blanks, doubles
// and unknown names.
class Letters : public Screenshots
{
    Q_OBJECT

public:
    Letters()
        : Screenshots(nullptr, nullptr)
    {
    }

    QStringList ran;

public slots:
    void a() { ran.append(QStringLiteral("a")); }
    void b() { ran.append(QStringLiteral("b")); }
    void c() { ran.append(QStringLiteral("c")); }
};

// Scenes that fail in each way a scene can, between scenes that work.
class FailingScenes : public Screenshots
{
    Q_OBJECT

public:
    FailingScenes()
        : Screenshots(nullptr, nullptr)
    {
    }

    QStringList ran;
    QPointer<QDialog> leftOpen;
    QString unwritable;

signals:
    void neverEmitted();

public slots:
    void stops() { throw SceneFailure(QStringLiteral("no metric definitions"), 255); }
    void works() { ran.append(QStringLiteral("works")); }
    void throwsOther() { throw std::runtime_error("out of range"); }
    void waitsForever()
    {
        // A box the scene opened and never closed.
        leftOpen = new QDialog;
        leftOpen->setAttribute(Qt::WA_DeleteOnClose);
        leftOpen->setWindowModality(Qt::ApplicationModal);
        leftOpen->open();
        waitFor(this, &FailingScenes::neverEmitted, [] {}, QStringLiteral("nothing"));
        ran.append(QStringLiteral("never here"));
    }
    void cannotSave()
    {
        QWidget widget;
        widget.resize(20, 20);
        takeScreenshot(&widget, unwritable);
    }
    void worksToo() { ran.append(QStringLiteral("worksToo")); }
};

// A scene that waits for a condition that some slow work makes true after
// several wait limits.
class SlowWorkScene : public Screenshots
{
    Q_OBJECT

public:
    SlowWorkScene()
        : Screenshots(nullptr, nullptr)
    {
    }

    bool done = false;
    QStringList ran;

public slots:
    void waitsOnWork()
    {
        waitUntil([this] { return done; }, QStringLiteral("the slow work"));
        ran.append(QStringLiteral("waitsOnWork"));
    }
};

// Emits the signal that the main-window controller emits once the tool has
// started.
class Controller : public QObject
{
    Q_OBJECT

signals:
    void toolStartupOnce();
};

// The runner's debug messages while it runs.
QStringList *capturedMessages = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if ((type == QtDebugMsg || type == QtWarningMsg) && capturedMessages)
        capturedMessages->append(text);
}

// The status of a run that the bound against a script that never quits
// ended, which no script's own status takes.
constexpr int NeverQuit = 124;

// Runs the event loop until the script quits it, or NeverQuit when the
// bound ended it: far above what a script takes at full load, so that it
// only catches one that hangs. The debug messages of the run go to
// messages.
int runUntilQuit(const std::function<void()> &startScript, QStringList *messages = nullptr)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(NeverQuit); });
    bound.start(60000);
    QTimer::singleShot(0, &bound, startScript);
    capturedMessages = messages;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const int result = QCoreApplication::exec();
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    return result;
}

} // namespace

class tst_Screenshots : public QObject
{
    Q_OBJECT

private slots:
    void scenesByName_data();
    void scenesByName();
    void listWithBlanksDoublesAndUnknowns();
    void failedScenesLetTheOthersRun();
    void failedSaveIsTheProgramsStatus_data();
    void failedSaveIsTheProgramsStatus();
    void waitLastsAsLongAsTheWork_data();
    void waitLastsAsLongAsTheWork();
    void startupSignalRunsScriptInCoroutine();
    void toolTipBackground();
    void environmentOfARun();
    void lookOfARun();
    void mainWindowForIdlePictures();
};

void tst_Screenshots::scenesByName_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QStringList>("messages");

    const QStringList both {QStringLiteral("first"), QStringLiteral("second")};
    const QStringList bothTaken {QStringLiteral("Taking screenshots for first"),
                                 QStringLiteral("Taking screenshots for second")};
    // "all" selects the scene with an argument too; it just cannot run.
    const QStringList allTaken
        = bothTaken + QStringList {QStringLiteral("Taking screenshots for withArgument")};
    QTest::newRow("all") << "all" << both << allTaken;
    QTest::newRow("declaration order, blanks around names")
        << " second , first " << both << bothTaken;
    QTest::newRow("a name twice runs once")
        << "second,second" << QStringList {QStringLiteral("second")}
        << QStringList {QStringLiteral("Taking screenshots for second")};
    QTest::newRow("all with an unknown name")
        << "all,nope" << both
        << allTaken + QStringList {QStringLiteral("Unrecognised methods: nope")};
    QTest::newRow("case matters") << "First" << QStringList()
                                  << QStringList {QStringLiteral("Unrecognised methods: First")};
    QTest::newRow("the runner is no scene")
        << "start" << QStringList() << QStringList {QStringLiteral("Unrecognised methods: start")};
    QTest::newRow("base class methods are no scenes")
        << "deleteLater,first" << QStringList {QStringLiteral("first")}
        << QStringList {QStringLiteral("Taking screenshots for first"),
                        QStringLiteral("Unrecognised methods: deleteLater")};
    QTest::newRow("two commas give an empty name")
        << "first,,second" << both
        << bothTaken + QStringList {QStringLiteral("Unrecognised methods: ")};
    QTest::newRow("a scene with an argument is skipped quietly")
        << "withArgument" << QStringList()
        << QStringList {QStringLiteral("Taking screenshots for withArgument")};
}

void tst_Screenshots::scenesByName()
{
    QFETCH(QString, names);
    QFETCH(QStringList, ran);
    QFETCH(QStringList, messages);

    TwoScenes script;
    QStringList debug;
    QCOMPARE(runUntilQuit([&] { script.start(names); }, &debug), 0);
    QCOMPARE(script.ran, ran);
    QCOMPARE(debug, messages);
}

void tst_Screenshots::listWithBlanksDoublesAndUnknowns()
{
    Letters script;
    QStringList debug;
    QCOMPARE(runUntilQuit([&] { script.start(QStringLiteral(" c , a,c,,start,B")); }, &debug),
             0);
    QCOMPARE(script.ran, (QStringList {QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(debug.last(), QStringLiteral("Unrecognised methods: , B, start"));
}

void tst_Screenshots::failedScenesLetTheOthersRun()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FailingScenes script;
    script.unwritable = dir.filePath(QStringLiteral("missing/shot.png"));
    const int limit = Screenshots::waitLimit();
    Screenshots::setWaitLimit(200);
    QStringList messages;
    // In a coroutine, as at start-up, so that the scenes can wait.
    auto *run = new StoredMemberFunctionPointerCall1<Screenshots, const QString &, QString>(
        &Screenshots::start, &script, QStringLiteral("all"));
    run->setAutoDelete(true);
    const int status = runUntilQuit([run] { run->cont(); }, &messages);
    Screenshots::setWaitLimit(limit);

    // The first failure's status ends the run.
    QCOMPARE(status, 255);
    QCOMPARE(script.ran, (QStringList {QStringLiteral("works"), QStringLiteral("worksToo")}));
    QStringList failures;
    for (const QString &message : messages) {
        if (message.startsWith(QLatin1String("Screenshot scene ")))
            failures.append(message);
    }
    QCOMPARE(failures.size(), 4);
    QCOMPARE(failures.at(0),
             QStringLiteral("Screenshot scene stops failed: no metric definitions"));
    QCOMPARE(failures.at(1), QStringLiteral("Screenshot scene throwsOther failed: out of range"));
    QVERIFY2(failures.at(2).startsWith(QLatin1String("Screenshot scene waitsForever failed: ")),
             qPrintable(failures.at(2)));
    QCOMPARE(failures.at(3), QStringLiteral("Screenshot scene cannotSave failed: Couldn't save %1")
                                 .arg(script.unwritable));
    // The box left open was rejected when the wait gave up.
    QVERIFY(!script.leftOpen || !script.leftOpen->isVisible());
    delete script.leftOpen;
    QVERIFY(!QFile::exists(script.unwritable));
}

void tst_Screenshots::waitLastsAsLongAsTheWork_data()
{
    QTest::addColumn<bool>("working");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("work running") << true << QStringList {QStringLiteral("waitsOnWork")};
    QTest::newRow("no work") << false << QStringList();
}

void tst_Screenshots::waitLastsAsLongAsTheWork()
{
    QFETCH(bool, working);
    QFETCH(QStringList, ran);
    SlowWorkScene script;
    const int limit = Screenshots::waitLimit();
    Screenshots::setWaitLimit(100);
    // The work makes the condition true once the wait has gone on past its
    // limit twice for it, however long that takes on a loaded machine; it
    // is still running when it is asked that second time.
    int asked = 0;
    if (working)
        Screenshots::setWorkInProgress([&script, &asked] {
            if (++asked == 2)
                script.done = true;
            return true;
        });
    QStringList messages;
    auto *run = new StoredMemberFunctionPointerCall1<Screenshots, const QString &, QString>(
        &Screenshots::start, &script, QStringLiteral("waitsOnWork"));
    run->setAutoDelete(true);
    const int status = runUntilQuit([run] { run->cont(); }, &messages);
    Screenshots::setWorkInProgress({});
    Screenshots::setWaitLimit(limit);

    QCOMPARE(script.ran, ran);
    QCOMPARE(status, working ? 0 : 1);
    QCOMPARE(asked, working ? 2 : 0);
    const QStringList failures = messages.filter(QStringLiteral("Screenshot scene "));
    if (working)
        QCOMPARE(failures, QStringList());
    else
        QCOMPARE(failures,
                 QStringList {QStringLiteral("Screenshot scene waitsOnWork failed: waited "
                                             "longer than 100 ms for the slow work")});
}

void tst_Screenshots::failedSaveIsTheProgramsStatus_data()
{
    QTest::addColumn<QString>("scenes");
    QTest::addColumn<int>("status");
    QTest::newRow("picture not saved") << "works,cannotSave,worksToo" << 1;
    QTest::newRow("all saved") << "works,worksToo" << 0;
}

void tst_Screenshots::failedSaveIsTheProgramsStatus()
{
    QFETCH(QString, scenes);
    QFETCH(int, status);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FailingScenes script;
    script.unwritable = dir.filePath(QStringLiteral("missing/shot.png"));
    QShutdownGroup *group = QShutdownGroup::globalInstance();
    group->setExitCode(0);
    auto *run = new StoredMemberFunctionPointerCall1<Screenshots, const QString &, QString>(
        &Screenshots::start, &script, scenes);
    run->setAutoDelete(true);
    QCOMPARE(runUntilQuit([run] { run->cont(); }), status);
    // The program returns the shutdown group's code once its loop is over,
    // not the loop's.
    const int programStatus = group->exitCode();
    group->setExitCode(0);
    QCOMPARE(programStatus, status);
}

void tst_Screenshots::startupSignalRunsScriptInCoroutine()
{
    WaitingScene script;
    Controller controller;
    QPointer<Coroutine> coroutine
        = new StoredMemberFunctionPointerCall1<Screenshots, const QString &, QString>(
            &Screenshots::start, &script, QStringLiteral("waits"));
    coroutine->setAutoDelete(true);
    // Connected by the slot's signature, the way start-up registers it.
    QVERIFY(QObject::connect(&controller, SIGNAL(toolStartupOnce()), coroutine.data(), "1cont()",
                             Qt::QueuedConnection));

    QCOMPARE(runUntilQuit([&] { emit controller.toolStartupOnce(); }), 0);
    QCOMPARE(script.ran, (QStringList {QStringLiteral("before"), QStringLiteral("after")}));
    // It deletes itself once the script has returned.
    QTRY_VERIFY_WITH_TIMEOUT(coroutine.isNull(), 5000);
}

void tst_Screenshots::toolTipBackground()
{
    Screenshots script(nullptr, nullptr);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(QToolTip::palette().color(group, QPalette::ToolTipBase), QColor(255, 249, 221));
}

void tst_Screenshots::environmentOfARun()
{
    // A user's own form under a prefix looked up first would win.
    qputenv("KIV_DISABLE_AUTO_SESSIONS", "0");
    qputenv("ZORVANE_IGNORE_VERSION_MISMATCH", "no");
    discardEnvCache();
    QVERIFY(!suiteEnvFlag("DISABLE_AUTO_SESSIONS"));
    Screenshots::prepareEnvironment();
    QVERIFY(suiteEnvFlag("DISABLE_AUTO_SESSIONS"));
    QVERIFY(suiteEnvFlag("IGNORE_VERSION_MISMATCH"));
    QVERIFY(!qEnvironmentVariableIsSet("KIV_DISABLE_AUTO_SESSIONS"));
    QVERIFY(!qEnvironmentVariableIsSet("ZORVANE_IGNORE_VERSION_MISMATCH"));
    QCOMPARE(qgetenv("STRIX_DISABLE_AUTO_SESSIONS"), QByteArray("1"));
    for (const char *name : {"STRIX_DISABLE_AUTO_SESSIONS", "STRIX_IGNORE_VERSION_MISMATCH"})
        qunsetenv(name);
    discardEnvCache();

    // The pictures' resolution whatever an X display says, and no factor
    // of the user's scaling the windows.
    qputenv("QT_FONT_DPI", "192");
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_SCREEN_SCALE_FACTORS", "2");
    Screenshots::prepareEnvironment();
    QCOMPARE(qgetenv("QT_FONT_DPI"), QByteArray::number(Screenshots::pictureDpi));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS"));
}

// Whatever the platform and the desktop: every class of widget in the
// pictures' font at the pictures' resolution, the screen's pointer reaching
// no window, each window shown the active one, and while a script runs the
// pointer where the offscreen platform keeps it.
void tst_Screenshots::lookOfARun()
{
    QCOMPARE(QApplication::font(), Screenshots::pictureFont());
    QCOMPARE(QFontInfo(Screenshots::pictureFont()).family(), QStringLiteral("DejaVu Sans"));
    QMenu menu;
    QHeaderView header(Qt::Horizontal);
    QLabel label;
    for (const QWidget *widget : {static_cast<const QWidget *>(&menu),
                                  static_cast<const QWidget *>(&header),
                                  static_cast<const QWidget *>(&label)})
        QCOMPARE(widget->font(), Screenshots::pictureFont());
    // Rich text's typewriter text, and the platform's fixed font, in the
    // pictures' fixed-pitch family.
    QTextDocument text;
    text.setDefaultFont(label.font());
    text.setHtml(QStringLiteral("<p>Data for <tt>wave_openmp</tt></p>"));
    QStringList families;
    for (auto fragment = text.begin().begin(); !fragment.atEnd(); ++fragment)
        families << QFontInfo(fragment.fragment().charFormat().font()).family();
    QCOMPARE(families,
             QStringList({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Mono")}));
    QCOMPARE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(),
             Screenshots::pictureFixedFamily());
    QVERIFY(QGuiApplication::primaryScreen());
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()),
             Screenshots::pictureDpi);
    QCOMPARE(label.logicalDpiY(), Screenshots::pictureDpi);
    QCOMPARE(label.devicePixelRatioF(), 1.0);

    QWidget first;
    first.setGeometry(0, 0, 120, 80);
    auto *button = new QPushButton(QStringLiteral("Press"), &first);
    button->setGeometry(0, 0, 120, 80);
    QSignalSpy pressed(button, &QPushButton::pressed);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QTRY_VERIFY(first.isActiveWindow());
    QDialog second;
    second.setGeometry(300, 300, 120, 80);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTRY_VERIFY(second.isActiveWindow());
    // The pointer over the button, pressing it: nothing is under the mouse
    // and nothing pressed.
    QTest::mouseMove(first.windowHandle(), QPoint(60, 40));
    QTest::mousePress(first.windowHandle(), Qt::LeftButton, {}, QPoint(60, 40));
    QTest::mouseRelease(first.windowHandle(), Qt::LeftButton, {}, QPoint(60, 40));
    QCoreApplication::processEvents();
    QVERIFY(!button->underMouse());
    QVERIFY(!first.underMouse());
    QCOMPARE(pressed.count(), 0);

    TwoScenes script;
    QPoint during;
    QCOMPARE(runUntilQuit([&] {
                 script.start(QStringLiteral("first"));
                 during = QCursor::pos();
             }),
             0);
    QCOMPARE(during, QPoint(10, 10));
}

void tst_Screenshots::mainWindowForIdlePictures()
{
    QCOMPARE(Screenshot::mainWindow(), nullptr);
    auto window = std::make_unique<QWidget>();
    Screenshot::setMainWindow(window.get());
    QCOMPARE(Screenshot::mainWindow(), window.get());
    // Not owned: a window that goes is no longer grabbed.
    window.reset();
    QCOMPARE(Screenshot::mainWindow(), nullptr);
}

SCENE_TEST_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
