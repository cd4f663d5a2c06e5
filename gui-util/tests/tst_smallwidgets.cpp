/*
 * Runs Qt Test cases against four small widgets: a command link button whose width hint grows with
 * its description, a flat coloured one, a label that looks like a tool tip, and a list sized to
 * its items. The first button is mostly judged against a stock QCommandLinkButton with the same
 * font, icon and text, so the expected numbers follow the current style. Painting is judged by
 * rendering a widget to an image and reading single pixels. A slot ending in _data fills a table,
 * and the slot of the same name then runs once for each row.
 */
#include "gui-util/fixedheightlistwidget.h"
#include "gui-util/flatcommandlinkbutton.h"
#include "gui-util/tiplabel.h"
#include "gui-util/widercommandlinkbutton.h"

#include <QCommandLinkButton>
#include <QPainter>
#include <QToolTip>
#include <QtTest>

namespace {

// A QIcon made from one pixmap is not scaled up beyond it. The pixmap's side is therefore an input
// of its own, beside the icon size set on the button.
QIcon squareIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

// What the button paints by itself, over a transparent image.
QImage paintedAlone(QWidget *widget)
{
    // The format has an alpha channel, so pixels the widget leaves alone keep alpha 0 and can be
    // told from painted ones.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; unfilled, the untouched pixels would read as random
    // colours.
    image.fill(Qt::transparent);
    // The empty flags replace the default ones, which include DrawWindowBackground; with that, the
    // palette's window colour would cover the transparent pixels.
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

class tst_SmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void widerHintWithoutDescription();
    void widerHintFitsDescription();
    void widerFontSizeIsExplicit();
    void widerAnswersFollowTheirInputs_data();
    void widerAnswersFollowTheirInputs();
    void flatBackground_data();
    void flatBackground();
    void flatLineOnlyWhenHighlighted();
    void flatStaysUncheckedOnClick();
    void flatGeometry();
    void tipLabelWrapsRichTextOnly_data();
    void tipLabelWrapsRichTextOnly();
    void tipLabelLooksLikeToolTip();
    void tipLabelPaintsToolTipPanel();
    void fixedHeightListFollowsItems_data();
    void fixedHeightListFollowsItems();
};

void tst_SmallWidgets::widerHintWithoutDescription()
{
    WiderCommandLinkButton wider(QStringLiteral("Title"));
    QCommandLinkButton plain(QStringLiteral("Title"));
    // The wider button sets a font of its own, so the plain one must take it over before the two
    // hints can be compared.
    plain.setFont(wider.font());
    // QCommandLinkButton declares sizeHint protected in Qt 5, while it is public in QWidget. The
    // call is virtual, so the button's own version still answers.
    QCOMPARE(wider.sizeHint(), static_cast<QWidget &>(plain).sizeHint());
}

// The width must be the larger of the plain button's hint and the description on a single line,
// which needs its advance plus 32 for the icon plus 17. An advance of 2100, for instance, asks for
// 2149. The height stays that of the plain button.
void tst_SmallWidgets::widerHintFitsDescription()
{
    const QString description(300, QLatin1Char('x'));
    WiderCommandLinkButton wider(QStringLiteral("Title"), description);
    wider.setIcon(squareIcon(32));
    wider.setIconSize(QSize(32, 32));
    QCommandLinkButton plain(QStringLiteral("Title"), description);
    plain.setFont(wider.font());
    plain.setIcon(squareIcon(32));
    plain.setIconSize(QSize(32, 32));
    const int advance = wider.fontMetrics().horizontalAdvance(description);
    // A font giving one pixel or less for a character would make the comparison of widths below
    // say nothing.
    QVERIFY(advance > 300);
    QCOMPARE(wider.sizeHint().width(), std::max(static_cast<QWidget &>(plain).sizeHint().width(), advance + 32 + 17));
    QCOMPARE(wider.sizeHint().height(), static_cast<QWidget &>(plain).sizeHint().height());
}

void tst_SmallWidgets::widerFontSizeIsExplicit()
{
    WiderCommandLinkButton wider;
    QVERIFY(wider.testAttribute(Qt::WA_SetFont));
    // The resolve mask marks the size as explicitly set, so Qt keeps it when it merges the
    // button's font with an inherited one.
    QVERIFY(wider.font().resolve() & QFont::SizeResolved);
}

// Each row names the one setting that changes between two rounds of questions. The words are keys
// for the chain of comparisons in the test, so a new row needs a branch there too.
void tst_SmallWidgets::widerAnswersFollowTheirInputs_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << "";
    QTest::newRow("title") << "text";
    QTest::newRow("longer description") << "description";
    QTest::newRow("no description") << "no description";
    QTest::newRow("bigger font") << "font";
    QTest::newRow("bigger icon") << "icon size";
    QTest::newRow("another icon") << "icon";
}

