/*
 * Checks the table of labelled values with their shares, from the model through the widget to the
 * painted bar. row() builds the input, updateData() and setError() switch the model between rows
 * and a reason for having none, and the widget's title, table and help labels follow the model's
 * signals. Each test declares its model before the widget built on it, so that the model is
 * destroyed last. barPixels() drives the bar delegate alone, through a plain model of one cell.
 */
#include "profiler/views/instructionsperlinedatamodel.h"
#include "profiler/views/instructionsperlinewidget.h"
#include "profiler/views/noscrolltableview.h"
#include "profiler/views/percentagebardelegate.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <limits>

namespace {

InstructionData row(const QString &label, double value, double total,
                    const QString &footnote = QString(), const QColor &colour = Qt::red)
{
    InstructionData data;
    data.label = label;
    data.colour = colour;
    data.value = value;
    data.total = total;
    data.footnote = footnote;
    data.toolTip = label + QStringLiteral(" tip");
    return data;
}

// The painted cell of a share: the columns of its middle row that the bar
// filled, from the left.
int barPixels(double value, double total, int width = 100)
{
    QStandardItemModel model(1, 1);
    // Floating-point division, so a total of 0 gives infinity or, for 0 / 0, NaN, and these reach
    // the delegate as they are.
    model.setData(model.index(0, 0), value / total, Qt::DisplayRole);
    model.setData(model.index(0, 0), QColor(Qt::blue), Qt::ForegroundRole);
    QImage image(width, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    PercentageBarDelegate delegate;
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    // In a cell 20 high the bar has to fill rows 5 to 14. Pixels at rows 4, 5, 14 and 15 of column
    // 0 check both edges, and a bar out of place gives -1, which no expected width equals.
    int filled = 0;
    for (int x = 0; x < width; ++x) {
        if (image.pixelColor(x, 10) == QColor(Qt::blue))
            ++filled;
    }
    // Half the height, centred.
    if (filled > 0 && (image.pixelColor(0, 4) == QColor(Qt::blue)
                       || image.pixelColor(0, 5) != QColor(Qt::blue)
                       || image.pixelColor(0, 14) != QColor(Qt::blue)
                       || image.pixelColor(0, 15) == QColor(Qt::blue)))
        return -1;
    return filled;
}

} // namespace

class tst_InstructionsPerLine : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTheTester();
    void footnoteIndicators();
    void rolesOfAColumn_data();
    void rolesOfAColumn();
    void shareOfNothingHasNoValue();
    void errorsAndRows();
    void titleIsAnnouncedAlways();
    void titleLabel();
    void noRowsShowTheReason();
    void footnotesBelowTheTable();
    void barWidths_data();
    void barWidths();
    void tableAsksForItsRows();
    void columnWidthsLineUp();
};

void tst_InstructionsPerLine::modelPassesTheTester()
{
    InstructionsPerLineDataModel model;
    // The tester follows the model's signals from here on and reports a broken model rule as a
    // failure of this test, so it has to exist before the first update.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.updateData({row("a", 1, 2), row("b", 2, 2, "note")});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 3);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    model.setError(InstructionsPerLineDataModel::NoTimeOnLines);
    QCOMPARE(model.rowCount(), 0);
}

void tst_InstructionsPerLine::footnoteIndicators()
{
    InstructionsPerLineDataModel model;
    // Marks run *, †, ‡ and then repeat doubled. Only rows with a footnote use one up: "plain"
    // gets none, "b" takes the second mark and "d", the fourth note, starts the second round with
    // **.
    model.updateData({row("a", 1, 4, "one"), row("plain", 1, 4), row("b", 1, 4, "two"),
                      row("c", 1, 4, "three"), row("d", 1, 4, "four")});
    const QStringList expected {"*", "", "\u2020", "\u2021", "**"};
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(model.footnoteIndicator(r), expected.at(r));
    QCOMPARE(model.data(model.index(4, 0)).toString(), QStringLiteral("d**"));

    QList<InstructionData> many;
    for (int i = 0; i < 7; ++i)
        many.append(row("x", 1, 2, "n"));
    model.updateData(many);
    // Row 5 holds the sixth note: 5 % 3 = 2 picks ‡ and 5 / 3 + 1 = 2 writes it twice. Row 6
    // starts the third round, and row 9 is past the end and has no mark.
    QCOMPARE(model.footnoteIndicator(5), QStringLiteral("\u2021\u2021"));
    QCOMPARE(model.footnoteIndicator(6), QStringLiteral("***"));
    QCOMPARE(model.footnoteIndicator(9), QString());
}

