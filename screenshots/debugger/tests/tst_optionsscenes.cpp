// The options, queue parameters and hosts pictures: made-up values typed
// into the real dialogs, the configuration never changed.
#include "screenshots/debugger/kivscreenshots.h"

#include "common/dialogs/optionsdialog.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/savedpictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

// Plays named screenshot scenes against a debugger window and checks both the picture files they
// write and the dialogs they picture. Each test builds a DebuggerWindow, hands its main window and
// logic to KIVScreenshots, and passes scene names to runScenes, whose result is 0 on success and 1
// when a scene fails. The pictures land in the current directory, so init moves into a temporary
// one and cleanup empties it, which lets tests compare whole directory listings. What exists only
// while a picture is being made is copied into local variables by a callback given to runScenes
// and checked after it returns.
class tst_OptionsScenes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictures_data();
    void pictures();
    void queueFieldsAndCursor();
    void jobSubmissionPicturesShareOneScale();
    void appearanceShowsTheFontInUse();
    void mpiOutline_data();
    void mpiOutline();
    void mpiImplementationPictured_data();
    void mpiImplementationPictured();
    void scenesLeaveTheDialogAsTheyFoundIt();
    void queueTemplateThatCannotBeReadFails();
    void hostsCanBeEdited();

private:
    // One directory serves all test functions and data rows, as it lives as long as the test
    // object. Files left by one row would show up in the listings of the next.
    QTemporaryDir mWork;
    QString mPrevious;
};

void tst_OptionsScenes::init()
{
    // Must be read before the change of directory, or cleanup would return to the temporary one.
    mPrevious = QDir::currentPath();
    QVERIFY(QDir::setCurrent(mWork.path()));
}

void tst_OptionsScenes::cleanup()
{
    // Leave the directory before emptying it, and before QTemporaryDir deletes it at the end: some
    // platforms refuse to remove a process's current directory.
    QDir::setCurrent(mPrevious);
    // QDir::Files lists plain files at the top level, so a subdirectory would survive until the
    // temporary directory itself goes.
    for (const QString &file : QDir(mWork.path()).entryList(QDir::Files))
        QFile::remove(mWork.filePath(file));
}

void tst_OptionsScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    // Each row pairs a scene with the single file it has to write. The file names cannot be
    // derived from the scene names, so both are spelled out.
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
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    const QString nodes = window.config->getNodeListFile(false);
    // Connected after the window is built, so signals sent during its set-up are not counted
    // against the scene.
    QSignalSpy changes(window.config.get(), &KIVConfig::changed);
    const savedpictures::Watch saved;
    QCOMPARE(scenerun::runScenes(script, scene), 0);
    // Comparing the full listing, not just looking for the file, also catches a scene that writes
    // a second picture or uses another name.
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(mWork.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
    // The hosts scene borrows a nodes file of its own for the picture and
    // gives the configured one back; nothing else touches the configuration.
    if (scene == QLatin1String("hostsWindow"))
        QCOMPARE(window.config->getNodeListFile(false), nodes);
    else
        QCOMPARE(changes.count(), 0);
    // The dialog outlives the scene as a child of the main window, so it can still be found here
    // and has to be hidden, not deleted.
    if (scene == QLatin1String("optionsAppearance"))
        QVERIFY(!main->findChild<OptionsDialog *>()->isVisible());
}

// Reads the fields after the scenes have ended: the values typed by optionsQueue stay in the
// dialog, and have to be gone once the two later scenes have run in the same window.
void tst_OptionsScenes::queueFieldsAndCursor()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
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
    // Guards the escaping in the literal above: 9 characters for the quoted group, 1 space, 2 for
    // ".*" and 18 for "has been submitted" make 30.
    QCOMPARE(field("jobRegExp").size(), 30);
    QCOMPARE(field("cancelCommand"), QStringLiteral("llcancel JOB_ID_TAG"));
    QCOMPARE(field("displayCommand"), QStringLiteral("llq"));

    // Both scenes run in one call, so the fields are read only after the second; neither may leave
    // the queue's values behind.
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsTemplateFile, optionsSubmitCommand")), 0);
    QVERIFY(field("templateFile").isEmpty());
    QVERIFY(field("submitCommand").isEmpty());
}

