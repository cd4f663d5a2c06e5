// The application style's own answers, and that it passes the rest through.
#include "common/projectfiles/proxystyle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <memory>

// Sets a ProxyStyle built around one fusion style against a second, plain fusion instance.
// Expected values are thus either fixed numbers or whatever fusion answers on this machine, so the
// tests don't depend on fonts or sizes.
class TestProxyStyle : public QObject
{
    Q_OBJECT

private slots:
    void styleHints_data();
    void styleHints();
    void dockSeparator();
    void checkBoxWithoutText();
    void groupBoxTitleWhole_data();
    void groupBoxTitleWhole();
    void standardIconsAreKept();
    void titleBarIconsWithAnOption_data();
    void titleBarIconsWithAnOption();
};

void TestProxyStyle::styleHints_data()
{
    // Hints and their answers travel as plain int, which needs no metatype registration for the
    // enums; the test casts the hint back.
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("expected");
    QTest::newRow("highlight on focus") << int(QStyle::SH_ItemView_ChangeHighlightOnFocus) << 0;
    QTest::newRow("button icons") << int(QStyle::SH_DialogButtonBox_ButtonsHaveIcons) << 0;
    QTest::newRow("button layout")
        << int(QStyle::SH_DialogButtonLayout) << int(QDialogButtonBox::KdeLayout);
    QTest::newRow("message box text")
        << int(QStyle::SH_MessageBox_TextInteractionFlags)
        << int(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
}

void TestProxyStyle::styleHints()
{
    QFETCH(int, hint);
    QFETCH(int, expected);
    ProxyStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    QCOMPARE(style.styleHint(QStyle::StyleHint(hint)), expected);
}

void TestProxyStyle::dockSeparator()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ProxyStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    // One of the style's own answers, a fixed width in pixels, unlike the two below, which must
    // match the plain style.
    QCOMPARE(style.pixelMetric(QStyle::PM_DockWidgetSeparatorExtent), 6);
    // Everything else is the base style's.
    QCOMPARE(style.pixelMetric(QStyle::PM_ButtonMargin),
             fusion->pixelMetric(QStyle::PM_ButtonMargin));
    QCOMPARE(style.styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition),
             fusion->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition));
}

void TestProxyStyle::checkBoxWithoutText()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    ProxyStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    // The option starts without text, which is the case that gets extra room: if fusion answers w
    // by h, w + 2 by h is expected.
    QStyleOptionButton option;
    const QSize contents(13, 13);
    const QSize base = fusion->sizeFromContents(QStyle::CT_CheckBox, &option, contents, nullptr);
    QCOMPARE(style.sizeFromContents(QStyle::CT_CheckBox, &option, contents, nullptr),
             base + QSize(2, 0));
    // With a text the extra two pixels must be gone, so labelled check boxes keep the base size.
    option.text = QStringLiteral("Enabled");
    QCOMPARE(style.sizeFromContents(QStyle::CT_CheckBox, &option, contents, nullptr),
             fusion->sizeFromContents(QStyle::CT_CheckBox, &option, contents, nullptr));
}

void TestProxyStyle::groupBoxTitleWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << QStringLiteral("Heap Overflow/Underflow Detection")
                          << int(Qt::AlignLeft);
    QTest::newRow("right") << QStringLiteral("Heap Overflow/Underflow Detection")
                           << int(Qt::AlignRight);
    // The ampersand marks the shortcut letter and isn't drawn, so this title is narrower on screen
    // than its characters suggest.
    QTest::newRow("mnemonic") << QStringLiteral("&Advanced settings of the heap")
                              << int(Qt::AlignLeft);
}

// The title's place holds the text as it is drawn, on the side it is
// aligned to and inside the box.
void TestProxyStyle::groupBoxTitleWhole()
{
    QFETCH(QString, title);
    QFETCH(int, alignment);
    // A widget does not own the style it is given: the style outlives it.
    ProxyStyle proxy(QStyleFactory::create(QStringLiteral("fusion")));
    ProxyStyle *style = &proxy;
    QGroupBox box;
    box.setStyle(style);
    box.setTitle(title);
    box.setAlignment(Qt::Alignment(alignment));
    // Wide enough for the titles to fit with space to spare, so a label cut short is the style's
    // doing and not the box's.
    box.resize(600, 100);
    QStyleOptionGroupBox option;
    // The option is filled by hand because the group box's own initStyleOption is protected. Text,
    // alignment and the label subcontrol are set here, as initFrom knows only what all widgets
    // share.
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    const QRect label
        = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // Measured with TextShowMnemonic so that the ampersand takes no width; counting it would ask
    // for more room than the drawn title needs.
    const int drawn = option.fontMetrics.size(Qt::TextShowMnemonic, title).width();
    // The message gives both widths, because a bare failure wouldn't tell how much of the title is
    // lost.
    QVERIFY2(label.width() >= drawn,
             qPrintable(QStringLiteral("%1 for %2").arg(label.width()).arg(drawn)));
    QVERIFY(box.rect().contains(label));
    // The middle of the box is at 300, and the centre of the label has to fall on the side the
    // title is aligned to.
    if (alignment == Qt::AlignRight)
        QVERIFY(label.center().x() > box.width() / 2);
    else
        QVERIFY(label.center().x() < box.width() / 2);
}

