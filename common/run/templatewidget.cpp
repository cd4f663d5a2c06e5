/*
 * Builds a form from a queue template and converts between its fields and the texts that stand for
 * the template's tags. load() and loadBuffer() have a TemplateParser read the text,
 * createWidgets() picks a field for each definition, and addWidget() places it in the grid and
 * records it in m_fields under its tag. getValues() and setValues() walk that map and fetch the
 * definition again, since list and check boxes need it to translate between what is shown and what
 * is handed out. The supported tags must be set before load(), which adds a text row for each
 * required tag that is neither supported nor defined.
 */
#include "common/run/templatewidget.h"

#include "common/portal/portal.h"
#include "common/run/templateparser.h"
#include "common/widgets/fileselectionwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cfloat>
#include <climits>

namespace {

// The keys must match what TemplateParser stores. "tag" is added by the parser itself, and
// "default" may come from the host's environment instead of the template.
const QString KeyTag = QStringLiteral("tag");
const QString KeyType = QStringLiteral("type");
const QString KeyLabel = QStringLiteral("label");
const QString KeyDescription = QStringLiteral("description");
const QString KeyDefault = QStringLiteral("default");
const QString KeyOptions = QStringLiteral("options");
const QString KeyValues = QStringLiteral("values");
const QString KeyChecked = QStringLiteral("checked");
const QString KeyUnchecked = QStringLiteral("unchecked");

// The choices of a list box: "values" when given, else "options", split at
// every bar with empty parts kept.
QStringList choices(const QString &options, const QString &values)
{
    return (values.isEmpty() ? options : values).split(QLatin1Char('|'));
}

} // namespace

TemplateWidget::TemplateWidget(QWidget *parent) : QScrollArea(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The layout holds the notice and an expanding spacer from the start. The grid is later
    // inserted above both, so the spacer takes up spare height and keeps the rows at the top.
    m_contents = new QFrame;
    auto *layout = new QVBoxLayout(m_contents);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    m_notice = new QLabel(
        tr("No queue submission parameters are defined in the selected template file."),
        m_contents);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    setWidget(m_contents);
    // Lets the contents follow the width of the view, so that the fields stretch with the window.
    setWidgetResizable(true);
}

TemplateWidget::~TemplateWidget() = default;

bool TemplateWidget::load(const QString &path)
{
    TemplateParser parser;
    if (!parser.load(path)) {
        // The notice doubles as the error text; it is visible as long as no row has been added.
        m_notice->setText(
            tr("Could not open file \"%1\".\n\nPlease check that it exists and is readable.")
                .arg(path));
        return false;
    }
    createWidgets(parser, true);
    return true;
}

void TemplateWidget::loadBuffer(const QString &text)
{
    TemplateParser parser;
    parser.loadBuffer(text);
    // With false, only the tags that the text defines get a row; required tags without a
    // definition are left out.
    createWidgets(parser, false);
}

void TemplateWidget::createWidgets(const TemplateParser &parser, bool withUndefinedTags)
{
    QStringList leftOver = parser.getRequiredTags();
    if (withUndefinedTags) {
        // Supported tags are removed only from the left-over list: a template that defines one of
        // them still gets a row for it.
        for (const QString &tag : qAsConst(m_supportedTags))
            leftOver.removeAll(tag);
    }
    const QVector<Definition> definitions = parser.getTags();
    for (const Definition &definition : definitions) {
        const QString tag = definition.value(KeyTag);
        const QString type = definition.value(KeyType);
        QString label = definition.value(KeyLabel);
        if (label.isEmpty())
            label = tag;
        leftOver.removeAll(tag);
        QWidget *field = nullptr;
        QString rowLabel = label;
        if (type == QLatin1String("select")) {
            field = createComboBox(definition);
        } else if (type == QLatin1String("check")) {
            field = createCheckBox(label, definition);
            // The check box carries its label itself; the empty row label makes addWidget() let it
            // span both columns.
            rowLabel.clear();
        } else if (type == QLatin1String("file")) {
            field = createFileWidget(definition);
        } else if (type == QLatin1String("integer")) {
            field = createSpinBox(definition);
        } else if (type == QLatin1String("real") || type == QLatin1String("number")) {
            field = createDoubleSpinBox(definition);
        } else {
            // A missing or unknown type ends up here, so such a definition can still be filled in
            // as free text.
            field = createLineEdit(definition);
        }
        field->setToolTip(definition.value(KeyDescription));
        addWidget(tag, rowLabel, field);
        // Kept for getValues() and setValues(). Rows made for undefined tags have no entry and
        // read back as an empty definition, which is enough for a line edit.
        m_definitions.insert(tag, definition);
    }
    if (!withUndefinedTags)
        return;
    Portal *portal = Portal::getInstance();
    for (const QString &tag : qAsConst(leftOver)) {
        auto *edit = new QLineEdit(m_contents);
        // The parser looks up the host's environment for defined tags only, so the others are
        // looked up here.
        const QString fromHost = portal ? portal->getEnvironmentVariable(tag) : QString();
        if (!fromHost.isEmpty())
            edit->setText(fromHost);
        addWidget(tag, tag, edit);
    }
}