// The pages of one dialog are pictured at one scale, the page list at one
// width, the made-up path whole in its field as the picture is taken.
void tst_OptionsScenes::jobSubmissionPicturesShareOneScale()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // With these start values a field that is never seen fails the check at the end, since -1 is
    // less than 0.
    int shownPath = -1;
    int pathNeeds = 0;
    const auto watch = scenerun::untilWritten(QStringLiteral("apx_options_queue.png"), [&] {
        auto *options = main->findChild<OptionsDialog *>();
        auto *edit = options ? options->findChild<QLineEdit *>(QStringLiteral("templateFile")) : nullptr;
        if (!edit || !edit->isVisible())
            return;
        // contentsRect leaves out the frame of the line edit, and horizontalAdvance gives the
        // text's width in the same pixels. Both are overwritten at each call, so the last sighting
        // counts.
        shownPath = edit->contentsRect().width();
        pathNeeds = edit->fontMetrics().horizontalAdvance(edit->text());
    });
    // The page list's width as each picture is taken: a grab paints it.
    QMap<QString, int> pageList;
    // Set by the callback that runScenes calls as a scene starts, and read by watchLists to file a
    // width under the right name.
    QString scene;
    // runScenes takes one watcher, so this one also calls the path check. The width is overwritten
    // while the page list stays visible, leaving the last one seen for each scene.
    const auto watchLists = [&] {
        watch();
        auto *options = main->findChild<OptionsDialog *>();
        auto *pages = options ? options->findChild<QWidget *>(QStringLiteral("PageChooser")) : nullptr;
        if (pages && pages->isVisible())
            pageList[scene] = pages->width();
    };
    QCOMPARE(scenerun::runScenes(script,
                                 QStringLiteral("optionsQueue, optionsTemplateFile, "
                                                "optionsSubmitCommand"),
                                 nullptr, watchLists, 60000,
                                 [&scene](const QString &started) { scene = started; }),
             0);
    // QMap returns its keys sorted, so the expected list is alphabetical, not in running order.
    // The check has to come before the widths are compared: a scene whose list was never seen
    // would give 0 from value(), and two such zeros would match.
    QCOMPARE(pageList.keys(), (QStringList {QStringLiteral("optionsQueue"),
                                            QStringLiteral("optionsSubmitCommand"),
                                            QStringLiteral("optionsTemplateFile")}));
    QCOMPARE(pageList.value(QStringLiteral("optionsTemplateFile")),
             pageList.value(QStringLiteral("optionsQueue")));
    QCOMPARE(pageList.value(QStringLiteral("optionsSubmitCommand")),
             pageList.value(QStringLiteral("optionsQueue")));
    QVERIFY2(shownPath >= pathNeeds, qPrintable(QStringLiteral("%1 px for %2 px of the path")
                                                     .arg(shownPath)
                                                     .arg(pathNeeds)));
    // One dialog size at one scale gives one picture size, so the sizes stand in for the scales
    // here.
    const QSize queue = QImage(mWork.filePath(QStringLiteral("apx_options_queue.png"))).size();
    QCOMPARE(QImage(mWork.filePath(QStringLiteral("kiv_options_submit_template_file.png"))).size(),
             queue);
    QCOMPARE(QImage(mWork.filePath(QStringLiteral("kiv_options_submit_custom_mpi.png"))).size(),
             queue);
}

// The font chooser of the appearance picture names the family the program
// draws its texts in.
void tst_OptionsScenes::appearanceShowsTheFontInUse()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    // Stays in place if the chooser never becomes visible, so the comparison then fails with a
    // readable reason.
    QString shown = QStringLiteral("never shown");
    const auto watch = scenerun::untilWritten(
        mWork.filePath(QStringLiteral("OptionsAppearance.png")), [main, &shown] {
            auto *options = main->findChild<OptionsDialog *>();
            auto *fonts = options ? options->findChild<QFontComboBox *>(QStringLiteral("globalFontName"))
                                  : nullptr;
            // The text is read while the chooser is visible, because the scene hides the dialog
            // again before runScenes returns.
            if (fonts && fonts->isVisible())
                shown = fonts->currentText();
        });
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsAppearance"), nullptr, watch), 0);
    // QFontInfo gives the family the font was matched to, while QFont::family() gives the one
    // requested; the two differ when the request is an alias or a font that is not installed.
    QCOMPARE(shown, QFontInfo(QApplication::font()).family());
}

