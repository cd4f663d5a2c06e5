// The pointer details and memory debugging pictures: the real dialogs fed
// with made-up back-end answers.
#include "screenshots/debugger/kivscreenshots.h"

#include "debugger/memory/pointerdetailsdialog.h"
#include "debugger/responses/pointerdetailsresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/session/vprocess.h"
#include "debuggerwindow.h"
#include "scenerun.h"
#include "screenshots/tests/subjectinpicture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks the list up by object name and returns its row texts from top to bottom. A list that isn't
// found gives the same empty result as an empty one, so only a caller that expects rows also
// proves the name right.
QStringList listTexts(const QWidget *dialog, const char *name)
{
    QStringList texts;
    if (auto *list = dialog->findChild<QListWidget *>(QLatin1String(name))) {
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
    }
    return texts;
}

// Line i has to contain function i, and the counts have to match, so an extra or missing frame
// fails as well as a swapped one. The match is by substring: the frame number and whatever else a
// row shows don't matter, but "func1" would also be found in "func10".
bool inOrder(const QStringList &lines, const QStringList &functions)
{
    if (lines.size() != functions.size())
        return false;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).contains(functions.at(i)))
            return false;
    }
    return true;
}

} // namespace

// The tests work in two ways. Some hand a made-up response straight to a dialog and read its
// widgets; the others run a named scene through runScenes and judge its status, the file it wrote
// or what its dialog showed while it ran. The scene tests switch to a temporary directory first,
// as the picture lands in the current one.
class tst_MemoryScenes : public QObject
{
    Q_OBJECT

private slots:
    void validStacks();
    void invalidWithoutStacks();
    void everyFrameInView_data();
    void everyFrameInView();
    void pictures_data();
    void pictures();
    void pointersOfC_data();
    void pointersOfC();
    void optionsUnscrolled();
};

// The dialog is neither shown nor given a session: responseReceived fills the lists before it
// returns, so they can be read at once.
void tst_MemoryScenes::validStacks()
{
    // Declared before the dialog and so destroyed after it; the dialog is handed just the raw
    // pointer.
    const std::unique_ptr<PointerDetailsResponse> response = KIVScreenshots::makePointerDetails(true);
    QCOMPARE(response->getCommandName(), QStringLiteral("get pointer details"));
    QCOMPARE(response->getSize(), quint64(10));
    QCOMPARE(response->getLocation(), PointerLocation::Heap);
    PointerDetailsDialog dialog(nullptr);
    dialog.responseReceived(nullptr, response.get());
    const QStringList allocated = listTexts(&dialog, "mAllocatedStackListWidget");
    const QStringList freed = listTexts(&dialog, "mDeallocatedStackListWidget");
    // Frame #0 comes first and main last: the block was allocated in func2, called from func1, and
    // freed in func3, also called from func1.
    QVERIFY2(inOrder(allocated, {QStringLiteral("func2"), QStringLiteral("func1"),
                                 QStringLiteral("main")}),
             qPrintable(allocated.join(QLatin1Char('|'))));
    QVERIFY2(inOrder(freed, {QStringLiteral("func3"), QStringLiteral("func1"),
                             QStringLiteral("main")}),
             qPrintable(freed.join(QLatin1Char('|'))));
    QVERIFY(dialog.getSizeLabelText().contains(QStringLiteral("10")));
}

// An invalid pointer carries null stacks, not empty ones, and the dialog has to take them and
// leave both lists without rows.
void tst_MemoryScenes::invalidWithoutStacks()
{
    const std::unique_ptr<PointerDetailsResponse> response = KIVScreenshots::makePointerDetails(false);
    QCOMPARE(response->getLocation(), PointerLocation::Invalid);
    QVERIFY(!response->getAllocatedStack());
    QVERIFY(!response->getDeallocatedStack());
    PointerDetailsDialog dialog(nullptr);
    dialog.responseReceived(nullptr, response.get());
    QVERIFY(listTexts(&dialog, "mAllocatedStackListWidget").isEmpty());
    QVERIFY(listTexts(&dialog, "mDeallocatedStackListWidget").isEmpty());
}

