/*
 * Drives DetailsWidget, DetailsButton and FadingPanel through their public calls and simulated
 * mouse clicks, and checks signals, visibility and rendered pictures. Most panel cases start from
 * the Panel fixture, which shows a panel and looks up its inner button, check box and labels, so
 * that a test can compare what the panel reports with what its parts do. Signal spies are created
 * just before the step they measure, since they count from their creation on. Within a case the
 * steps build on one another, so their order matters.
 */
#include "gui-util/detailsbutton.h"
#include "gui-util/detailswidget.h"
#include "gui-util/fadingpanel.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A shown panel together with its inner parts, found as child objects. The pointers belong to the
// panel and are valid as long as it lives.
struct Panel
{
    Panel()
    {
        panel.resize(400, 200);
        // isVisible() is true just for widgets whose ancestors are shown too, so the visibility
        // checks need the panel on screen.
        panel.show();
        button = panel.findChild<DetailsButton *>();
        checkBox = panel.findChild<QCheckBox *>();
        const auto labels = panel.findChildren<QLabel *>();
        for (QLabel *l : labels) {
            // The two labels are told apart by the class name in the meta-object. QByteArray makes
            // this a comparison of the characters, not of two pointers.
            if (l->metaObject()->className() == QByteArray("DetailsWidgetLabel"))
                summary = l;
            else
                additional = l;
        }
    }
    // Clicks 3 pixels in from the right edge, unlike the link test, which aims near the left edge
    // where its link text begins.
    void clickSummary() { QTest::mouseClick(summary, Qt::LeftButton, {}, QPoint(summary->width() - 3, 5)); }

    DetailsWidget panel;
    DetailsButton *button = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *summary = nullptr;
    QLabel *additional = nullptr;
};

} // namespace

// Each test slot builds its own widgets, so no test depends on another having run. Qt Test finds
// the private slots by itself and feeds the rows of a slot ending in _data to the slot of the same
// name without that ending.
class tst_DetailsWidget : public QObject
{
    Q_OBJECT

private slots:
    void newPanel();
    void detailsWidgetExpands();
    void checkBoxGatesDetails();
    void isCheckedNeedsCheckBox();
    void summaryClicks();
    void summaryLinkOnlyActivates();
    void longSummaryIsElided_data();
    void longSummaryIsElided();
    void buttonVisibilityIsDeferred();
    void additionalSummary();
    void noSummaryState();
    void disablingButtonCollapses();
    void customButtonTexts();
    void buttonRedrawnWhenTextChanges();
    void buttonCacheBoundedWhileResized();
    void replacingDetailsWidgetDeletesOld();
    void widgetsDeletedByClient();
    void fadingPanel();
};

// Without a details widget there is nothing to open: the button is not checkable, its text ends in
// dots, and a click is reported through detailsClicked while the state stays Collapsed.
void tst_DetailsWidget::newPanel()
{
    Panel p;
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);
    QVERIFY(!p.panel.useCheckBox());
    QVERIFY(!p.checkBox->isVisible());
    QVERIFY(p.summary->isVisible());
    QVERIFY(p.button->isVisible());
    QVERIFY(!p.button->isCheckable());
    QCOMPARE(p.button->detailButtonText(), QStringLiteral("Details..."));
    QCOMPARE(p.button->text(), QStringLiteral("Details..."));
    // The framed background: a dark outer edge inside a light inner one.
    const QImage image = p.panel.grab().toImage();
    // Compares columns 0 and 1 halfway down, away from the corners.
    QVERIFY(image.pixelColor(0, image.height() / 2).lightness() < image.pixelColor(1, image.height() / 2).lightness());
    QSignalSpy clicked(&p.panel, &DetailsWidget::detailsClicked);
    QSignalSpy expanded(&p.panel, &DetailsWidget::expanded);
    QTest::mouseClick(p.button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(expanded.count(), 0);
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);
}

