#include "profiler/analysis/gui/programdetailsdialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

// The program details window: which pages its list offers, which page it
// shows, and how the report is laid out.
class TestProgramDetailsDialog : public QObject
{
    Q_OBJECT

private slots:
    void emptyPagesAreHidden_data();
    void emptyPagesAreHidden();
    void laterContentsShowAllAgain();
    void clickSwitchesPage();
    void reportWraps_data();
    void reportWraps();
    void alignedTextsUseFixedPitch_data();
    void alignedTextsUseFixedPitch();
    void okCloses();
    void titleAndNames();
    void pageIconsFillTheirRows();
};

namespace {

QStringList visibleItems(const ProgramDetailsDialog &dialog)
{
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden())
            texts << list->item(row)->text();
    }
    return texts;
}

QWidget *currentPageText(const ProgramDetailsDialog &dialog)
{
    auto *stack
        = dialog.findChild<QStackedWidget *>(QStringLiteral("programDetailsDialogStackedContent"));
    return stack->currentWidget()->findChild<QTextEdit *>();
}

} // namespace

void TestProgramDetailsDialog::emptyPagesAreHidden_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("no environment")
        << QString() << QStringLiteral("r")
        << QStringList {QStringLiteral("Profile Metadata"), QStringLiteral("Yardstick")};
    QTest::newRow("no report") << QStringLiteral("A=1") << QString()
                               << QStringList {QStringLiteral("Profile Metadata"),
                                               QStringLiteral("Environment Variables")};
    QTest::newRow("neither") << QString() << QString()
                             << QStringList {QStringLiteral("Profile Metadata")};
}

void TestProgramDetailsDialog::emptyPagesAreHidden()
{
    QFETCH(QString, environment);
    QFETCH(QString, report);
    QFETCH(QStringList, items);
    ProgramDetailsDialog dialog(QStringLiteral("Details"));
    dialog.setPageToReport();
    dialog.setContents(QStringLiteral("meta"), environment, report);
    QCOMPARE(visibleItems(dialog), items);
    QCOMPARE(currentPageText(dialog)->objectName(),
             QStringLiteral("programDetailsDialogMetadataText"));
    QCOMPARE(currentPageText(dialog)->property("plainText").toString(), QStringLiteral("meta"));
}

void TestProgramDetailsDialog::laterContentsShowAllAgain()
{
    ProgramDetailsDialog dialog(QStringLiteral("Details"));
    dialog.setContents(QStringLiteral("meta"), QString(), QString());
    dialog.setContents(QStringLiteral("meta"), QStringLiteral("A=1"), QStringLiteral("r"));
    QCOMPARE(visibleItems(dialog).size(), 3);
    // A hidden item can still be made current.
    dialog.setContents(QStringLiteral("meta"), QString(), QString());
    dialog.setPageToEnvironment();
    QCOMPARE(currentPageText(dialog)->objectName(), QStringLiteral("programDetailsDialogEnvText"));
}