void tst_MemoryScenes::everyFrameInView_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("allocated") << QStringLiteral("mAllocatedStackListWidget");
    QTest::newRow("freed") << QStringLiteral("mDeallocatedStackListWidget");
}

// The picture shows each stack whole, from frame #0, and the comparison
// advice as a link rather than its markup.
void tst_MemoryScenes::everyFrameInView()
{
    QFETCH(QString, list);
    const std::unique_ptr<PointerDetailsResponse> response =
            KIVScreenshots::makePointerDetails(true);
    PointerDetailsDialog dialog(nullptr);
    dialog.responseReceived(nullptr, response.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *stack = dialog.findChild<QListWidget *>(list);
    QVERIFY(stack);
    QCOMPARE(stack->count(), 3);
    // The space after the number matters: "#1 " can't match a row that starts with "#10". The
    // position is retried because the layout may still settle after the window is exposed, and a
    // row that is cut by even one pixel doesn't count as in view.
    for (int row = 0; row < stack->count(); ++row) {
        QVERIFY(stack->item(row)->text().startsWith(QStringLiteral("#%1 ").arg(row)));
        QTRY_VERIFY2(stack->viewport()->rect().contains(stack->visualItemRect(stack->item(row))),
                     qPrintable(QStringLiteral("row %1 at %2 of %3")
                                        .arg(row)
                                        .arg(stack->visualItemRect(stack->item(row)).top())
                                        .arg(stack->viewport()->height())));
    }
    auto *advice = dialog.findChild<QLabel *>(QStringLiteral("mCompareThreadsAdvice"));
    QVERIFY(advice);
    QTRY_VERIFY(advice->isVisible());
    // The format has to be set outright: a label's default, AutoText, would fail here even if it
    // happened to render the markup.
    QCOMPARE(int(advice->textFormat()), int(Qt::RichText));
}

void tst_MemoryScenes::pictures_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("file");
    QTest::newRow("valid") << QStringLiteral("validPointerDetails")
                           << QStringLiteral("kiv_evaluate_pointer_details.png");
    QTest::newRow("invalid") << QStringLiteral("invalidPointerDetails")
                             << QStringLiteral("kiv_evaluate_invalid_pointer_details.png");
    // No session: the options are over an empty set of ranks.
    QTest::newRow("options") << QStringLiteral("memoryDebuggerOptions")
                             << QStringLiteral("kiv_memory_debugging_options.png");
}

void tst_MemoryScenes::pictures()
{
    QFETCH(QString, scene);
    QFETCH(QString, file);
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // Starts at a value that can't pass for success. The block below ends the script and the
    // window before the directory is restored and before the processes are counted.
    int status = -1;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        main->resize(1200, 900);
        KIVScreenshots script(main, window.logic);
        status = scenerun::runScenes(script, scene);
    }
    // Restored before the first check on the results, since a failing QCOMPARE returns from the
    // function and would leave the program in a directory that is about to be deleted.
    QDir::setCurrent(previous);
    QCOMPARE(status, 0);
    // Exactly this one file: a second picture or another name fails too.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList {file});
    const QImage picture(work.filePath(file));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() <= Screenshots::pageWidth);
    QCOMPARE(VProcess::getTotal(), 0);
}

// Two scenes by two languages make four rows. The language travels as an int and is cast back to
// LanguageTag in the test.
void tst_MemoryScenes::pointersOfC_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("before");
    for (const char *scene : {"validPointerDetails", "invalidPointerDetails"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 after Fortran").arg(QLatin1String(scene))))
            << QString::fromLatin1(scene) << int(LanguageFortran);
        QTest::newRow(qPrintable(QStringLiteral("%1 after C").arg(QLatin1String(scene))))
            << QString::fromLatin1(scene) << int(LanguageC);
    }
}