void tst_DetailsWidget::detailsWidgetExpands()
{
    Panel p;
    auto *w = new QLabel(QStringLiteral("details"));
    // A margin of -1 asks for the default, which the next check shows to be 6 on each side. An
    // explicit 3 is kept as it is in checkBoxGatesDetails().
    p.panel.setWidget(w, -1);
    QCOMPARE(w->contentsMargins(), QMargins(6, 6, 6, 6));
    QVERIFY(!w->isVisible());
    // Once there is something to open, the default text loses its dots.
    QCOMPARE(p.button->detailButtonText(), QStringLiteral("Details"));
    QSignalSpy expanded(&p.panel, &DetailsWidget::expanded);
    QSignalSpy clicked(&p.panel, &DetailsWidget::detailsClicked);
    QTest::mouseClick(p.button, Qt::LeftButton);
    QCOMPARE(p.panel.state(), DetailsWidget::Expanded);
    QVERIFY(p.panel.isExpanded());
    QVERIFY(w->isVisible());
    QCOMPARE(expanded.count(), 1);
    QCOMPARE(expanded.at(0).at(0).toBool(), true);
    QCOMPARE(clicked.count(), 1); // the button's click always reports
    QTest::mouseClick(p.button, Qt::LeftButton);
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);
    // The spy holds both changes by now: entry 0 is the opening with true, entry 1 the closing
    // with false.
    QCOMPARE(expanded.count(), 2);
    QCOMPARE(expanded.at(1).at(0).toBool(), false);
    QVERIFY(!w->isVisible());
}

// While the check box is in use and unchecked, the details stay hidden and the button and tool
// widget are disabled, whatever state is set.
void tst_DetailsWidget::checkBoxGatesDetails()
{
    Panel p;
    auto *w = new QLabel(QStringLiteral("details"));
    auto *tool = new QLabel(QStringLiteral("tool"));
    p.panel.setWidget(w, 3);
    QCOMPARE(w->contentsMargins(), QMargins(3, 3, 3, 3));
    p.panel.setToolWidget(tool);
    p.panel.setUseCheckBox(true);
    QVERIFY(p.checkBox->isVisible());
    // The state is set to Expanded, yet the widget must not appear, because the box is still
    // unchecked.
    p.panel.setState(DetailsWidget::Expanded);
    QVERIFY(!w->isVisible());
    QVERIFY(!p.button->isEnabled());
    QVERIFY(!p.panel.detailButtonEnabled());
    QVERIFY(!tool->isEnabled());
    // Collapsed again before the spies start, so that the one expanded signal counted below comes
    // from checking the box.
    p.panel.setState(DetailsWidget::Collapsed);
    QSignalSpy expanded(&p.panel, &DetailsWidget::expanded);
    QSignalSpy checked(&p.panel, &DetailsWidget::checked);
    p.panel.setChecked(true);
    QCOMPARE(checked.count(), 1);
    QCOMPARE(p.panel.state(), DetailsWidget::Expanded);
    QCOMPARE(expanded.count(), 1);
    QVERIFY(w->isVisible());
    QVERIFY(p.button->isEnabled());
    QVERIFY(tool->isEnabled());
    p.panel.setChecked(false);
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);
    QVERIFY(!w->isVisible());
}

// isChecked() combines two things: the box is checked and it is in use. A check set while the box
// is unused is remembered and shows up once setUseCheckBox(true) is called.
void tst_DetailsWidget::isCheckedNeedsCheckBox()
{
    Panel p;
    p.panel.setChecked(true);
    QVERIFY(p.checkBox->isChecked());
    QVERIFY(!p.panel.isChecked());
    p.panel.setUseCheckBox(true);
    QVERIFY(p.panel.isChecked());
    p.panel.setUseCheckBox(false);
    QVERIFY(!p.panel.isChecked());
    QVERIFY(!p.checkBox->isVisible());
}

