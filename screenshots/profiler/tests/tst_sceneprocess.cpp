// The scene tests' process as the program readies its own for a run for
// pictures: what the pictures draw from it (the compiled-in pictures, the
// installed icons, the style, the configuration hooks that colour the
// regions and map the source paths) is there once the window is built.
#include "profilerwindow.h"

#include "common/projectfiles/proxystyle.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QtTest>

class tst_SceneProcess : public QObject
{
    Q_OBJECT

private slots:
    void compiledInPictures_data();
    void compiledInPictures();
    void toolBarIcons_data();
    void toolBarIcons();
    void processAsForPictures();
    void applicationAsStartUpMakesIt();
};

void tst_SceneProcess::compiledInPictures_data()
{
    QTest::addColumn<QString>("picture");
    // The compiler remarks' kinds.
    QTest::newRow("remark ok") << ":/ok.png";
    QTest::newRow("remark no") << ":/no.png";
    QTest::newRow("remark info") << ":/info.png";
    // The splash screen and the windows' pictures.
    QTest::newRow("splash") << ":/kiv/splash.png";
    QTest::newRow("zoom") << ":/zoom/viewmag_vertical_button.png";
    // The tools' icons of the installation.
    QTest::newRow("installed icon") << ":/32x32/tavrel-lum.png";
}

void tst_SceneProcess::compiledInPictures()
{
    QFETCH(QString, picture);
    ProfilerWindow window;
    QVERIFY(!QPixmap(picture).isNull());
}

void tst_SceneProcess::toolBarIcons_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("program details") << "LUMMainGUI::mProgramDetailsAction";
    QTest::newRow("MPI call statistics") << "LUMMainGUI::mMpiCallMetricsAction";
    QTest::newRow("thread affinity") << "LUMMainGUI::mThreadAffinityAdvisorAction";
}

void tst_SceneProcess::toolBarIcons()
{
    QFETCH(QString, action);
    ProfilerWindow window;
    QAction *found = MainWindow::getWindow()->findChild<QAction *>(action);
    if (!found)
        found = window.logic->findChild<QAction *>(action);
    QVERIFY(found);
    QVERIFY(!found->icon().pixmap(16, 16).isNull());
}

void tst_SceneProcess::processAsForPictures()
{
    ProfilerWindow window;
    QVERIFY(!QApplication::windowIcon().isNull());
    // The fusion style under the program's proxy, as pictures are taken.
    auto *style = qobject_cast<ProxyStyle *>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->objectName(), QStringLiteral("fusion"));
    QCOMPARE(qgetenv("STRIX_DISABLE_AUTO_SESSIONS"), QByteArray("1"));
    // The regions take their colours from the store's editor scheme: the
    // configuration hooks are in.
    const TextEditor::ColorScheme scheme = RegionsCategorisationPolicy::currentColourScheme();
    QVERIFY(scheme.contains(TextEditor::TextStyle(70)));
    QVERIFY(scheme.formatFor(TextEditor::TextStyle(70)).foreground().isValid());
}

void tst_SceneProcess::applicationAsStartUpMakesIt()
{
    // A run for pictures has a user: start-up shares the OpenGL contexts and
    // gives the screen the pictures' resolution, not Qt's tests' 96 dpi, so
    // that the text a scene paints into a picture (a frame's title, a disc)
    // is as large as the window's, and the window's text in the pictures'
    // font, on any platform.
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_Use96Dpi));
    const QPixmap picture(10, 10);
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(qRound(screen->logicalDotsPerInchY()), Screenshots::pictureDpi);
    QCOMPARE(picture.logicalDpiX(), Screenshots::pictureDpi);
    QCOMPARE(picture.logicalDpiY(), Screenshots::pictureDpi);
    ProfilerWindow window;
    QCOMPARE(MainWindow::getWindow()->font(), Screenshots::pictureFont());
}

SCENE_TEST_MAIN(tst_SceneProcess)
#include "tst_sceneprocess.moc"