// Looks for stale answers. One button is asked, changed and asked again, and must agree with a
// fresh button that saw only the final settings.
void tst_SmallWidgets::widerAnswersFollowTheirInputs()
{
    QFETCH(QString, change);
    // The settings of a button, before and after the change.
    struct Settings
    {
        QString text = QStringLiteral("&RUN");
        QString description = QStringLiteral("Run and debug a program.");
        int pointSize = 9;
        int iconSide = 20;
        // Kept apart from iconSide because the two can differ: a pixmap of 8 in an icon size of 20
        // gives an icon that is really 8 wide.
        int pixmapSide = 20;
    };
    // Both buttons get the same calls in the same order, so the questions asked in between are
    // what sets them apart. The font is copied from the button and changed only in its size, which
    // keeps the rest of it.
    auto apply = [](WiderCommandLinkButton &button, const Settings &settings) {
        button.setText(settings.text);
        button.setDescription(settings.description);
        QFont font = button.font();
        font.setPointSize(settings.pointSize);
        button.setFont(font);
        button.setIconSize(QSize(settings.iconSide, settings.iconSide));
        button.setIcon(squareIcon(settings.pixmapSide));
    };
    Settings before;
    Settings after = before;
    // The row "nothing" matches no branch and leaves after equal to before. The longer description
    // is 12 times the 11 characters of "many words ", so 132 characters, enough to break into
    // several lines at the narrow widths.
    if (change == QLatin1String("text"))
        after.text = QStringLiteral("&RUN A MUCH LONGER PROGRAM NAME");
    else if (change == QLatin1String("description"))
        after.description = QString(12, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("many words "));
    else if (change == QLatin1String("no description"))
        after.description.clear();
    else if (change == QLatin1String("font"))
        after.pointSize = 16;
    else if (change == QLatin1String("icon size"))
        after.iconSide = 64;
    else if (change == QLatin1String("icon"))
        after.pixmapSide = 8;

    WiderCommandLinkButton button;
    apply(button, before);
    // Several widths in turn show whether an answer kept for one is handed out for another.
    const QList<int> widths {90, 160, 400};
    // Asked (and kept) before the change.
    button.sizeHint();
    for (int width : widths)
        button.heightForWidth(width);
    // These setters have to drop whatever the questions above left behind.
    apply(button, after);

    // A new button answers without anything kept.
    WiderCommandLinkButton fresh;
    apply(fresh, after);
    QCOMPARE(button.sizeHint(), fresh.sizeHint());
    QCOMPARE(static_cast<QWidget &>(button).minimumSizeHint(),
             static_cast<QWidget &>(fresh).minimumSizeHint());
    for (int width : widths)
        QCOMPARE(button.heightForWidth(width), fresh.heightForWidth(width));
    // Asked again, the same answers.
    QCOMPARE(button.sizeHint(), fresh.sizeHint());
    // The last width asked was 400, so this goes back to 90 and must not get the height for 400.
    QCOMPARE(button.heightForWidth(widths.first()), fresh.heightForWidth(widths.first()));
    // And the same as the plain button's heights.
    QCommandLinkButton plain;
    // Font, icon size and icon come from the fresh button, which leaves only the two ways of
    // computing the height to differ.
    plain.setText(after.text);
    plain.setDescription(after.description);
    plain.setFont(fresh.font());
    plain.setIconSize(fresh.iconSize());
    plain.setIcon(fresh.icon());
    for (int width : widths)
        QCOMPARE(button.heightForWidth(width), static_cast<QWidget &>(plain).heightForWidth(width));
}