// The pointers are the C program's (its stacks are in main.c): the dialog
// names them as after a stop in C code, whichever language's subscript an
// earlier scene's frames left, and the scene gives that subscript back.
void tst_MemoryScenes::pointersOfC()
{
    QFETCH(QString, scene);
    QFETCH(int, before);
    const QChar initial = VProcess::getArrayChar();
    // The subscript is static, so it would carry over into later tests. Just the character can be
    // read back, not the language, so "(" is mapped to Fortran and anything else to C. The guard
    // also runs when a check returns early.
    const auto back = qScopeGuard([initial] {
        VProcess::updateArrayChar(initial == QLatin1Char('(') ? LanguageFortran : LanguageC);
    });
    VProcess::updateArrayChar(LanguageTag(before));
    // Read back after the update, so the last check compares with what the scene really found,
    // whichever language the row chose.
    const QChar subscript = VProcess::getArrayChar();
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    scenerun::WindowTexts shown("PointerDetailsDialog");
    int status = -1;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        KIVScreenshots script(main, window.logic);
        status = scenerun::runScenes(script, scene);
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 0);
    // The list is searched for a whole entry, so a longer text that merely includes "Pointer:"
    // doesn't satisfy this.
    QVERIFY2(shown.texts.contains(QStringLiteral("Pointer:")),
             qPrintable(shown.texts.join(QLatin1String(" | "))));
    QVERIFY(!shown.texts.contains(QStringLiteral("Variable:")));
    QCOMPARE(VProcess::getArrayChar(), subscript);
}

// The options dialog as the grab paints it: no scroll bar, its buttons in
// the window, every setting in the scroll area's view and every group's
// title whole.
void tst_MemoryScenes::optionsUnscrolled()
{
    // Filters the whole application's events while it lives, and lets each one through by
    // returning false, so the dialog paints as usual.
    struct PaintWatch : QObject
    {
        QStringList faults;
        int paints = 0;
        PaintWatch() { qApp->installEventFilter(this); }
        ~PaintWatch() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Matched by class name. Children get paint events of their own, which are passed over
            // here, so one count stands for one paint of the dialog itself.
            if (event->type() != QEvent::Paint || !watched->inherits("MemoryDebuggerOptions"))
                return false;
            auto *dialog = static_cast<QWidget *>(watched);
            auto *area = dialog->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
            if (!area || !area->widget())
                return false;
            ++paints;
            // Assigned, not appended: each paint starts the list afresh and the last one decides.
            // A scroll bar seen in the first paint but gone by the third leaves no fault.
            faults = subjectinpicture::cutOfGroupTitles(dialog);
            if (area->verticalScrollBar()->isVisible())
                faults << QStringLiteral("vertical scroll bar");
            if (area->horizontalScrollBar()->isVisible())
                faults << QStringLiteral("horizontal scroll bar");
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                // Buttons hidden within the dialog are skipped. The rest are mapped to its
                // coordinates: in a dialog 600 high, a button at y 590 that is 30 high ends below
                // the edge and is reported.
                if (button->isVisibleTo(dialog)
                    && !dialog->rect().contains(
                        QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())))
                    faults << button->text() + QStringLiteral(" outside the window");
            }
            QWidget *viewport = area->viewport();
            // The search is recursive, so settings nested in groups are checked too; child widgets
            // that are windows of their own, such as popups, are not. Mapping to the viewport
            // works because a scroll area makes its widget the viewport's child, and it takes any
            // scrolling into account.
            for (QWidget *setting : area->widget()->findChildren<QWidget *>()) {
                if (!setting->isVisibleTo(area->widget()) || setting->isWindow())
                    continue;
                const QRect in(setting->mapTo(viewport, QPoint(0, 0)), setting->size());
                if (!viewport->rect().contains(in))
                    faults << setting->objectName() + QStringLiteral(" out of view");
            }
            return false;
        }
    };
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    int status = -1;
    // Outside the block, so that it is in place before the window is made and its findings outlast
    // it.
    PaintWatch watch;
    {
        DebuggerWindow window;
        MainWindow *main = MainWindow::getWindow();
        KIVScreenshots script(main, window.logic);
        status = scenerun::runScenes(script, QStringLiteral("memoryDebuggerOptions"));
    }
    QDir::setCurrent(previous);
    QCOMPARE(status, 0);
    // Without this, a dialog that was never painted would pass, as its list of faults would be
    // empty too.
    QVERIFY(watch.paints > 0);
    QVERIFY2(watch.faults.isEmpty(), qPrintable(watch.faults.join(QStringLiteral(", "))));
}

SCENE_TEST_MAIN(tst_MemoryScenes)
#include "tst_memoryscenes.moc"