void tst_InstructionsPerLine::rolesOfAColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("coloured");
    // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128), and 130 is Qt::AlignRight (2) plus the
    // same.
    QTest::newRow("label") << 0 << QVariant(QStringLiteral("Branch")) << 129 << false;
    QTest::newRow("value") << 1 << QVariant(QStringLiteral("25.0%")) << 130 << true;
    QTest::newRow("share") << 2 << QVariant(0.25) << 129 << true;
}

void tst_InstructionsPerLine::rolesOfAColumn()
{
    QFETCH(int, column);
    QFETCH(QVariant, display);
    QFETCH(int, alignment);
    QFETCH(bool, coloured);
    InstructionsPerLineDataModel model;
    model.setTimeDisplayMode(TimeDisplayMode::Percentage);
    // 1 of 4 gives the text 25.0% and the share 0.25. The grey belongs to value and share; the
    // label reports no foreground and so leaves its colour to the view.
    model.updateData({row("Branch", 1, 4, QString(), QColor("#808080"))});
    const QModelIndex index = model.index(0, column);
    QCOMPARE(index.data(Qt::DisplayRole), display);
    QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), alignment);
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Branch tip"));
    QCOMPARE(index.data(Qt::ForegroundRole).isValid(), coloured);
    if (coloured)
        QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), QColor("#808080"));
    QVERIFY(!index.data(Qt::DecorationRole).isValid());

    // In a time mode the value is the time of its samples.
    model.setMsSampleDuration(500);
    // The value of 1 counts as one sample, and one sample of 500 ms is 0.5 s.
    model.setTimeDisplayMode(TimeDisplayMode::Enum(6));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("0.5s"));
}

void tst_InstructionsPerLine::shareOfNothingHasNoValue()
{
    InstructionsPerLineDataModel model;
    // 3 / 0 is infinite and 0 / 0 is NaN. Both rows show an empty value text, while the share
    // column keeps the non-finite number, for which PercentageBarDelegate paints no bar.
    model.updateData({row("a", 3, 0), row("b", 0, 0)});
    QCOMPARE(model.index(0, 1).data().toString(), QString());
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    QVERIFY(!std::isfinite(model.index(1, 2).data().toDouble()));
}

void tst_InstructionsPerLine::errorsAndRows()
{
    InstructionsPerLineDataModel model;
    QCOMPARE(model.error(), InstructionsPerLineDataModel::LineMetricsNotCollected);
    // The spy starts after the first check and counts one reset for setError() and one for
    // updateData(), which also clears the error.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setError(InstructionsPerLineDataModel::InstructionMetricsUnsupported);
    QCOMPARE(model.errorText(),
             QStringLiteral("CPU instruction metrics are not supported on this platform."));
    model.updateData({row("a", 1, 2)});
    QCOMPARE(model.error(), InstructionsPerLineDataModel::NoError);
    QCOMPARE(model.errorText(), QString());
    QCOMPARE(resets.count(), 2);
    const QList<QPair<InstructionsPerLineDataModel::ErrorReason, QString>> texts {
        {InstructionsPerLineDataModel::NoTimeOnLine, "No time was measured on this line."},
        {InstructionsPerLineDataModel::NoTimeOnLines, "No time was measured on these lines."},
        {InstructionsPerLineDataModel::LineMetricsNotCollected,
         "Line metrics were not collected for this profile."}};
    for (const auto &text : texts) {
        model.setError(text.first);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.errorText(), text.second);
    }
}

void tst_InstructionsPerLine::titleIsAnnouncedAlways()
{
    InstructionsPerLineDataModel model;
    QSignalSpy titles(&model, &InstructionsPerLineDataModel::titleChanged);
    model.setTitle(QStringLiteral("T"));
    // The title does not change here, yet titleChanged is expected again: listeners may count on a
    // signal for each call.
    model.setTitle(QStringLiteral("T"));
    QCOMPARE(titles.count(), 2);
    QCOMPARE(model.title(), QStringLiteral("T"));
}

void tst_InstructionsPerLine::titleLabel()
{
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget widget(&model);
    QCOMPARE(widget.titleLabel()->objectName(), QStringLiteral("mTitleText"));
    // The widget is never shown, so isVisible() would be false for every label; isHidden() tells a
    // hidden one from one that only waits for its parent.
    QVERIFY(widget.titleLabel()->isHidden());
    model.setTitle(QStringLiteral("Time in instructions executed:"));
    QVERIFY(!widget.titleLabel()->isHidden());
    QCOMPARE(widget.titleLabel()->text(),
             QStringLiteral("<strong>Time in instructions executed:</strong>"));
    model.setTitle(QString());
    QVERIFY(widget.titleLabel()->isHidden());
}

