// The welcome page, remote launch and signal disposition pictures, and what
// they leave in the configuration.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/config/kivconfig.h"
#include "common/config/remotelaunchsettings.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/remote/connection/remotelaunchoptions.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/savedpictures.h"
#include "welcomepicture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// The open list of a combo box, grabbed as it closes: the pop-up is a
// window of its own, so the page's grab alone would miss it.
class PopupGrabber : public QObject
{
public:
    // Installed on the application because the pop-up is made while the scene runs, so there is no
    // object to watch beforehand.
    PopupGrabber() { qApp->installEventFilter(this); }
    ~PopupGrabber() override { qApp->removeEventFilter(this); }

    // Null until a pop-up has closed; when several close, the last one stays.
    QImage list;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The class is matched by its name, as it is private to Qt. grab() renders the widget
        // itself instead of reading the screen, so it still works as the list goes away. The
        // format is the one comboCutHoldsTheOpenList() converts its picture to, which findIn()
        // needs for its comparison.
        if (event->type() == QEvent::Hide && watched->inherits("QComboBoxPrivateContainer"))
            list = static_cast<QWidget *>(watched)->grab().toImage().convertToFormat(
                QImage::Format_RGB32);
        // The event goes on to its receiver, so the grabber only looks.
        return false;
    }
};