QWidget *TemplateWidget::createCheckBox(const QString &label, const Definition &definition)
{
    auto *box = new QCheckBox(label, m_contents);
    const QString initial = definition.value(KeyDefault);
    const QString checked = definition.value(KeyChecked);
    // Without the tests for empty texts, a definition with neither "default" nor "checked" would
    // start ticked, as two empty texts are equal.
    box->setChecked(!initial.isEmpty() && !checked.isEmpty() && initial == checked);
    return box;
}

QWidget *TemplateWidget::createComboBox(const Definition &definition)
{
    auto *box = new QComboBox(m_contents);
    // The items shown always come from "options"; "values" only supplies what is handed out for
    // them, by position.
    for (const QString &option : definition.value(KeyOptions).split(QLatin1Char('|')))
        box->addItem(TemplateParser::unquote(option));
    const QString initial = definition.value(KeyDefault);
    if (!initial.isEmpty()) {
        const int index =
            valueToIndex(initial, definition.value(KeyOptions), definition.value(KeyValues));
        // A default that matches no choice leaves the box on its first item, which QComboBox
        // selects when it is added.
        if (index != -1)
            box->setCurrentIndex(index);
    }
    const QString editable = definition.value(QStringLiteral("editable"), QStringLiteral("no"));
    box->setEditable(editable.toLower() == QLatin1String("yes")
                     || editable.toLower() == QLatin1String("true"));
    return box;
}

QWidget *TemplateWidget::createFileWidget(const Definition &definition)
{
    const QString mode = definition.value(QStringLiteral("mode"));
    const QString caption = definition.value(QStringLiteral("caption"));
    const QString directory = definition.value(QStringLiteral("dir"));
    const QString filter = definition.value(QStringLiteral("filter"));
    // A directory chooser gets no filter, so this case returns early. A missing or unknown mode
    // falls through to opening a single file.
    if (mode == QLatin1String("existing-directory"))
        return new FileSelectionWidget(FileSelectionWidget::ExistingDirectory, caption, directory,
                                       QString(), m_contents);
    FileSelectionWidget::Mode chooser = FileSelectionWidget::OpenFile;
    if (mode == QLatin1String("open-files"))
        chooser = FileSelectionWidget::OpenFiles;
    else if (mode == QLatin1String("save-file"))
        chooser = FileSelectionWidget::SaveFile;
    return new FileSelectionWidget(chooser, caption, directory, filter, m_contents);
}

QWidget *TemplateWidget::createLineEdit(const Definition &definition)
{
    auto *edit = new QLineEdit(m_contents);
    const QString mask = definition.value(QStringLiteral("mask"));
    // The mask goes in before the text, so that the default is fitted to it.
    if (!mask.isEmpty())
        edit->setInputMask(mask);
    const QString initial = definition.value(KeyDefault);
    if (!initial.isEmpty())
        edit->setText(initial);
    return edit;
}