void TestProgramDetailsDialog::clickSwitchesPage()
{
    ProgramDetailsDialog dialog(QStringLiteral("Details"));
    dialog.setContents(QStringLiteral("meta"), QStringLiteral("A=1"), QStringLiteral("r"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    const QRect rect = list->visualItemRect(list->item(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(currentPageText(dialog)->objectName(),
             QStringLiteral("programDetailsDialogTxtReportText"));
    // A lost current item leaves the page.
    list->setCurrentItem(nullptr);
    QCOMPARE(currentPageText(dialog)->objectName(),
             QStringLiteral("programDetailsDialogTxtReportText"));
}

void TestProgramDetailsDialog::reportWraps_data()
{
    QTest::addColumn<QString>("report");
    // What the page reads at its end.
    QTest::addColumn<QString>("end");
    // The words of one long line, and how the window hands a report over:
    // preformatted, its lines parted by breaks.
    const QString advice = QString(QStringLiteral("word ")).repeated(400);
    QTest::newRow("plain") << advice << "word word ";
    QTest::newRow("preformatted")
        << QStringLiteral("<pre style=\"font-family: monospace; font-size: 9pt\">MPI:<br/>%1</pre>")
               .arg(advice)
        << "word word ";
    QTest::newRow("a path without blanks")
        << QStringLiteral("<pre>Full path: /%1</pre>").arg(QString(800, QLatin1Char('d')))
        << "/" + QString(800, QLatin1Char('d'));
}

// The report's long lines wrap at the page's width: nothing is scrolled to
// sideways, and the text is whole.
void TestProgramDetailsDialog::reportWraps()
{
    QFETCH(QString, report);
    QFETCH(QString, end);
    ProgramDetailsDialog dialog(QStringLiteral("Details"));
    dialog.setContents(QStringLiteral("meta"), QString(), report);
    dialog.setPageToReport();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *page = static_cast<QTextEdit *>(currentPageText(dialog));
    QCOMPARE(page->objectName(), QStringLiteral("programDetailsDialogTxtReportText"));
    QTRY_VERIFY(page->document()->size().width() <= page->viewport()->width());
    QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
    QVERIFY2(page->document()->lastBlock().layout()->lineCount() > 1,
             qPrintable(page->toPlainText().left(80)));
    QVERIFY2(page->toPlainText().endsWith(end), qPrintable(page->toPlainText().right(80)));
    // A report that comes in later wraps the same way.
    dialog.setReport(report);
    QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
}

// The metadata and the report line their columns up with spaces, which only
// holds in a font whose characters are all as wide; the environment list is
// not aligned and keeps the dialog's font.
void TestProgramDetailsDialog::alignedTextsUseFixedPitch_data()
{
    QTest::addColumn<QString>("textName");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("metadata") << QStringLiteral("programDetailsDialogMetadataText") << true;
    QTest::newRow("report") << QStringLiteral("programDetailsDialogTxtReportText") << true;
    QTest::newRow("environment") << QStringLiteral("programDetailsDialogEnvText") << false;
}

void TestProgramDetailsDialog::alignedTextsUseFixedPitch()
{
    QFETCH(QString, textName);
    QFETCH(bool, fixed);
    const QString aligned = QStringLiteral("Name:      iiii\nWWWWWWWW:  mmmm\n");
    ProgramDetailsDialog dialog(QStringLiteral("Details"));
    dialog.setContents(aligned, QStringLiteral("A=1"), aligned);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *text = dialog.findChild<QTextEdit *>(textName);
    QVERIFY(text);
    const QFont systemFixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (fixed) {
        // The system's fixed font where it really is fixed-pitch; a platform
        // without a theme answers with its proportional general font.
        if (QFontInfo(systemFixed).fixedPitch())
            QCOMPARE(text->font(), systemFixed);
        else
            QVERIFY(text->font().fixedPitch());
        QCOMPARE(text->document()->defaultFont(), text->font());
        // The colons of both lines, and what follows them, fall in the same
        // columns on screen.
        const QFontMetrics metrics(text->font());
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Name:")),
                 metrics.horizontalAdvance(QStringLiteral("WWWW:")));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Name:      iiii")),
                 metrics.horizontalAdvance(QStringLiteral("WWWWWWWW:  mmmm")));
    } else {
        QCOMPARE(text->font(), dialog.font());
    }
    // The dialog still draws: a grab of it is its size and not one colour.
    const QImage image = dialog.grab().toImage();
    QCOMPARE(image.size(), dialog.size() * image.devicePixelRatio());
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 4) {
        for (int x = 0; x < image.width() && !varied; x += 4)
            varied = image.pixel(x, y) != image.pixel(0, 0);
    }
    QVERIFY(varied);
}

void TestProgramDetailsDialog::okCloses()
{
    ProgramDetailsDialog dialog(QStringLiteral("Details"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    auto *box
        = dialog.findChild<QDialogButtonBox *>(QStringLiteral("programDetailsDialogButtonBox"));
    box->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestProgramDetailsDialog::titleAndNames()
{
    ProgramDetailsDialog dialog(QStringLiteral("Strix Profiler - Program Details"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Strix Profiler - Program Details"));
    QCOMPARE(dialog.objectName(), QStringLiteral("ProgramDetailsDialog"));
    QCOMPARE(dialog.size(), QSize(1052, 650));
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("programDetailsDialogContent")));
}

// The list's rows are as tall as its 48-pixel icons, which the pictures of
// the pages are framed by.
void TestProgramDetailsDialog::pageIconsFillTheirRows()
{
    Q_INIT_RESOURCE(kiv);
    ProgramDetailsDialog dialog(QStringLiteral("Program Details"));
    dialog.setContents(QStringLiteral("metadata"), QStringLiteral("HOME=/home/user"),
                       QStringLiteral("report"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("programDetailsDialogPageList"));
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->item(row)->icon().availableSizes(), QList<QSize> {QSize(48, 48)});
    for (int row = 1; row < list->count(); ++row)
        QVERIFY(list->visualItemRect(list->item(row)).top()
                    - list->visualItemRect(list->item(row - 1)).top()
                >= 48);
}

QTEST_MAIN(TestProgramDetailsDialog)
#include "tst_programdetailsdialog.moc"