// Where the part lies in the whole, pixel for pixel; (-1, -1) when nowhere.
QPoint findIn(const QImage &whole, const QImage &part)
{
    // The bounds keep the part inside the whole: for a whole 100 high and a part 40 high, y runs
    // from 0 to 60. A part larger than the whole never enters the loop and gives (-1, -1).
    for (int y = 0; y + part.height() <= whole.height(); ++y) {
        for (int x = 0; x + part.width() <= whole.width(); ++x) {
            // A cheap test of one pixel, which spares a copy of the whole part at the places where
            // its corner does not match. The first match in row order wins.
            if (whole.pixel(x, y) != part.pixel(0, 0))
                continue;
            if (whole.copy(x, y, part.width(), part.height()) == part)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class tst_WelcomeRemoteScenes : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() and cleanup() around each test function and each data row, so each
    // starts in an empty working directory.
    void init();
    void cleanup();
    void exampleSetting();
    void windowStartsOnTheWelcomePage();
    void pictures_data();
    void pictures();
    void welcomeShowsItsEntries();
    void configurationKeepsTheExampleHost();
    void reverseConnectNamesTheNodeAndTheDebugger();
    void comboCutHoldsTheOpenList();
    void signalListEndsWithAWholeRow();

private:
    // Shared by all tests of the class; cleanup() empties it between them.
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_WelcomeRemoteScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_WelcomeRemoteScenes::cleanup()
{
    // Done here and not at the end of the tests, since cleanup() also runs after a check has
    // failed and left its test early.
    QDir::setCurrent(mPrevious);
    // pictures() expects exactly one file in the directory, so a picture left by an earlier row
    // would make it fail.
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_WelcomeRemoteScenes::exampleSetting()
{
    const RemoteLaunchSettings first = KIVScreenshots::exampleRemoteLaunchSettings();
    const RemoteLaunchSettings second = KIVScreenshots::exampleRemoteLaunchSettings();
    // Two calls give two different ids, so the example is built anew and not handed out as one
    // fixed setting.
    QVERIFY(first.id != second.id);
    QCOMPARE(first.name, QStringLiteral("login via gateway"));
    // Two hosts with exactly one space between them: a second space would add an empty part and
    // make the size 3. The first host carries a port.
    QCOMPARE(first.host.split(QLatin1Char(' ')).size(), 2);
    QVERIFY(first.host.split(QLatin1Char(' ')).first().endsWith(QLatin1String(":2022")));
    QCOMPARE(first.path, QStringLiteral("/opt/tavrel/strix"));
    QCOMPARE(first.script, QStringLiteral("/home/user/.zorvane/remote-script"));
    // The sign holds the switch and the amount holds the seconds offered: -30 leaves the box below
    // unchecked while the spin box still shows 30.
    QCOMPARE(first.keepAliveInterval, -30);

    // Keep-alive off, the interval offered 30.
    RemoteLaunchOptions dialog(nullptr, first);
    QVERIFY(!dialog.keepAlivePacketEnableCheckBox()->isChecked());
    QCOMPARE(dialog.keepAlivePacketIntervalSpinBox()->value(), 30);
}

void tst_WelcomeRemoteScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    // A width of 0 means that the picture's width is not checked.
    QTest::addColumn<int>("width");
    QTest::newRow("welcome") << QStringLiteral("welcomeDialog") << QStringLiteral("kiv_welcome.png")
                             << Screenshots::pageWidth;
    QTest::newRow("signals") << QStringLiteral("signalDispositionsDialog")
                             << QStringLiteral("kiv_signal_dispositions_dialog.png") << 0;
    QTest::newRow("combo") << QStringLiteral("remoteLaunchCombo")
                           << QStringLiteral("strix_remote_launch_configure.png") << 0;
    QTest::newRow("reverse") << QStringLiteral("reverseConnectRequest")
                             << QStringLiteral("strix_reverse_connect_request.png") << 0;
    QTest::newRow("hosts") << QStringLiteral("remoteConnectionsDialog")
                           << QStringLiteral("strix_remote_connections_dialog.png") << 0;
    QTest::newRow("host") << QStringLiteral("remoteLaunchOptions")
                          << QStringLiteral("strix_remote_launch_settings.png") << 0;
}

void tst_WelcomeRemoteScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QFETCH(int, width);
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    QStringList messages;
    // Stands before the run so that it is there while the scene saves its picture.
    const savedpictures::Watch saved;
    QCOMPARE(scenerun::runScenes(script, scene, &messages), 0);
    // Comparing the whole list proves both that the file has the expected name and that the scene
    // wrote no other.
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    if (width)
        QCOMPARE(picture.width(), width);
    // Read at the guide's width, as the program draws it.
    QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
    // No box of the scene is left open.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// The scenes start in the window as a run for pictures shows it: on the
// welcome page, the docks hidden behind it, the first show over (the
// input/output view built), the window at the size start-up gave it.
void tst_WelcomeRemoteScenes::windowStartsOnTheWelcomePage()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY(window.logic->isWelcomePageShowing());
    for (QDockWidget *dock : main->findChildren<QDockWidget *>())
        QVERIFY2(!dock->isVisible(), qPrintable(dock->objectName()));
    QVERIFY(window.logic->ioDock());
    QVERIFY(qobject_cast<KIVOutputView *>(window.logic->ioDock()->widget()));
    QCOMPARE(main->size(), window.startSize);
    // The scenes' welcome picture is of that page.
    KIVScreenshots script(main, window.logic);
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("welcomeDialog")), 0);
    QVERIFY(window.logic->isWelcomePageShowing());
    // Looked up again after the scene, since it may have shown a dock or made a new one.
    for (QDockWidget *dock : main->findChildren<QDockWidget *>())
        QVERIFY2(!dock->isVisible(), qPrintable(dock->objectName()));
}