QWidget *TemplateWidget::createSpinBox(const Definition &definition)
{
    auto *box = new QSpinBox(m_contents);
    // QSpinBox starts with the range 0 to 99, which would cut a default of 200 to 99 when the
    // template gives no limits.
    box->setRange(INT_MIN, INT_MAX);
    // Each key only when it reads as a number, in this order: the default is
    // kept inside the range set before it.
    const auto withInt = [&definition](const char *key, auto apply) {
        bool ok = false;
        // A missing key reads as an empty text, which is no number, so the box keeps its setting.
        // With base 10, "010" is ten and "0x10" is ignored.
        const int value = definition.value(QLatin1String(key)).toInt(&ok, 10);
        if (ok)
            apply(value);
    };
    withInt("min", [box](int v) { box->setMinimum(v); });
    withInt("max", [box](int v) { box->setMaximum(v); });
    withInt("step", [box](int v) { box->setSingleStep(v); });
    // With min=1, max=8 and default=12 the box starts at 8.
    withInt("default", [box](int v) { box->setValue(v); });
    const QString suffix = definition.value(QStringLiteral("suffix"));
    if (!suffix.isEmpty())
        box->setSuffix(suffix);
    const QString prefix = definition.value(QStringLiteral("prefix"));
    if (!prefix.isEmpty())
        box->setPrefix(prefix);
    return box;
}

QWidget *TemplateWidget::createDoubleSpinBox(const Definition &definition)
{
    auto *box = new QDoubleSpinBox(m_contents);
    // Without a minimum no negative value can be entered.
    box->setRange(DBL_MIN, DBL_MAX);
    const auto withDouble = [&definition](const char *key, auto apply) {
        bool ok = false;
        const double value = definition.value(QLatin1String(key)).toDouble(&ok);
        if (ok)
            apply(value);
    };
    withDouble("min", [box](double v) { box->setMinimum(v); });
    withDouble("max", [box](double v) { box->setMaximum(v); });
    withDouble("step", [box](double v) { box->setSingleStep(v); });
    bool ok = false;
    const int decimals = definition.value(QStringLiteral("decimals")).toInt(&ok, 10);
    if (ok)
        box->setDecimals(decimals);
    // The default follows "decimals" because setValue() rounds to the places in force: 0.1234
    // survives with decimals=4, but would become 0.12 with Qt's usual two.
    withDouble("default", [box](double v) { box->setValue(v); });
    const QString suffix = definition.value(QStringLiteral("suffix"));
    if (!suffix.isEmpty())
        box->setSuffix(suffix);
    const QString prefix = definition.value(QStringLiteral("prefix"));
    if (!prefix.isEmpty())
        box->setPrefix(prefix);
    return box;
}

namespace {
// Of the screen, what the form may take before it scrolls.
QSize screenRoom(const QWidget &widget)
{
    const QScreen *screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
    // With no screen to measure, Qt's largest widget size stands for no limit.
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize available = screen->availableGeometry().size();
    // A screen area of 1920 by 1080 leaves 1728 by 720. Multiplying first matters, as 9 / 10 alone
    // is 0 in integers.
    return QSize(available.width() * 9 / 10, available.height() * 2 / 3);
}
} // namespace

// Asks for the whole form so that TemplateDialog::load() can grow to show it. The scroll bar's
// width is always included, so that a vertical bar appearing does not take width from the fields
// and bring a horizontal one with it.
QSize TemplateWidget::sizeHint() const
{
    const QSize form = m_contents->sizeHint();
    const int frame = 2 * frameWidth();
    const QSize whole(form.width() + frame + verticalScrollBar()->sizeHint().width(),
                      form.height() + frame);
    return whole.boundedTo(screenRoom(*this));
}

// The width is that of the full hint and only the height may shrink, so a form narrower than the
// screen limit scrolls vertically only.
QSize TemplateWidget::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QScrollArea::minimumSizeHint().height());
}

void TemplateWidget::addWidget(const QString &tag, const QString &label, QWidget *field)
{
    int row = 0;
    // The grid is made with the first row, and the notice goes away at that moment. Row 0 is used
    // directly because an empty QGridLayout already reports one row, so rowCount() would give 1.
    if (!m_grid) {
        m_grid = new QGridLayout;
        m_grid->setColumnStretch(1, 1);
        m_notice->hide();
        // The cast relies on the constructor having given m_contents a QVBoxLayout.
        static_cast<QVBoxLayout *>(m_contents->layout())->insertLayout(0, m_grid);
    } else {
        row = m_grid->rowCount();
    }
    if (label.isEmpty()) {
        m_grid->addWidget(field, row, 0, 1, 2);
    } else {
        m_grid->addWidget(new QLabel(tr("%1: ").arg(label), m_contents), row, 0);
        m_grid->addWidget(field, row, 1);
    }
    m_fields.insert(tag, field);
    // The size hint depends on the rows, so the layouts around the form have to be told that it
    // changed.
    updateGeometry();
}