// One panel goes through the targets of a summary click in turn: a bare report, the panel, the
// check box, the panel again when the box is disabled, and at last nothing.
void tst_DetailsWidget::summaryClicks()
{
    Panel p;
    p.panel.setSummaryText(QStringLiteral("Summary of the settings"));
    QSignalSpy clicked(&p.panel, &DetailsWidget::detailsClicked);
    p.clickSummary(); // no details widget: reports a details click
    QCOMPARE(clicked.count(), 1);

    p.panel.setWidget(new QLabel(QStringLiteral("details")));
    p.clickSummary(); // toggles the panel
    QCOMPARE(p.panel.state(), DetailsWidget::Expanded);
    p.clickSummary();
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);

    p.panel.setUseCheckBox(true);
    p.clickSummary(); // toggles the check box, which expands
    QVERIFY(p.panel.isChecked());
    QCOMPARE(p.panel.state(), DetailsWidget::Expanded);

    // The panel is expanded and checked at this point, so a click that falls through to the panel
    // collapses it and leaves the check as it was.
    p.panel.setCheckBoxEnabled(false);
    QVERIFY(!p.panel.checkBoxEnabled());
    p.clickSummary(); // the box cannot be toggled: the panel toggles
    QVERIFY(p.panel.isChecked());
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);

    p.panel.setToggleDetailsOnSummaryBarClicks(false);
    p.clickSummary();
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);
    // Still the single report from the first click, made before there was a details widget. The
    // summary clicks that toggled something did not add to it.
    QCOMPARE(clicked.count(), 1);
}

// A click on a link in the summary goes to linkActivated with the link's target, here "go", and
// must not count as a details click as well.
void tst_DetailsWidget::summaryLinkOnlyActivates()
{
    Panel p;
    p.panel.setSummaryText(QStringLiteral("<a href=\"go\">WWWWWWWWWWWWWWWWWWWW</a> rest"));
    QSignalSpy link(&p.panel, &DetailsWidget::linkActivated);
    QSignalSpy clicked(&p.panel, &DetailsWidget::detailsClicked);
    // 15 pixels into the label's contents lands inside the run of wide letters that forms the
    // link; half the height meets the text line.
    const QPoint onLink(p.summary->contentsRect().left() + 15, p.summary->height() / 2);
    QTest::mousePress(p.summary, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(p.summary, Qt::LeftButton, {}, onLink);
    QCOMPARE(link.count(), 1);
    QCOMPARE(link.at(0).at(0).toString(), QStringLiteral("go"));
    QCOMPARE(clicked.count(), 0);
}

// The rows pair the same wording, with and without markup, with a width of 300, where it must be
// shortened, and 1400, where it fits whole.
void tst_DetailsWidget::longSummaryIsElided_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("elided");
    const QString rich = QStringLiteral("<b>Memory Debugging:</b> Fast, No guard pages, "
                                        "Backtraces, Preload the memory debugging library");
    const QString plain = QStringLiteral("Memory Debugging: Fast, No guard pages, Backtraces, "
                                         "Preload the memory debugging library");
    const QString link = QStringLiteral("<a href=\"go\">Memory Debugging</a>: Fast, No guard "
                                        "pages, Backtraces, Preload the memory debugging library");
    QTest::newRow("rich, narrow") << rich << 300 << true;
    QTest::newRow("plain, narrow") << plain << 300 << true;
    QTest::newRow("link, narrow") << link << 300 << true;
    QTest::newRow("rich, wide") << rich << 1400 << false;
    QTest::newRow("plain, wide") << plain << 1400 << false;
}

