// Pictures show nothing of the keyboard focus: a capture, and any grab a
// scene makes while a run goes on, draws no text cursor, no selection of a
// text field and no focus frame, whatever the cursor's blink; a scene about
// typing keeps its cursor. Outside pictures the windows show their focus
// as before. Drawn in the program's own style.
#include "screenshots/screenshots.h"
#include "screenshots/tests/scenetestmain.h"

#include "common/projectfiles/proxystyle.h"
#include "platform/kiv-util/coroutine.h"
#include "platform/texteditor/basetexteditorwidget.h"
#include "platform/texteditor/mimedatabase.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum class Kind { Text, Selection, SpinBox, Editor, TreeRow, Button, AutoDefaultButton };

// A dialog of the subject beside a button that holds the focus when the
// subject does not.
struct FocusWindow
{
    explicit FocusWindow(Kind kind)
    {
        auto *layout = new QHBoxLayout(&window);
        elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
        switch (kind) {
        case Kind::Text:
        case Kind::Selection: {
            auto *field = new QLineEdit(QStringLiteral("/home/user/examples/hello"));
            field->setMinimumWidth(260);
            field->setCursorPosition(6);
            subject = field;
            break;
        }
        case Kind::SpinBox: {
            auto *box = new QSpinBox;
            box->setRange(0, 1000);
            box->setValue(133);
            subject = box;
            break;
        }
        case Kind::Editor: {
            auto *editor = new TextEditor::BaseTextEditorWidget(&mimes);
            editor->setPlainText(QStringLiteral("program slow\n  integer :: i\n  i = 1\nend\n"));
            QTextCursor cursor(editor->document()->findBlockByNumber(1));
            cursor.movePosition(QTextCursor::EndOfBlock);
            editor->setTextCursor(cursor);
            subject = editor;
            break;
        }
        case Kind::TreeRow: {
            auto *tree = new QTreeWidget;
            tree->setHeaderLabels({QStringLiteral("Host Name")});
            for (const char *host : {"host1", "host2", "host3"})
                tree->addTopLevelItem(new QTreeWidgetItem(QStringList(QLatin1String(host))));
            tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
            subject = tree;
            break;
        }
        case Kind::Button:
        case Kind::AutoDefaultButton:
            subject = new QPushButton(QStringLiteral("Help"));
            break;
        }
        layout->addWidget(subject);
        layout->addWidget(elsewhere);
        window.resize(480, 160);
    }

    QRect subjectRect() const { return QRect(subject->mapTo(&window, QPoint(0, 0)), subject->size()); }
    // The subject as the window shows it now, and as a capture of the
    // window pictures it.
    QImage shown() { return window.grab().toImage().copy(subjectRect()); }
    QImage captured()
    {
        return Screenshots::capture(&window, false, false, QRect(), false)
            .toImage()
            .copy(subjectRect());
    }

    TextEditor::MimeDatabase mimes;
    QDialog window;
    QWidget *subject = nullptr;
    QPushButton *elsewhere = nullptr;
};

// The focus where the user put it with the keyboard (the look of focus
// frames in the style), a field's text selected where the kind has it. A
// dialog's button given the focus otherwise is its default while it has
// it.
void focusSubject(FocusWindow &shown, Kind kind)
{
    shown.subject->setFocus(Qt::OtherFocusReason);
    if (kind != Kind::AutoDefaultButton)
        shown.window.setAttribute(Qt::WA_KeyboardFocusChange);
    if (kind == Kind::Selection)
        static_cast<QLineEdit *>(shown.subject)->setSelection(13, 4);
    if (kind == Kind::SpinBox)
        static_cast<QSpinBox *>(shown.subject)->selectAll();
}

QString selectedText(const FocusWindow &shown)
{
    if (auto *field = qobject_cast<QLineEdit *>(shown.subject))
        return field->selectedText();
    if (auto *box = qobject_cast<QSpinBox *>(shown.subject))
        return box->findChild<QLineEdit *>()->selectedText();
    return QString();
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage two = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += one.pixel(x, y) != two.pixel(x, y);
    return differing;
}

// A script whose scenes grab the window as scenes do outside the capture.
class GrabbingScenes : public Screenshots
{
    Q_OBJECT

public:
    explicit GrabbingScenes(FocusWindow &shown)
        : Screenshots(nullptr, nullptr)
        , mShown(shown)
    {
    }

    QImage direct;
    QImage typed;

public slots:
    void grabsDirectly() { direct = mShown.shown(); }
    void aboutTyping()
    {
        const Typing typing;
        typed = mShown.shown();
    }

private:
    FocusWindow &mShown;
};