// Together the rows fix the order of precedence. Sunken shows for a button that is down or
// checked; pressed wins over it only while the mouse is over the button; raised is the fallback,
// also for a hovered or disabled button without a colour for that state.
void tst_SmallWidgets::flatBackground_data()
{
    QTest::addColumn<QString>("colours"); // which colours are set
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("expected"); // invalid: nothing painted

    // These must stay the same colours that the test passes to the setters, where they are written
    // out again.
    const QColor hover(Qt::yellow), sunken(Qt::blue), pressed(Qt::red), raised(Qt::gray), disabled(Qt::cyan);
    QTest::newRow("no colours, idle") << "" << "idle" << QColor();
    QTest::newRow("no colours, hovered") << "" << "hover" << QColor();
    QTest::newRow("hover only, hovered") << "hover" << "hover" << hover;
    QTest::newRow("hover only, idle") << "hover" << "idle" << QColor();
    QTest::newRow("sunken only, pressed") << "sunken" << "down" << sunken;
    QTest::newRow("sunken only, checked") << "sunken" << "checked" << sunken;
    QTest::newRow("pressed and sunken, pressed under mouse") << "pressed sunken" << "down hover" << pressed;
    QTest::newRow("pressed and sunken, pressed elsewhere") << "pressed sunken" << "down" << sunken;
    QTest::newRow("raised, idle") << "raised" << "idle" << raised;
    QTest::newRow("raised, hovered without hover colour") << "raised" << "hover" << raised;
    QTest::newRow("raised, disabled") << "raised" << "disabled" << raised;
    QTest::newRow("disabled colour, disabled") << "raised disabled" << "disabled" << disabled;
}

void tst_SmallWidgets::flatBackground()
{
    QFETCH(QString, colours);
    QFETCH(QString, state);
    QFETCH(QColor, expected);

    FlatCommandLinkButton button;
    button.setText(QStringLiteral("T"));
    button.resize(200, 60);
    // The keys are searched for inside the string, so "pressed sunken" sets two colours. No key
    // may therefore be part of another one.
    if (colours.contains(QLatin1String("hover")))
        button.setHoverColour(Qt::yellow);
    if (colours.contains(QLatin1String("sunken")))
        button.setSunkenColour(Qt::blue);
    if (colours.contains(QLatin1String("pressed")))
        button.setPressedColour(Qt::red);
    if (colours.contains(QLatin1String("raised")))
        button.setRaisedColour(Qt::gray);
    if (colours.contains(QLatin1String("disabled")))
        button.setDisabledColour(Qt::cyan);
    // Setting the attribute stands in for a real pointer, so the button need not be shown.
    if (state.contains(QLatin1String("hover")))
        button.setAttribute(Qt::WA_UnderMouse, true);
    if (state.contains(QLatin1String("down")))
        button.setDown(true);
    if (state.contains(QLatin1String("checked"))) {
        // setChecked does nothing on a button that is not checkable, so the order matters.
        button.setCheckable(true);
        button.setChecked(true);
    }
    if (state.contains(QLatin1String("disabled")))
        button.setEnabled(false);

    const QImage image = paintedAlone(&button);
    // At x = 198, y = 2 of the 200 by 60 button, far from the short title at the left.
    const QColor corner = image.pixelColor(button.width() - 2, 2);
    // A colour read from an image is valid even where nothing was painted, so an invalid one can't
    // be compared directly; the alpha is checked instead.
    if (expected.isValid())
        QCOMPARE(corner, expected);
    else
        QCOMPARE(corner.alpha(), 0);
}