// A summary wider than its bar ends in an ellipsis before the details
// button, with the whole of it as the tip; one that fits shows whole.
void tst_DetailsWidget::longSummaryIsElided()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, elided);
    // As in the run dialogs: the column of panels does not widen for a
    // summary.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *panel = new DetailsWidget;
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(panel);
    panel->setSummaryText(text);
    host.resize(width, 100);
    host.show();
    // Showing and resizing a window may take effect later, so the test waits for the window and
    // for its real width before it looks at the layout.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_COMPARE(host.width(), width);
    auto *button = panel->findChild<DetailsButton *>();
    QLabel *summary = nullptr;
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (label->metaObject()->className() == QByteArray("DetailsWidgetLabel"))
            summary = label;
    }
    QVERIFY(button);
    QVERIFY(summary);
    // The panel keeps returning the full text even while the label shows a shortened one.
    QCOMPARE(panel->summaryText(), text);
    // The label ends before the button and its text fits in it.
    QTRY_VERIFY(summary->geometry().right() < button->geometry().left());
    // Lays the label's text out a second time with the same font and no document margin, so that
    // its ideal width can be compared directly with the room inside the label.
    QTextDocument shown;
    shown.setDefaultFont(summary->font());
    shown.setDocumentMargin(0);
    if (Qt::mightBeRichText(summary->text()))
        shown.setHtml(summary->text());
    else
        shown.setPlainText(summary->text());
    QTextDocument whole;
    // The plain rows contain no markup, so reading them as HTML gives back the same words, and one
    // path serves all rows.
    whole.setHtml(text);
    const QString wholeText = whole.toPlainText();
    const QString shownText = shown.toPlainText();
    const QMargins margins = summary->contentsMargins();
    QVERIFY2(shown.idealWidth() <= summary->width() - margins.left() - margins.right(),
             qPrintable(shownText));
    if (elided) {
        QVERIFY2(shownText.endsWith(QChar(0x2026)), qPrintable(shownText));
        // An ellipsis alone would pass the check above; more than 10 characters means that a
        // useful part of the text is left.
        QVERIFY2(shownText.size() > 10, qPrintable(shownText));
        // chopped(1) takes off the ellipsis and trimmed() a space left before it. "Memory
        // Debugging: Fast,…" becomes "Memory Debugging: Fast,", which must be the beginning of the
        // whole text.
        QVERIFY2(wholeText.startsWith(shownText.chopped(1).trimmed()), qPrintable(shownText));
        QCOMPARE(summary->toolTip(), text);
        // Room enough again: the whole text, and no tip.
        host.resize(1400, 100);
        // Polled, because the label gets its new width when the layout has handled the resize.
        QTRY_COMPARE(summary->text(), text);
        QVERIFY(summary->toolTip().isEmpty());
    } else {
        QCOMPARE(shownText, wholeText);
        QVERIFY(summary->toolTip().isEmpty());
    }

    // A tip of the client's own takes the place of the whole text.
    panel->setSummaryToolTip(QStringLiteral("own tip"));
    QCOMPARE(summary->toolTip(), QStringLiteral("own tip"));
}

// setDetailButtonVisible() changes the reported setting at once, but the button itself follows at
// the next change of state.
void tst_DetailsWidget::buttonVisibilityIsDeferred()
{
    Panel p;
    p.panel.setWidget(new QLabel(QStringLiteral("details")));
    p.panel.setDetailButtonVisible(false);
    QVERIFY(!p.panel.detailButtonVisible());
    QVERIFY(p.button->isVisible());
    p.panel.setState(DetailsWidget::Expanded);
    QVERIFY(!p.button->isVisible());
}

void tst_DetailsWidget::additionalSummary()
{
    Panel p;
    p.panel.setAdditionalSummaryText(QStringLiteral("second line"));
    QVERIFY(p.additional->isVisible());
    QCOMPARE(p.panel.additionalSummaryText(), QStringLiteral("second line"));
    p.panel.setAdditionalSummaryText(QString());
    QVERIFY(!p.additional->isVisible());
}