namespace {

// The smallest rectangle holding every pure red pixel of the picture.
QRect redBounds(const QImage &picture)
{
    // Starts as a null rectangle, which a union ignores, so the first red pixel sets the bounds.
    // Red pixels at (4, 2) and (9, 7) give left 4, top 2 and a size of 6 by 6; a picture without
    // red gives a null rectangle. The colour has to match exactly, so a blended edge pixel does
    // not count.
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == QColor(255, 0, 0))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// The outline frames the MPI implementation row, its label and its box,
// wherever the dialog lays them out.
void tst_OptionsScenes::mpiOutline_data()
{
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, which mpiOutline takes as the sign to leave the dialog's size
    // alone.
    QTest::newRow("own size") << QSize();
    QTest::newRow("wide") << QSize(1400, 800);
}

void tst_OptionsScenes::mpiOutline()
{
    QFETCH(QSize, size);
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
    if (size.isValid()) {
        // The dialog as the user left it, shown at another size.
        QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsEditor")), 0);
        // The scene just run ensures that the dialog exists, so it can be found and resized before
        // the scene under test.
        auto *options = main->findChild<OptionsDialog *>();
        QVERIFY(options);
        options->show();
        // The dialog stays open at this size as the next scene starts, and the last check of the
        // function expects the size unchanged.
        options->resize(size);
    }
    // Filled by the callback while the dialog is visible; if that never happens the rectangle
    // stays invalid and the isValid check below fails.
    QRect row;
    QSize grabbed;
    const savedpictures::Watch saved;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsMpi"), nullptr,
                                 [main, &row, &grabbed] {
                                     auto *dialog = main->findChild<OptionsDialog *>();
                                     if (!dialog || !dialog->isVisible())
                                         return;
                                     auto *label = dialog->findChild<QWidget *>(QStringLiteral("MPILbl"));
                                     auto *box = dialog->findChild<QWidget *>(
                                         QStringLiteral("MPIImplementation"));
                                     if (!label || !box || !label->isVisible())
                                         return;
                                     // Both rectangles are mapped to the dialog's coordinates
                                     // before they are united, since the widgets may have
                                     // different parents. A label at (10, 200) of 120 by 24 and a
                                     // box at (140, 198) of 300 by 28 give a row at (10, 198) of
                                     // 430 by 28.
                                     row = QRect(label->mapTo(dialog, QPoint(0, 0)), label->size())
                                           | QRect(box->mapTo(dialog, QPoint(0, 0)), box->size());
                                     grabbed = dialog->size();
                                 }),
             0);
    const QImage picture(mWork.filePath(QStringLiteral("apx_set_mpi_options.png")));
    // Plain, at the dialog's size scaled to the guide's width at most.
    QVERIFY2(saved.unreadable().isEmpty(), qPrintable(saved.unreadable()));
    const double scale = saved.scale(QStringLiteral("apx_set_mpi_options.png"));
    // A wider dialog shrinks to pageWidth with its height in proportion, and a narrower one is
    // never enlarged. If pageWidth were 700, a dialog of 1400 by 800 would give 700 by 400.
    QCOMPARE(picture.size(), grabbed.width() > Screenshots::pageWidth
                                 ? QSize(Screenshots::pageWidth, qRound(grabbed.height() * double(Screenshots::pageWidth) / grabbed.width()))
                                 : grabbed);
    QVERIFY(row.isValid());
    // The row's rectangle in the scaled picture, its edges rounded outwards.
    const QRect scaledRow(QPoint(int(std::floor(row.left() * scale)),
                                 int(std::floor(row.top() * scale))),
                          QPoint(int(std::ceil((row.right() + 1) * scale)) - 1,
                                 int(std::ceil((row.bottom() + 1) * scale)) - 1));
    // The outline reaches 3 pixels beyond the row on each side, measured in the finished picture
    // and so not scaled: a row from 5 to 25 has red from 2 to 28.
    QCOMPARE(redBounds(picture), scaledRow.adjusted(-3, -3, 3, 3));
    if (size.isValid())
        QCOMPARE(main->findChild<OptionsDialog *>()->size(), size);
}

// The picture names the compatibility launch of Open MPI, an entry of the
// launch system's list; a list without it fails the scene, saying so,
// rather than picturing another entry.
void tst_OptionsScenes::mpiImplementationPictured_data()
{
    QTest::addColumn<bool>("listed");
    QTest::newRow("listed") << true;
    QTest::newRow("not listed") << false;
}