// Runs the scenes as start-up does, in the script's coroutine, until the
// script quits the event loop; false when it did not within the bound.
bool runScenes(Screenshots &script, const QString &names)
{
    Coroutine *run = Screenshots::createRun(&script, names);
    run->setAutoDelete(true);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    bound.start(30000);
    QTimer::singleShot(0, run, &Coroutine::cont);
    return QCoreApplication::exec() == 0;
}

} // namespace

class tst_FocusUnshown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captureShowsNoFocus_data();
    void captureShowsNoFocus();
    void runShowsNoFocusButWhileTyping();

private:
    int mFlashTime = 0;
};

void tst_FocusUnshown::initTestCase()
{
    // The style of the program's windows, and of its runs for pictures.
    QApplication::setStyle(new ProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))));
    mFlashTime = QApplication::cursorFlashTime();
}

void tst_FocusUnshown::init()
{
    // The text cursor drawn steadily: shown at every grab, whatever the
    // moment, where the focus shows.
    QApplication::setCursorFlashTime(0);
}

void tst_FocusUnshown::cleanup()
{
    QApplication::setCursorFlashTime(mFlashTime);
}

void tst_FocusUnshown::captureShowsNoFocus_data()
{
    QTest::addColumn<int>("kindValue");
    QTest::newRow("text field") << int(Kind::Text);
    QTest::newRow("text field with a selection") << int(Kind::Selection);
    QTest::newRow("spin box with its value selected") << int(Kind::SpinBox);
    QTest::newRow("code editor's cursor line") << int(Kind::Editor);
    QTest::newRow("tree's current row") << int(Kind::TreeRow);
    QTest::newRow("push button") << int(Kind::Button);
    QTest::newRow("dialog's button, the default while it has the focus")
        << int(Kind::AutoDefaultButton);
}

void tst_FocusUnshown::captureShowsNoFocus()
{
    QFETCH(int, kindValue);
    const Kind kind = Kind(kindValue);
    FocusWindow shown(kind);
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    shown.elsewhere->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(shown.elsewhere->hasFocus());
    const QImage unfocused = shown.shown();
    const QStyle *style = QApplication::style();
    const int cursorWidth = style->pixelMetric(QStyle::PM_TextCursorWidth);
    const int editorCursorWidth = shown.subject->property("cursorWidth").toInt();

    focusSubject(shown, kind);
    QTRY_VERIFY(shown.subject->hasFocus() || shown.subject->isAncestorOf(QApplication::focusWidget()));
    const QString selected = selectedText(shown);
    // The window shows its focus.
    QVERIFY(differingPixels(shown.shown(), unfocused) > 0);

    const QImage picture = shown.captured();

    QCOMPARE(differingPixels(picture, unfocused), 0);
    // The window is as it was: its focus, the selection, the style and the
    // editor's cursor, and it shows them again.
    QVERIFY(shown.subject->hasFocus() || shown.subject->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(selectedText(shown), selected);
    QCOMPARE(QApplication::style(), style);
    QCOMPARE(style->pixelMetric(QStyle::PM_TextCursorWidth), cursorWidth);
    QCOMPARE(shown.subject->property("cursorWidth").toInt(), editorCursorWidth);
    QVERIFY(differingPixels(shown.shown(), unfocused) > 0);
}

void tst_FocusUnshown::runShowsNoFocusButWhileTyping()
{
    FocusWindow shown(Kind::Text);
    shown.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&shown.window));
    shown.elsewhere->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(shown.elsewhere->hasFocus());
    const QImage unfocused = shown.shown();
    focusSubject(shown, Kind::Text);
    QTRY_VERIFY(shown.subject->hasFocus());
    const QImage focused = shown.shown();
    QVERIFY(differingPixels(focused, unfocused) > 0);
    QApplication::setCursorFlashTime(mFlashTime);
    GrabbingScenes script(shown);

    QVERIFY(runScenes(script, QStringLiteral("grabsDirectly,aboutTyping")));

    // A scene's own grab pictures no focus either.
    QCOMPARE(differingPixels(script.direct, unfocused), 0);
    // The typing scene's picture shows the field's focus and its cursor.
    QCOMPARE(differingPixels(script.typed, focused), 0);
    QCOMPARE(QApplication::cursorFlashTime(), mFlashTime);
    QApplication::setCursorFlashTime(0);
    QCOMPARE(differingPixels(shown.shown(), focused), 0);
}

SCENE_TEST_MAIN(tst_FocusUnshown)
#include "tst_focusunshown.moc"