// The welcome picture shows each of the page's entries whole, where the
// page draws it.
void tst_WelcomeRemoteScenes::welcomeShowsItsEntries()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // The callback from watch() writes into this object, so it must outlive the run.
    welcomepicture::Entries seen;
    QStringList messages;
    // The callback notes the entries only while the window is exactly 803 by 890, and each later
    // call at that size replaces them. If the scene used another size, the list would stay empty
    // and faults() would report that no entry was seen.
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("welcomeDialog"), &messages,
                                 seen.watch(main, QSize(803, 890))),
             0);
    const QImage picture(mWork.filePath(QStringLiteral("kiv_welcome.png")));
    QVERIFY(!picture.isNull());
    const QStringList texts = welcomepicture::texts(seen);
    // faults() judges only the entries that were seen, so a hidden button would escape it. These
    // three are therefore looked for by name.
    for (const char *name : {"runButton", "attachButton", "quitButton"}) {
        auto *button = main->findChild<FlatCommandLinkButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QVERIFY2(texts.contains(button->text()), qPrintable(texts.join(QLatin1String(", "))));
    }
    // The window's place in the picture is worked out from the heights: a picture 920 high would
    // put the top of the 890 high window at row 29, above a border of one pixel.
    const QStringList faults = welcomepicture::faults(picture, seen);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_WelcomeRemoteScenes::configurationKeepsTheExampleHost()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
    RemoteLaunchSettings own = KIVScreenshots::exampleRemoteLaunchSettings();
    own.name = QStringLiteral("my own cluster");
    own.host = QStringLiteral("cluster.example.org");
    // Replaces the whole list, so the configuration holds just this one connection before the
    // scene.
    window.config->setRemoteLaunchSettings({own});
    // The connections the configuration holds while the dialog is painted
    // for the picture.
    struct ShownWatch : QObject
    {
        // Not owned. The watch is declared after the window and so goes first, taking its filter
        // away while the configuration still exists.
        KIVConfig *config;
        // One list of names for each paint of the dialog.
        QList<QStringList> shown;
        explicit ShownWatch(KIVConfig *watched)
            : config(watched)
        {
            qApp->installEventFilter(this);
        }
        ~ShownWatch() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Only paints of the dialog itself count, not those of its child widgets, which arrive
            // with another object.
            if (event->type() == QEvent::Paint && watched->inherits("RemoteConnectionsDialog")) {
                QStringList names;
                for (const RemoteLaunchSettings &setting : config->getRemoteLaunchSettings())
                    names << setting.name + QLatin1Char(' ') + QString::number(setting.keepAliveInterval);
                shown << names;
            }
            return false;
        }
    } watch(window.config.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("remoteConnectionsDialog")), 0);
    // Without a single paint the loop below would check nothing and pass.
    QVERIFY(!watch.shown.isEmpty());
    // The exact list shows that the user's own connection was out of the configuration at each
    // paint, not merely that the example was in it.
    for (const QStringList &names : qAsConst(watch.shown))
        QCOMPARE(names, QStringList {QStringLiteral("login via gateway -30")});
    // The user's own connections come back after the picture.
    const QList<RemoteLaunchSettings> saved = window.config->getRemoteLaunchSettings();
    // A size of 1 shows that the example is gone again, and the name and host show which
    // connection is left.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name, own.name);
    QCOMPARE(saved.first().host, own.host);
}

void tst_WelcomeRemoteScenes::reverseConnectNamesTheNodeAndTheDebugger()
{
    // The request names the debugger's tool, registered as start-up
    // registers it.
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    // Made before the scene runs, as the message box exists only during it.
    scenerun::WindowTexts shown("QMessageBox");
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("reverseConnectRequest")), 0);
    // The bar keeps the texts apart, so that a phrase is not found across the end of one and the
    // start of the next.
    const QString texts = shown.texts.join(QLatin1Char('|'));
    QVERIFY2(texts.contains(QLatin1String("node042")), qPrintable(texts));
    // The name is asked from the tool, so the test follows it when it changes.
    QVERIFY2(texts.contains(QStringLiteral("from node042 for %1.")
                                .arg(DebuggerTool::instance()->getFriendlyName())),
             qPrintable(texts));
    QVERIFY2(texts.contains(QLatin1String("--connect mpirun -n 512 ./examples/wave_f")),
             qPrintable(texts));
}