// The line colour is set from the start, yet the bottom row, y = 59, stays gray until the button
// is under the mouse. The line then reaches both bottom corners, and y = 58 is already hover
// yellow, so it is one pixel thick.
void tst_SmallWidgets::flatLineOnlyWhenHighlighted()
{
    FlatCommandLinkButton button;
    button.resize(200, 60);
    button.setRaisedColour(Qt::gray);
    button.setHoverColour(Qt::yellow);
    button.setLineColour(Qt::black);
    const int bottom = button.height() - 1;
    QCOMPARE(paintedAlone(&button).pixelColor(100, bottom), QColor(Qt::gray));
    button.setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = paintedAlone(&button);
    QCOMPARE(hovered.pixelColor(0, bottom), QColor(Qt::black));
    QCOMPARE(hovered.pixelColor(button.width() - 1, bottom), QColor(Qt::black));
    QCOMPARE(hovered.pixelColor(100, bottom - 1), QColor(Qt::yellow));
}

// A click is reported but leaves the checked state to the program, where a stock checkable button
// would toggle. The second click checks the other direction: a checked button is not unchecked
// either.
void tst_SmallWidgets::flatStaysUncheckedOnClick()
{
    FlatCommandLinkButton button;
    button.resize(200, 60);
    button.setCheckable(true);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!button.isChecked());
    button.setChecked(true);
    QVERIFY(button.isChecked());
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(button.isChecked());
}

void tst_SmallWidgets::flatGeometry()
{
    FlatCommandLinkButton button;
    button.resize(300, 80);
    button.setIcon(squareIcon(64));
    button.setIconSize(QSize(64, 64));
    const QFont title = button.titleFont();
    QCOMPARE(title.weight(), 75);
    QCOMPARE(title.pointSizeF(), 9.0);
    QCOMPARE(button.descriptionFont().pointSizeF(), 9.0);
    // The text starts at 64 + 13 = 77, the left edge of the rectangles below.
    QCOMPARE(button.textOffset(), 64 + 13);
    const int titleHeight = QFontMetrics(title).height();
    QCOMPARE(button.descriptionOffset(), titleHeight + 10);

    // Without a description the title is centred on the icon.
    QCOMPARE(button.titleRect(), QRect(QPoint(77, 10 + std::max(0, (64 - titleHeight) / 2)), QPoint(295, 79)));
    // A description moves the title up to the top margin. With a title 16 high it goes from 10 +
    // (64 - 16) / 2 = 34 to 10, and the description starts right below it at 26. A QRect made of
    // two points includes both, so 79 is the last row of the 80.
    button.setDescription(QStringLiteral("what it does"));
    QCOMPARE(button.titleRect(), QRect(QPoint(77, 10), QPoint(295, 79)));
    QCOMPARE(button.descriptionRect(), QRect(QPoint(77, titleHeight + 10), QPoint(295, 79)));
}

void tst_SmallWidgets::tipLabelWrapsRichTextOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");
    QTest::newRow("plain") << QStringLiteral("int x = 3") << false;
    QTest::newRow("rich") << QStringLiteral("<b>int</b> x") << true;
}

void tst_SmallWidgets::tipLabelWrapsRichTextOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    TipLabel label(text);
    QCOMPARE(label.wordWrap(), wraps);
    // The text must come back unchanged, so wrapping is decided without rewriting it.
    QCOMPARE(label.text(), text);
}

