/*
 * Checks that a button reached with the Tab key draws the style's focus frame and that the frame
 * goes when focus leaves. The test puts a line edit and the button in one window, moves focus
 * between them with key presses and grabs the button in each state. Two things are compared: the
 * rectangles that FocusFrameStyle collected while the button painted, and the grabbed images.
 */
#include "gui-util/detailsbutton.h"
#include "gui-util/flatcommandlinkbutton.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Passes everything to Fusion and notes the focus frames drawn for a widget.
class FocusFrameStyle : public QProxyStyle
{
public:
    FocusFrameStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The rectangle is noted before the call is passed on, so drawing itself is unchanged and
        // the images stay comparable.
        if (element == PE_FrameFocusRect && widget == watched)
            frames.append(option->rect);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    const QWidget *watched = nullptr;
    // Mutable because drawPrimitive is const but has to append here.
    mutable QVector<QRect> frames;
};

std::unique_ptr<QAbstractButton> makeButton(const QString &kind)
{
    if (kind == QLatin1String("details"))
        return std::make_unique<DetailsButton>();
    auto flat = std::make_unique<FlatCommandLinkButton>();
    flat->setText(QStringLiteral("Open a file"));
    flat->setDescription(QStringLiteral("Choose a program to debug"));
    return flat;
}

} // namespace

class tst_KeyboardFocus : public QObject
{
    Q_OBJECT

private slots:
    void focusFrameWhenTabbedTo_data();
    void focusFrameWhenTabbedTo();
};

void tst_KeyboardFocus::focusFrameWhenTabbedTo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("details button") << "details";
    QTest::newRow("flat command link") << "flat";
}

// Tabbing to the button shows the style's focus frame inside it; without the
// focus there is none.
void tst_KeyboardFocus::focusFrameWhenTabbedTo()
{
    QFETCH(QString, kind);
    FocusFrameStyle style; // outlives the button
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(edit);
    // Ownership passes from the unique_ptr to the window through setParent. The window is declared
    // after the style, so it is destroyed first and takes the button with it.
    QAbstractButton *button = makeButton(kind).release();
    button->setParent(&window);
    layout->addWidget(button);
    style.watched = button;
    button->setStyle(&style);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts in the edit so that a single Tab has the button as its next stop.
    edit->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 5000);

    const QImage unfocused = button->grab().toImage();
    // Not cleared beforehand, so a frame drawn while the window was being shown fails the test
    // too.
    QVERIFY(style.frames.isEmpty());

    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(button->hasFocus(), 5000);
    // Gaining focus may already have caused a repaint. Clearing here means that the frames checked
    // below come from this grab.
    style.frames.clear();
    const QImage focused = button->grab().toImage();
    QVERIFY(!style.frames.isEmpty());
    for (const QRect &frame : qAsConst(style.frames))
        QVERIFY(button->rect().contains(frame));
    QVERIFY(focused != unfocused);

    // Focus elsewhere again: the frame goes.
    QTest::keyClick(button, Qt::Key_Backtab);
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 5000);
    style.frames.clear();
    QCOMPARE(button->grab().toImage(), unfocused);
    QVERIFY(style.frames.isEmpty());
}

QTEST_MAIN(tst_KeyboardFocus)
#include "tst_keyboardfocus.moc"