void tst_WelcomeRemoteScenes::comboCutHoldsTheOpenList()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // Must be in place before the scene opens and closes the list.
    PopupGrabber grabber;
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("remoteLaunchCombo"), &messages), 0);
    QVERIFY(!grabber.list.isNull());
    const QImage picture = QImage(mWork.filePath(QStringLiteral("strix_remote_launch_configure.png")))
                               .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!picture.isNull());
    // The list's own picture stands whole inside the cut, with the cut's
    // margins of 50 left and right at least and 30 below.
    const QPoint at = findIn(picture, grabber.list);
    // A list that was not found gives (-1, -1) and fails here too, before the sums below use the
    // position.
    QVERIFY2(at.x() >= 50 && at.y() >= 0, qPrintable(QStringLiteral("list at %1,%2")
                                                          .arg(at.x())
                                                          .arg(at.y())));
    // For example, a list 200 wide at x 60 in a cut 320 wide leaves 320 - 260 = 60 on the right,
    // which is enough.
    QVERIFY(picture.width() - (at.x() + grabber.list.width()) >= 50);
    // This also makes sure that the strip examined next is at least 30 high, so its first pixel
    // exists.
    QVERIFY(picture.height() - (at.y() + grabber.list.height()) >= 30);
    // Below the list the page shows nothing that the list would cut: no
    // part of an entry it covers peeks out under it.
    const QRect below(at.x(), at.y() + grabber.list.height(), grabber.list.width(),
                      picture.height() - at.y() - grabber.list.height());
    // The pixel just under the list's lower left corner sets the background; each pixel of the
    // strip must equal it exactly.
    const QRgb background = picture.pixel(below.topLeft());
    QStringList marked;
    for (int y = below.top(); y <= below.bottom(); ++y)
        for (int x = below.left(); x <= below.right(); ++x)
            if (picture.pixel(x, y) != background)
                marked << QStringLiteral("%1,%2").arg(x).arg(y);
    // value(0) gives an empty string for an empty list, where first() would not be allowed; the
    // message may be built even when the check passes.
    QVERIFY2(marked.isEmpty(), qPrintable(QStringLiteral("%1 pixels below the list, first %2")
                                              .arg(marked.size())
                                              .arg(marked.value(0))));
}

// The signal list scrolls: the picture ends it with a whole row, none cut
// across by its bottom edge.
void tst_WelcomeRemoteScenes::signalListEndsWithAWholeRow()
{
    DebuggerWindow window;
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    // Stays -1 when the dialog is not seen at all, so the comparison at the end fails instead of
    // passing unmeasured.
    int cut = -1;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("signalDispositionsDialog"), nullptr,
                                 scenerun::untilWritten(
                                     QStringLiteral("kiv_signal_dispositions_dialog.png"), [&cut] {
                                         QTreeView *list = nullptr;
                                         for (QWidget *top : QApplication::topLevelWidgets())
                                             if (top->inherits("SignalDispositionDialog")
                                                 && top->isVisible())
                                                 list = top->findChild<QTreeView *>(
                                                     QStringLiteral("treeView"));
                                         // A call without a visible dialog leaves the last
                                         // measurement as it was.
                                         if (!list)
                                             return;
                                         const int shown = list->viewport()->height();
                                         // Each call that finds the list measures afresh, so the
                                         // last one counts.
                                         cut = 0;
                                         // Starts at the row at the top of the visible area,
                                         // wherever the list is scrolled to, and walks down until
                                         // no row is left.
                                         for (QModelIndex row = list->indexAt(QPoint(0, 0));
                                              row.isValid(); row = list->indexBelow(row)) {
                                             const QRect place = list->visualRect(row);
                                             // A row is cut when it starts inside the visible area
                                             // and ends beyond it. With 200 visible pixels and
                                             // rows of 24, the ninth row covers 192 to 215, so cut
                                             // becomes 8; with 192 visible pixels the eighth row
                                             // ends at 191 and cut stays 0.
                                             if (place.top() < shown && place.bottom() >= shown)
                                                 cut = shown - place.top();
                                         }
                                     })),
             0);
    QCOMPARE(cut, 0);
}

SCENE_TEST_MAIN(tst_WelcomeRemoteScenes)
#include "tst_welcomeremotescenes.moc"