void tst_SmallWidgets::tipLabelLooksLikeToolTip()
{
    TipLabel label(QStringLiteral("value = 42"));
    QVERIFY(!label.isVisible());
    QCOMPARE(label.windowType(), Qt::ToolTip);
    // This flag keeps the label a window of its own even if its parent is embedded in a graphics
    // scene.
    QVERIFY(label.windowFlags() & Qt::BypassGraphicsProxyWidget);
    QCOMPARE(label.foregroundRole(), QPalette::ToolTipText);
    QCOMPARE(label.backgroundRole(), QPalette::ToolTipBase);
    QCOMPARE(label.frameStyle(), int(QFrame::NoFrame));
    QCOMPARE(label.indent(), 1);
    QVERIFY(label.hasMouseTracking());
    const QFontMetrics fm(label.font());
    // The label is one pixel wider than its hint and, for some fonts, one higher. Descent 2 with
    // ascent 12 adds a row; descent 3, or ascent 10, adds none.
    const int extraHeight = fm.descent() == 2 && fm.ascent() >= 11 ? 1 : 0;
    QCOMPARE(label.size(), label.sizeHint() + QSize(1, extraHeight));
}

void tst_SmallWidgets::tipLabelPaintsToolTipPanel()
{
    QPalette palette = QToolTip::palette();
    const QPalette previous = palette;
    palette.setColor(QPalette::ToolTipBase, QColor(255, 249, 221));
    QToolTip::setPalette(palette);
    TipLabel label(QStringLiteral("value = 42"));
    // Restored before the picture is taken, so the colour expected below has to be the one the
    // label took when it was built. It also means that a failed check, which leaves the function
    // at once, can't pass the changed palette on to later cases.
    QToolTip::setPalette(previous);
    const QImage picture = label.grab().toImage();
    // Inside, below the text, the tool-tip colour; the edge is the frame.
    const QColor inside = picture.pixelColor(picture.width() - 3, picture.height() / 2);
    QCOMPARE(inside, QColor(255, 249, 221));
    // The frame's colour is up to the style, so it is only required to differ from the inside.
    QVERIFY(picture.pixelColor(0, picture.height() / 2) != inside);
    QVERIFY(picture.pixelColor(picture.width() / 2, 0) != inside);
}

void tst_SmallWidgets::fixedHeightListFollowsItems_data()
{
    QTest::addColumn<bool>("leftToRight");
    QTest::newRow("left to right fixes the height") << true;
    QTest::newRow("top to bottom fixes the width") << false;
}

void tst_SmallWidgets::fixedHeightListFollowsItems()
{
    QFETCH(bool, leftToRight);
    FixedHeightListWidget list;
    list.setFlow(leftToRight ? QListView::LeftToRight : QListView::TopToBottom);
    // "Across" is the direction the list fixes to its items, the height for a left-to-right flow;
    // "along" is the one it scrolls in. With these two, both rows share the same checks.
    const auto across = [&](const QSize &s) { return leftToRight ? s.height() : s.width(); };
    const auto along = [&](const QSize &s) { return leftToRight ? s.width() : s.height(); };

    const QSize empty = list.minimumSizeHint();
    QCOMPARE(list.sizeHint(), empty);
    // The empty list counts one pixel for its items and leaves the other
    // direction to the scroll area.
    QCOMPARE(along(empty), along(list.QAbstractScrollArea::minimumSizeHint()));

    // Giving the list as parent appends the item and makes the list its owner, so it is not
    // deleted here.
    auto *item = new QListWidgetItem(QStringLiteral("a"), &list);
    item->setSizeHint(QSize(120, 50));
    const QSize one = list.minimumSizeHint();
    // The one pixel counted for the empty list is replaced, not added to: the hint grows by 50 - 1
    // = 49 in height, or by 120 - 1 = 119 in width.
    QCOMPARE(across(one), across(empty) + (leftToRight ? 50 : 120) - 1);
    QCOMPARE(along(one), along(empty));

    auto *smaller = new QListWidgetItem(QStringLiteral("b"), &list);
    // The largest item decides. At 10 by 10 this one must neither shrink the hint nor add to it.
    smaller->setSizeHint(QSize(10, 10));
    QCOMPARE(list.sizeHint(), one);
}

// Makes a QApplication, which widgets need. The moc output is included below because the Q_OBJECT
// class is declared in a source file.
QTEST_MAIN(tst_SmallWidgets)
#include "tst_smallwidgets.moc"