void tst_OptionsScenes::mpiImplementationPictured()
{
    QFETCH(bool, listed);
    const QString compatibility = QStringLiteral("Open MPI (Compatibility)");
    DebuggerWindow window;
    QList<ScriptedLaunchHost::Mpi> implementations = ScriptedLaunchHost::defaultImplementations();
    if (!listed) {
        // remove_if moves the kept entries to the front and returns where they end; erase then
        // cuts off the rest.
        implementations.erase(std::remove_if(implementations.begin(), implementations.end(),
                                             [&](const ScriptedLaunchHost::Mpi &mpi) {
                                                 return mpi.displayName == compatibility;
                                             }),
                              implementations.end());
    }
    // Has to be set before the scene runs, as the entries offered in the dialog come from the
    // launcher's list.
    window.launcher.setImplementations(implementations);
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
    const QString file = mWork.filePath(QStringLiteral("apx_set_mpi_options.png"));
    QString shown;
    QStringList messages;
    // The status is kept instead of compared at once, because the right value depends on the row:
    // 0 when the entry is listed, 1 when it is not.
    const int status = scenerun::runScenes(script, QStringLiteral("optionsMpi"), &messages,
                                           [main, &file, &shown] {
                                               auto *box = main->findChild<QComboBox *>(
                                                   QStringLiteral("MPIImplementation"));
                                               // Recording stops once the file exists, so a
                                               // selection the scene changes back afterwards cannot
                                               // replace the one that was pictured.
                                               if (box && box->isVisible() && !QFile::exists(file))
                                                   shown = box->currentText();
                                           });
    if (listed) {
        QVERIFY2(status == 0, qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY(QFile::exists(file));
        QCOMPARE(shown, compatibility);
    } else {
        QCOMPARE(status, 1);
        QVERIFY(!QFile::exists(file));
        // contains() on a string list matches a whole message, so the scene name, the reason and
        // the entry's name all have to be exact.
        QVERIFY2(messages.contains(QStringLiteral("Screenshot scene optionsMpi failed: the MPI "
                                                  "implementations do not list \"%1\"")
                                       .arg(compatibility)),
                 qPrintable(messages.join(QLatin1Char('\n'))));
    }
}

// Each options scene leaves the dialog as it found it: hidden and at its
// own size; shown again after other windows had the focus, it is pictured
// as the active window it is on first opening, so the next picture of it is
// the one it gives alone.
void tst_OptionsScenes::scenesLeaveTheDialogAsTheyFoundIt()
{
    DebuggerWindow window;
    MainWindow *main = window.show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    KIVScreenshots script(main, window.logic);
    const QString alone = mWork.filePath(QStringLiteral("kiv_options_submit_template_file.png"));
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsTemplateFile")), 0);
    // Loaded into memory now, because the last run of the scene writes to the same path.
    const QImage first(alone);
    auto *options = main->findChild<OptionsDialog *>();
    QVERIFY(options);
    QVERIFY(!options->isVisible());
    const QSize own = options->size();
    for (const char *scene : {"optionsQueue", "optionsMpi", "optionsEditor", "optionsAppearance",
                              "optionsSubmitCommand"}) {
        // The scenes run one call at a time, so a dialog left open or resized is caught right
        // after the scene that did it.
        QCOMPARE(scenerun::runScenes(script, QLatin1String(scene)), 0);
        QVERIFY2(!options->isVisible(), scene);
        QCOMPARE(options->size(), own);
    }
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("optionsTemplateFile")), 0);
    // Compares size and pixels, so even a difference in how focus is drawn fails.
    QVERIFY(QImage(alone) == first);
}

// A template that cannot be read would picture the dialog's error: the
// scene fails, naming the file, and writes no picture.
void tst_OptionsScenes::queueTemplateThatCannotBeReadFails()
{
    // An empty installation directory holds no templates. It is declared before the window so that
    // it is destroyed after it.
    QTemporaryDir install;
    DebuggerWindow window(install.path());
    KIVScreenshots script(MainWindow::getWindow(), window.logic);
    QStringList messages;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("queueParameters"), &messages), 1);
    const QString failure = QStringLiteral("Screenshot scene queueParameters failed: the queue "
                                           "template %1/templates/loadleveler.qtf cannot be read")
                                .arg(install.path());
    QVERIFY2(messages.contains(failure), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(mWork.path()).entryList(QDir::Files), QStringList());
}

// The hosts are pictured as the user edits them, whatever nodes file the
// configuration names: not greyed, no permission warning; the configured
// file is back afterwards.
void tst_OptionsScenes::hostsCanBeEdited()
{
    DebuggerWindow window;
    MainWindow *main = MainWindow::getWindow();
    KIVScreenshots script(main, window.logic);
    // A nodes file in a directory that does not exist cannot be written.
    const QString missing = mWork.filePath(QStringLiteral("none/nodes"));
    window.config->setNodeListFile(missing);
    // The two flags work together: editable starts true and a single bad sighting turns it false
    // for good, while seen keeps the test from passing when the dialog never appeared.
    bool seen = false;
    bool editable = true;
    QCOMPARE(scenerun::runScenes(script, QStringLiteral("hostsWindow"), nullptr,
                                 [&seen, &editable] {
                                     for (QWidget *top : QApplication::topLevelWidgets()) {
                                         // The dialog is recognised by its class name at run time,
                                         // so its header is not needed here.
                                         if (!top->inherits("HostsDialog") || !top->isVisible())
                                             continue;
                                         auto *list = top->findChild<QWidget *>(QStringLiteral("hostList"));
                                         auto *warning = top->findChild<QWidget *>(
                                             QStringLiteral("warningText"));
                                         seen = true;
                                         // A list or warning widget that cannot be found counts as
                                         // not editable, so a renamed widget fails the test
                                         // instead of slipping through.
                                         editable = editable && list && list->isEnabled()
                                                    && warning && !warning->isVisible();
                                     }
                                 }),
             0);
    QVERIFY(seen);
    QVERIFY(editable);
    QCOMPARE(window.config->getNodeListFile(false), missing);
}

SCENE_TEST_MAIN(tst_OptionsScenes)
#include "tst_optionsscenes.moc"