// In the NoSummary state the details stand alone: summary, check box and button are hidden and the
// details widget is visible. It still counts as leaving Expanded, so expanded(false) is sent.
void tst_DetailsWidget::noSummaryState()
{
    Panel p;
    auto *w = new QLabel(QStringLiteral("details"));
    p.panel.setWidget(w);
    p.panel.setUseCheckBox(true);
    // Checking the box expands the panel, so the switch below starts from Expanded.
    p.panel.setChecked(true);
    QSignalSpy expanded(&p.panel, &DetailsWidget::expanded);
    p.panel.setState(DetailsWidget::NoSummary);
    QCOMPARE(expanded.count(), 1);
    QCOMPARE(expanded.at(0).at(0).toBool(), false);
    QVERIFY(!p.summary->isVisible());
    QVERIFY(!p.checkBox->isVisible());
    QVERIFY(!p.button->isVisible());
    QVERIFY(w->isVisible());
    // Goes through Qt's property system with a plain int, as a caller would that knows the state
    // by property name and number.
    p.panel.setProperty("state", int(DetailsWidget::Expanded));
    QCOMPARE(p.panel.state(), DetailsWidget::Expanded);
}

// Disabling the button closes an open panel and reports it once. Enabling the button again does
// not reopen the panel, so the count stays at 1.
void tst_DetailsWidget::disablingButtonCollapses()
{
    Panel p;
    p.panel.setWidget(new QLabel(QStringLiteral("details")));
    p.panel.setState(DetailsWidget::Expanded);
    QSignalSpy expanded(&p.panel, &DetailsWidget::expanded);
    p.panel.setDetailButtonEnabled(false);
    QCOMPARE(p.panel.state(), DetailsWidget::Collapsed);
    QCOMPARE(expanded.count(), 1);
    QCOMPARE(expanded.at(0).at(0).toBool(), false);
    QVERIFY(!p.button->isEnabled());
    p.panel.setDetailButtonEnabled(true);
    QVERIFY(p.panel.detailButtonEnabled());
    QCOMPARE(expanded.count(), 1);
}

// The first text is for the unchecked button and the second for the checked one. Custom texts get
// dots added when read back, even on a checkable button, whereas the default text there has none.
void tst_DetailsWidget::customButtonTexts()
{
    DetailsButton button;
    button.setCheckable(true);
    button.setDetailButtonText(QStringLiteral("Show"), QStringLiteral("Hide"));
    QCOMPARE(button.detailButtonText(), QStringLiteral("Show..."));
    button.setChecked(true);
    QCOMPARE(button.detailButtonText(), QStringLiteral("Hide..."));
    const QFontMetrics fm(button.font());
    // The expected width takes the wider of both texts as they were set, not just the one showing,
    // plus 32 pixels. Texts 30 and 26 wide would give 62.
    const int widest = std::max(fm.horizontalAdvance(QStringLiteral("Show")), fm.horizontalAdvance(QStringLiteral("Hide")));
    QCOMPARE(button.sizeHint(), QSize(widest + 32, 34));
    DetailsButton plain;
    QCOMPARE(plain.sizeHint(), QSize(fm.horizontalAdvance(QStringLiteral("Details...")) + 32, 34));
}

void tst_DetailsWidget::buttonRedrawnWhenTextChanges()
{
    // One size throughout, so that every picture has the same cache key.
    DetailsButton button;
    button.resize(120, 34);
    const QImage details = button.grab().toImage(); // "Details..."
    button.setCheckable(true);                      // now "Details"
    const QImage checkable = button.grab().toImage();
    QVERIFY(checkable != details);
    button.setDetailButtonText(QStringLiteral("Other"), QStringLiteral("Other"));
    QVERIFY(button.grab().toImage() != checkable);
    // Empty texts bring back the defaults, so the picture must equal the earlier checkable one
    // pixel for pixel.
    button.setDetailButtonText(QString(), QString());
    QCOMPARE(button.grab().toImage(), checkable);
}