void TestProxyStyle::standardIconsAreKept()
{
    ProxyStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    // Icons from two styles never share a cache key, so across styles they are compared by their
    // pixels.
    const auto image = [](const QIcon &icon) { return icon.pixmap(16).toImage(); };

    const QIcon first = style.standardIcon(QStyle::SP_TitleBarCloseButton);
    QVERIFY(!first.isNull());
    // An equal cache key means that the very same icon came back and no new one was drawn.
    QCOMPARE(style.standardIcon(QStyle::SP_TitleBarCloseButton).cacheKey(), first.cacheKey());
    QCOMPARE(image(first), image(plain->standardIcon(QStyle::SP_TitleBarCloseButton)));

    // Each direction keeps its own: the back arrow points the other way.
    const QImage leftToRight = image(style.standardIcon(QStyle::SP_ArrowBack));
    // The direction belongs to the whole application, so it is set back below before the next
    // checks and the tests that follow.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QImage rightToLeft = image(style.standardIcon(QStyle::SP_ArrowBack));
    QCOMPARE(rightToLeft, image(plain->standardIcon(QStyle::SP_ArrowBack)));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    QVERIFY(rightToLeft != leftToRight);
    // After the switch back the first picture has to return; an icon kept without regard to
    // direction would still point the other way.
    QCOMPARE(image(style.standardIcon(QStyle::SP_ArrowBack)), leftToRight);

    // An option is answered anew, in its own direction.
    QStyleOption option;
    // The application runs left to right here while the option says right to left, and the option
    // wins.
    option.direction = Qt::RightToLeft;
    QCOMPARE(image(style.standardIcon(QStyle::SP_ArrowBack, &option)),
             image(plain->standardIcon(QStyle::SP_ArrowBack, &option)));
}

void TestProxyStyle::titleBarIconsWithAnOption_data()
{
    QTest::addColumn<int>("icon");
    QTest::newRow("float") << int(QStyle::SP_TitleBarNormalButton);
    QTest::newRow("close") << int(QStyle::SP_TitleBarCloseButton);
    QTest::newRow("tool bar extension")
        << int(QStyle::SP_ToolBarHorizontalExtensionButton);
    QTest::newRow("vertical tool bar extension")
        << int(QStyle::SP_ToolBarVerticalExtensionButton);
}

// A dock or tool bar asks for its buttons' icons with its own option: they are kept by
// direction, and each is what the base style draws for that option.
void TestProxyStyle::titleBarIconsWithAnOption()
{
    QFETCH(int, icon);
    const auto which = QStyle::StandardPixmap(icon);
    ProxyStyle style(QStyleFactory::create(QStringLiteral("fusion")));
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    // Renders 4 sizes in 4 modes and 2 states, 32 images per icon, so that a difference in a
    // disabled or selected variant isn't missed.
    const auto images = [](const QIcon &answer) {
        QList<QImage> all;
        for (int size : {12, 16, 32, 64}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                for (QIcon::State state : {QIcon::Off, QIcon::On})
                    all.append(answer.pixmap(size, mode, state).toImage());
            }
        }
        return all;
    };

    // Colours far from the default, so that an icon which took them from the option's palette
    // would look different.
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::yellow);
    struct Case
    {
        Qt::LayoutDirection direction;
        QStyle::State state;
        QPalette palette;
    };
    // Three cases run left to right and two right to left. Within a direction only state and
    // palette change, and these must not lead to a new icon.
    const QList<Case> cases = {
        {Qt::LeftToRight, QStyle::State_Enabled, QPalette()},
        {Qt::LeftToRight, QStyle::State_None, dark},
        {Qt::LeftToRight, QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken, dark},
        {Qt::RightToLeft, QStyle::State_Enabled, QPalette()},
        {Qt::RightToLeft, QStyle::State_None, dark},
    };
    // The key seen for each direction, left to right first. Zero stands for none yet, which works
    // because only a null icon has that key and null is ruled out before.
    qint64 kept[2] = {0, 0};
    for (const Case &one : cases) {
        QStyleOption option;
        option.direction = one.direction;
        option.state = one.state;
        option.palette = one.palette;
        option.rect = QRect(0, 0, 200, 20);
        const QIcon answer = style.standardIcon(which, &option);
        QVERIFY(!answer.isNull());
        // Handing out one icon for a whole direction is right only as long as the base style draws
        // the same for every state and palette; this comparison is what would notice a change.
        QCOMPARE(images(answer), images(plain->standardIcon(which, &option)));
        qint64 &key = kept[one.direction == Qt::RightToLeft ? 1 : 0];
        if (key)
            QCOMPARE(answer.cacheKey(), key);
        // The first case of a direction sets the key, and each later one has to match it.
        key = answer.cacheKey();
    }
    // Had both directions shared one kept icon, the comparisons above could still pass for a
    // symmetric picture, so the keys are compared as well.
    QVERIFY(kept[0] != kept[1]);
    // Asked without an option, it is the base style's answer without one.
    QCOMPARE(images(style.standardIcon(which)), images(plain->standardIcon(which)));
}

// Styles, widgets and pixmaps need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestProxyStyle)
#include "tst_proxystyle.moc"
