/*
 * Lays out a form of caption and value labels from one table of rows and fills it from a
 * statistics response. setStatistics turns each figure into text and replaces those that have no
 * meaning for the values left after filtering. The labels then hold the only copy, which
 * getStatisticsAsString reads back. The table, the Row enumeration and the label arrays share one
 * row index, so the table and the enumeration must keep the same order.
 */
#include "common/widgets/statisticswidget.h"

#include "debugger/values/statisticsresponse.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QScrollBar>

namespace {
// One row of the form: caption object, caption text, value object, text key.
struct RowSpec {
    const char *captionName;
    const char *caption;
    const char *valueName;
    const char *key;
};

// The captions are marked here for translation and looked up in retranslateUi under the same
// context. The keys are not translated, so they stay the same in every language.
const RowSpec rowSpecs[] = {
    {"label", QT_TRANSLATE_NOOP("StatisticsWidget", "Count:"), "statsCount", "count"},
    {"label_2", QT_TRANSLATE_NOOP("StatisticsWidget", "Not shown:"), "statsFiltered", "filtered"},
    {"label_3", QT_TRANSLATE_NOOP("StatisticsWidget", "Errors:"), "statsErrors", "errors"},
    {"label_6", QT_TRANSLATE_NOOP("StatisticsWidget", "Aggregate:"), "statsAggregate",
     "aggregate"},
    {"label_5", QT_TRANSLATE_NOOP("StatisticsWidget", "Numerical:"), "statsNumerical",
     "numerical"},
    {"label_4", QT_TRANSLATE_NOOP("StatisticsWidget", "Sum:"), "statsSum", "sum"},
    {"label_7", QT_TRANSLATE_NOOP("StatisticsWidget", "Minimum:"), "statsMin", "min"},
    {"label_8", QT_TRANSLATE_NOOP("StatisticsWidget", "Maximum:"), "statsMax", "max"},
    {"label_18", QT_TRANSLATE_NOOP("StatisticsWidget", "Range:"), "statsRange", "range"},
    {"label_9", QT_TRANSLATE_NOOP("StatisticsWidget", "Mean:"), "statsMean", "mean"},
    {"label_10", QT_TRANSLATE_NOOP("StatisticsWidget", "Variance:"), "statsVar", "var"},
    {"label_11", QT_TRANSLATE_NOOP("StatisticsWidget", "nan:"), "statsNan", "nan"},
    {"label_12", QT_TRANSLATE_NOOP("StatisticsWidget", "-nan:"), "statsNegNan", "negNan"},
    {"label_13", QT_TRANSLATE_NOOP("StatisticsWidget", "inf:"), "statsInf", "inf"},
    {"label_14", QT_TRANSLATE_NOOP("StatisticsWidget", "-inf:"), "statsNegInf", "negInf"},
    {"label_15", QT_TRANSLATE_NOOP("StatisticsWidget", "<0:"), "statsLessThanZero",
     "lessThanZero"},
    {"label_16", QT_TRANSLATE_NOOP("StatisticsWidget", "=0:"), "statsEqualZero", "equalZero"},
    {"label_17", QT_TRANSLATE_NOOP("StatisticsWidget", ">0:"), "statsGreaterThanZero",
     "greaterThanZero"},
};
constexpr int RowCount = int(sizeof(rowSpecs) / sizeof(rowSpecs[0]));

// Indexes into rowSpecs, in the same order: VarRow is 10, the eleventh entry, "Variance:". An
// entry moved in only one of the two would put figures beside the wrong captions.
enum Row {
    CountRow, FilteredRow, ErrorsRow, AggregateRow, NumericalRow, SumRow, MinRow, MaxRow,
    RangeRow, MeanRow, VarRow, NanRow, NegNanRow, InfRow, NegInfRow, LessRow, EqualRow,
    GreaterRow
};
constexpr int VarianceCaption = VarRow;

// The argument's type picks the overload. A plain int would be ambiguous between the two, so it
// needs a conversion to qint64 first.
QString number(qint64 n)
{
    return QString::number(n);
}

// Six significant digits, with an exponent for very large or small values: 1234567.0 shows as
// 1.23457e+06.
QString number(double d)
{
    return QString::number(d, 'g', 6);
}
} // namespace

namespace Ui {
// The form: 18 rows of a caption and a selectable value.
class StatisticsWidget
{
public:
    // Plain pointers, filled by setupUi; the widgets belong to their Qt parents, not to this
    // class.
    QWidget *scrollAreaWidgetContents = nullptr;
    QFormLayout *formLayout = nullptr;
    QLabel *captions[RowCount] = {};
    QLabel *values[RowCount] = {};