// A splitter drag paints the button at one width after another: each state
// keeps one picture, drawn at the latest size.
void tst_DetailsWidget::buttonCacheBoundedWhileResized()
{
    DetailsButton button;
    button.resize(120, 34);
    const QImage atStart = button.grab().toImage();
    QCOMPARE(button.cachedRenderingCount(), 1);
    // Walks through 201 widths, from 40 to 640 in steps of 3. A cache with an entry per size would
    // grow with each of them.
    for (int width = 40; width <= 640; width += 3) {
        button.resize(width, 34);
        QCOMPARE(button.grab().size(), QSize(width, 34));
    }
    QCOMPARE(button.cachedRenderingCount(), 1);
    button.resize(120, 34);
    // Back at the first size the picture must match the first one exactly, so it has to be drawn
    // for that size and not scaled from another.
    QCOMPARE(button.grab().toImage(), atStart);
    QCOMPARE(button.cachedRenderingCount(), 1);

    button.setCheckable(true);
    // Nothing is painted between these two calls, so the loop below adds an entry for the checked
    // state alone: one from before plus one makes 2.
    button.setChecked(true);
    for (int width = 40; width <= 640; width += 3) {
        button.resize(width, 34);
        button.grab();
    }
    QCOMPARE(button.cachedRenderingCount(), 2);
}

void tst_DetailsWidget::replacingDetailsWidgetDeletesOld()
{
    Panel p;
    // QPointer turns null when its object is deleted, which makes the deletion visible to the
    // test.
    QPointer<QLabel> first = new QLabel(QStringLiteral("one"));
    p.panel.setWidget(first);
    p.panel.setWidget(first); // the same widget: nothing happens
    QVERIFY(first);
    p.panel.setWidget(new QLabel(QStringLiteral("two")));
    // No event loop runs between the replacement and this check, so the old widget has to be
    // deleted at once, not by deleteLater().
    QVERIFY(!first);
    p.panel.setWidget(nullptr);
    // Removing the widget puts the button back into the uncheckable form that a new panel has.
    QVERIFY(!p.button->isCheckable());
    QCOMPARE(p.panel.widget(), nullptr);
}

// The panel starts fully transparent. setOpacity() takes effect at once, while fadeTo() gets to
// its target over time.
void tst_DetailsWidget::fadingPanel()
{
    FadingPanel panel;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(panel.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.0);
    QCOMPARE(panel.palette().color(QPalette::Inactive, QPalette::Window).alpha(), 0);
    panel.setOpacity(0.5);
    QCOMPARE(effect->opacity(), 0.5);
    panel.fadeTo(1.0f);
    // Polls with the event loop running, which the fade needs to advance, and fails if 1.0 is not
    // reached within 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(effect->opacity(), 1.0, 10000);
}

// The client may delete the tool widget (not owned) or the details widget
// itself; the panel goes on without them.
void tst_DetailsWidget::widgetsDeletedByClient()
{
    Panel p;
    p.panel.setUseCheckBox(true);
    auto *tool = new QLabel(QStringLiteral("tool"));
    p.panel.setToolWidget(tool);
    auto *details = new QLabel(QStringLiteral("details"));
    p.panel.setWidget(details);
    delete tool;
    delete details;
    // Both getters must return null after the deletions, not the old addresses.
    QCOMPARE(p.panel.toolWidget(), nullptr);
    QCOMPARE(p.panel.widget(), nullptr);
    // These calls run with both widgets gone; a stale pointer kept in the panel could be used
    // here.
    p.panel.setChecked(true);
    p.panel.setState(DetailsWidget::Expanded);
    p.panel.setSummaryToolTip(QStringLiteral("tip"));
    p.panel.setWidget(new QLabel(QStringLiteral("again")));
    // The panel is expanded and its box checked, so a newly set widget is shown without a further
    // change of state.
    QVERIFY(p.panel.widget()->isVisible());
}

// QTEST_MAIN supplies main() with an application object, which widgets need. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_DetailsWidget)
#include "tst_detailswidget.moc"