void tst_InstructionsPerLine::noRowsShowTheReason()
{
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget widget(&model);
    QCOMPARE(widget.helpLabel()->objectName(), QStringLiteral("mHelpText"));
    model.setError(InstructionsPerLineDataModel::LineMetricsNotCollected);
    QVERIFY(widget.table()->isHidden());
    QVERIFY(!widget.helpLabel()->isHidden());
    QCOMPARE(widget.helpLabel()->text(),
             QStringLiteral("Line metrics were not collected for this profile."));
    // No rows and no reason: an empty help line, still no table.
    model.setError(InstructionsPerLineDataModel::NoError);
    QVERIFY(widget.table()->isHidden());
    QVERIFY(!widget.helpLabel()->isHidden());
    QCOMPARE(widget.helpLabel()->text(), QString());
}

void tst_InstructionsPerLine::footnotesBelowTheTable()
{
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget widget(&model);
    model.updateData({row("a", 1, 2)});
    QVERIFY(!widget.table()->isHidden());
    QVERIFY(widget.helpLabel()->isHidden());
    // The help label serves two purposes: it gives the reason when there are no rows and lists the
    // footnotes when there are. Row b has none and takes neither a mark nor a line.
    model.updateData({row("a", 1, 2, "first"), row("b", 1, 2), row("c", 1, 2, "second")});
    QVERIFY(!widget.helpLabel()->isHidden());
    QCOMPARE(widget.helpLabel()->text(), QStringLiteral("* first\n\u2020 second"));
}

void tst_InstructionsPerLine::barWidths_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("pixels");
    QTest::newRow("all") << 5.0 << 5.0 << 100;
    QTest::newRow("half") << 1.0 << 2.0 << 50;
    // 1 / 3 of 100 pixels is 33.3, and adding 0.5 before cutting off gives 33.
    QTest::newRow("rounded") << 1.0 << 3.0 << 33;
    QTest::newRow("none") << 0.0 << 5.0 << 0;
    QTest::newRow("total of nothing") << 3.0 << 0.0 << 0;
    QTest::newRow("nothing of nothing") << 0.0 << 0.0 << 0;
    QTest::newRow("more than the total") << 3.0 << 2.0 << 100;
}

void tst_InstructionsPerLine::barWidths()
{
    QFETCH(double, value);
    QFETCH(double, total);
    QFETCH(int, pixels);
    QCOMPARE(barPixels(value, total), pixels);
}

void tst_InstructionsPerLine::tableAsksForItsRows()
{
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget widget(&model);
    NoScrollTableView *table = widget.table();
    model.updateData({row("a", 1, 2), row("b", 1, 2), row("c", 1, 2)});
    const int rowHeight = table->verticalHeader()->sectionSize(0);
    QVERIFY(rowHeight >= 20);
    QCOMPARE(table->verticalHeader()->length(), 3 * rowHeight);
    QCOMPARE(table->sizeHint(), table->minimumSizeHint());
    const QHeaderView *columns = table->horizontalHeader();
    // The last column is stretched, so its present width is exchanged for the least section size.
    // Columns of 100, 60 and 240 with a least size of 30 ask for 400 + 30 - 240 = 190.
    QCOMPARE(table->minimumSizeHint().width(),
             columns->length() + columns->minimumSectionSize() - columns->sectionSize(2));
    QCOMPARE(table->minimumSizeHint().height(), 3 * rowHeight);

    // A table that never had a model and one whose model was taken away both have no sections and
    // ask for no room.
    NoScrollTableView empty;
    QCOMPARE(empty.minimumSizeHint(), QSize(0, 0));
    empty.setModel(&model);
    empty.setModel(nullptr);
    QCOMPARE(empty.minimumSizeHint(), QSize(0, 0));
}

void tst_InstructionsPerLine::columnWidthsLineUp()
{
    InstructionsPerLineDataModel model;
    InstructionsPerLineWidget widget(&model);
    model.updateData({row("Scalar floating-point", 1, 2)});
    const QList<int> widths = widget.sizeHintForColumns();
    // Label and value columns only: the share column is the stretched one and takes what is left.
    QCOMPARE(widths.size(), 2);
    QVERIFY(widths.at(0) > 0);
    widget.setColumnWidths({150, 70});
    QCOMPARE(widget.table()->columnWidth(0), 150);
    QCOMPARE(widget.table()->columnWidth(1), 70);

    // A widget built without a model is allowed and has no columns to measure.
    InstructionsPerLineWidget without(nullptr);
    QVERIFY(without.sizeHintForColumns().isEmpty());
}

QTEST_MAIN(tst_InstructionsPerLine)
#include "tst_instructionsperline.moc"
