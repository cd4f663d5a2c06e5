// The options, queue parameters and hosts pictures: made-up values typed
// into the real dialogs, the configuration never changed.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/dialogs/optionsdialog.h"
#include "debuggerwindow.h"
#include "scenerun.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class tst_OptionsScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void queueFieldsAndCursor();
    void mpiOutline();

private:
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_OptionsScenes::init()
{
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_OptionsScenes::cleanup()
{
    QDir::setCurrent(mPrevious);
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_OptionsScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("queue") << "optionsQueue" << "apx_options_queue.png";
    QTest::newRow("template") << "optionsTemplateFile" << "kiv_options_submit_template_file.png";
    QTest::newRow("submit") << "optionsSubmitCommand" << "kiv_options_submit_custom_mpi.png";
    QTest::newRow("editor") << "optionsEditor" << "OptionsEditor.png";
    QTest::newRow("appearance") << "optionsAppearance" << "OptionsAppearance.png";
    QTest::newRow("template variables") << "queueParameters"
                                        << "apx_queue_parameters_template_variables.png";
    QTest::newRow("hosts") << "hostsWindow" << "kiv_hosts_window.png";
}

void tst_OptionsScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    main->resize(1200, 900);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic.get());
    QSignalSpy changes(window.config.get(), &KIVConfig::changed);
    QCOMPARE(scenerun::runScenes(script, scene), 0);
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= 805);
    QCOMPARE(changes.count(), 0);
    if (scene == QLatin1String("optionsAppearance"))
        QVERIFY(!main->findChild<OptionsDialog *>()->isVisible());
}

void tst_OptionsScenes::queueFieldsAndCursor()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsQueue")), 0);
    auto *options = main->findChild<OptionsDialog *>();
    QVERIFY(options);
    const auto field = [options](const char *name) {
        auto *edit = options->findChild<QLineEdit *>(QLatin1String(name));
        return edit ? edit->text() : QStringLiteral("<none>");
    };
    QCOMPARE(field("templateFile"), KIVScreenshots::exampleTemplateFile());
    QCOMPARE(field("submitCommand"), QStringLiteral("llsubmit"));
    QCOMPARE(field("jobRegExp"), QStringLiteral("\"([^\"]+)\" .*has been submitted"));
    QCOMPARE(field("jobRegExp").size(), 30);
    QCOMPARE(field("cancelCommand"), QStringLiteral("llcancel JOB_ID_TAG"));
    QCOMPARE(field("displayCommand"), QStringLiteral("llq"));

    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsTemplateFile, optionsSubmitCommand")), 0);
    QVERIFY(field("templateFile").isEmpty());
    QVERIFY(field("submitCommand").isEmpty());
}

void tst_OptionsScenes::mpiOutline()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic.get());
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsMpi")), 0);
    auto *options = main->findChild<OptionsDialog *>();
    QVERIFY(options);
    const QImage picture(mWork.filePath(QStringLiteral("apx_set_mpi_options.png")));
    // Plain, at the dialog's size.
    QCOMPARE(picture.size(), options->grab().size() * 1);
    // The outline at (410, 80), 550 x 32, whatever the dialog's size: the
    // part of it inside the picture.
    QVERIFY(picture.width() > 420 && picture.height() > 120);
    const QColor red(255, 0, 0);
    QCOMPARE(picture.pixelColor(410, 80), red);
    QCOMPARE(picture.pixelColor(415, 80), red);
    QCOMPARE(picture.pixelColor(410, 111), red);
    QCOMPARE(picture.pixelColor(410, 95), red);
    QVERIFY(picture.pixelColor(415, 95) != red);
    // A one-pixel pen draws the rectangle's right and bottom edges one
    // pixel outside it.
    if (picture.width() > 960)
        QCOMPARE(picture.pixelColor(960, 95), red);
}

QTEST_MAIN(tst_OptionsScenes)
#include "tst_optionsscenes.moc"