// With options "Short|Long" and values "s|l", "l" gives 1, the item "Long"; without values, "Long"
// itself gives 1. The first of equal choices wins, and -1 means none matches.
int TemplateWidget::valueToIndex(const QString &value, const QString &options,
                                 const QString &values) const
{
    const QStringList parts = choices(options, values);
    for (int i = 0; i < parts.size(); ++i) {
        if (TemplateParser::unquote(parts.at(i)) == value)
            return i;
    }
    return -1;
}

// The reverse of valueToIndex(): index 1 of options "Short|Long" with values "s|l" gives "l". No
// selection, index -1, gives a null text.
QString TemplateWidget::indexToValue(int index, const QString &options,
                                     const QString &values) const
{
    if (index < 0)
        return QString();
    // An item past the values list (typed by the user, or a short "values"
    // list) stands for itself: its value is an empty text.
    return TemplateParser::unquote(choices(options, values).value(index));
}

// Trailing zeros are dropped too: a box showing "2.50" hands out "2.5".
QString TemplateWidget::formatDecimal(double value)
{
    // The shortest digits that read back as the same double, never in
    // exponent form: a job script may not read "1e+07" as a number.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Every recorded field yields an entry, also when its text is empty, so the caller can replace its
// stored values as a whole.
QMap<QString, QString> TemplateWidget::getValues() const
{
    QMap<QString, QString> values;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const Definition definition = m_definitions.value(it.key());
        QWidget *field = it.value();
        QString value;
        if (auto *box = qobject_cast<QComboBox *>(field)) {
            value = indexToValue(box->currentIndex(), definition.value(KeyOptions),
                                 definition.value(KeyValues));
        } else if (auto *check = qobject_cast<QCheckBox *>(field)) {
            // A key missing from the definition gives an empty text, for instance for an unticked
            // box without "unchecked".
            value = definition.value(check->isChecked() ? KeyChecked : KeyUnchecked);
        } else if (auto *file = qobject_cast<FileSelectionWidget *>(field)) {
            value = file->selection();
        } else if (auto *spin = qobject_cast<QSpinBox *>(field)) {
            // Taken from the number and not from the shown text, so a prefix or suffix stays out
            // of the value.
            value = QString::number(spin->value());
        } else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(field)) {
            value = formatDecimal(decimal->value());
        } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            value = edit->text();
        }
        values.insert(it.key(), value);
    }
    return values;
}

// Values for tags without a field are ignored, and fields without a given value keep their
// content. A list choice that does not exist or a text that is no number also leaves its field
// alone.
void TemplateWidget::setValues(const QMap<QString, QString> &values)
{
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        const auto given = values.constFind(it.key());
        if (given == values.constEnd())
            continue;
        const QString &value = given.value();
        const Definition definition = m_definitions.value(it.key());
        QWidget *field = it.value();
        if (auto *box = qobject_cast<QComboBox *>(field)) {
            const int index = valueToIndex(value, definition.value(KeyOptions),
                                           definition.value(KeyValues));
            if (index != -1)
                box->setCurrentIndex(index);
        } else if (auto *check = qobject_cast<QCheckBox *>(field)) {
            // The value handed out while ticked.
            const QString checked = definition.value(KeyChecked);
            // Any text other than the "checked" one unticks the box, unlike the list box, which
            // ignores what it does not know.
            check->setChecked(!checked.isEmpty() && value == checked);
        } else if (auto *file = qobject_cast<FileSelectionWidget *>(field)) {
            file->setSelection(value);
        } else if (auto *spin = qobject_cast<QSpinBox *>(field)) {
            bool ok = false;
            const int number = value.toInt(&ok, 10);
            // The box's range still applies: 12 becomes 8 when the maximum is 8.
            if (ok)
                spin->setValue(number);
        } else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(field)) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok)
                decimal->setValue(number);
        } else if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            edit->setText(value);
        }
    }
}

void TemplateWidget::setFocus(const QString &tag)
{
    // value() gives null for a tag without a field, and the call then does nothing.
    if (QWidget *field = m_fields.value(tag))
        field->setFocus(Qt::OtherFocusReason);
}