    void setupUi(QScrollArea *area)
    {
        if (area->objectName().isEmpty())
            area->setObjectName(QStringLiteral("StatisticsWidget"));
        area->resize(203, 438);
        area->setFrameShape(QFrame::Panel);
        area->setWidgetResizable(true);
        // Made without a parent: setWidget below takes it over, once the layout is in place, as
        // QScrollArea requires.
        scrollAreaWidgetContents = new QWidget();
        scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
        formLayout = new QFormLayout(scrollAreaWidgetContents);
        formLayout->setObjectName(QStringLiteral("formLayout"));
        formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        for (int row = 0; row < RowCount; ++row) {
            captions[row] = new QLabel(scrollAreaWidgetContents);
            captions[row]->setObjectName(QLatin1String(rowSpecs[row].captionName));
            formLayout->setWidget(row, QFormLayout::LabelRole, captions[row]);
            QLabel *value = new QLabel(scrollAreaWidgetContents);
            value->setObjectName(QLatin1String(rowSpecs[row].valueName));
            value->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
            // A first minimum; the constructor replaces it with one measured from the font.
            value->setMinimumWidth(80);
            value->setFrameShape(QFrame::NoFrame);
            value->setFrameShadow(QFrame::Sunken);
            value->setTextInteractionFlags(Qt::TextBrowserInteraction);
            formLayout->setWidget(row, QFormLayout::FieldRole, value);
            values[row] = value;
        }
        area->setWidget(scrollAreaWidgetContents);
        // Last, since it writes to captions that the loop has created.
        retranslateUi(area);
    }

    // Rewrites the title, captions and tooltip only, so a language change leaves the figures in
    // place.
    void retranslateUi(QScrollArea *area)
    {
        area->setWindowTitle(QCoreApplication::translate("StatisticsWidget", "Statistics"));
        for (int row = 0; row < RowCount; ++row)
            captions[row]->setText(
                QCoreApplication::translate("StatisticsWidget", rowSpecs[row].caption));
        captions[VarianceCaption]->setToolTip(QCoreApplication::translate(
            "StatisticsWidget", "Variance calculated is the population variance"));
    }
};
} // namespace Ui

StatisticsWidget::StatisticsWidget(QWidget *parent)
    : QScrollArea(parent)
    , ui(new Ui::StatisticsWidget)
{
    ui->setupUi(this);
    // A sample of six digits and a point, the form number(double) gives for such a value, measured
    // in the label's own font.
    const int width = ui->values[CountRow]->fontMetrics().horizontalAdvance(
        QStringLiteral("8.88888"));
    for (QLabel *value : ui->values)
        value->setMinimumWidth(width);
    clear();
}

// Defined here, where Ui::StatisticsWidget is complete, because unique_ptr needs the full type to
// delete it.
StatisticsWidget::~StatisticsWidget() = default;

void StatisticsWidget::clear()
{
    for (QLabel *value : ui->values)
        value->clear();
}

void StatisticsWidget::setStatistics(StatisticsResponse *statistics)
{
    // A null response leaves the shown figures as they are.
    if (!statistics)
        return;
    const qint64 count = statistics->count();
    const qint64 filtered = statistics->filtered();
    QString texts[RowCount];
    texts[CountRow] = number(count);
    texts[FilteredRow] = number(filtered);
    texts[ErrorsRow] = number(statistics->errors() + statistics->empty());
    texts[AggregateRow] = number(statistics->aggregate());
    texts[NumericalRow] = number(statistics->numerical());
    texts[SumRow] = number(statistics->total());
    texts[MinRow] = number(statistics->min());
    texts[MaxRow] = number(statistics->max());
    texts[RangeRow] = number(statistics->range());
    texts[MeanRow] = number(statistics->mean());
    texts[VarRow] = number(statistics->variance());
    texts[NanRow] = number(statistics->nans());
    texts[NegNanRow] = number(statistics->negNans());
    texts[InfRow] = number(statistics->infs());
    texts[NegInfRow] = number(statistics->negInfs());
    texts[LessRow] = number(statistics->lessThanZero());
    texts[EqualRow] = number(statistics->equalZero());
    texts[GreaterRow] = number(statistics->greaterThanZero());

    // Nothing left after the filter: only the two counts mean something. The
    // variance needs two values.
    const QString notAvailable = QObject::tr("n/a");
    // With 5 values and 4 filtered out, shown is 1: the variance reads n/a and the rest keep their
    // figures. With all 5 filtered out, each row from ErrorsRow on reads n/a.
    const qint64 shown = count - filtered;
    for (int row = ErrorsRow; row < RowCount; ++row) {
        if (shown <= 0 || (row == VarRow && shown < 2))
            texts[row] = notAvailable;
    }
    for (int row = 0; row < RowCount; ++row)
        ui->values[row]->setText(texts[row]);
}

// Reads the labels, so fractional figures come rounded to six digits, those without meaning as
// n/a, and after clear() each value is an empty string.
QStringList StatisticsWidget::getStatisticsAsString() const
{
    QStringList list;
    list.reserve(2 * RowCount);
    for (int row = 0; row < RowCount; ++row)
        list << QLatin1String(rowSpecs[row].key) << ui->values[row]->text();
    return list;
}

QSize StatisticsWidget::sizeHint() const
{
    QSize hint = ui->formLayout->sizeHint();
    // Never narrower than minimumSizeHint, which adds the scroll bar that the form's own hint
    // leaves out.
    hint.setWidth(qMax(hint.width(), minimumSizeHint().width()));
    return hint;
}

// The width has room for the vertical scroll bar from the start, so that its appearance does not
// cut the values. The height is just the widget's set minimum, as the form can scroll.
QSize StatisticsWidget::minimumSizeHint() const
{
    return QSize(ui->formLayout->minimumSize().width() + verticalScrollBar()->sizeHint().width()
                     + 2,
                 minimumHeight());
}

void StatisticsWidget::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
