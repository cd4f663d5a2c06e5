// The form of a queue template's variables and the dialog around it.
#include "common/portal/portal.h"
#include "common/run/templatedialog.h"
#include "common/run/templatefillertags.h"
#include "common/run/templatewidget.h"
#include "common/widgets/fileselectionwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

using Values = QMap<QString, QString>;
Q_DECLARE_METATYPE(Values)

namespace {

// Writes the text as job.qtf in dir and returns its path, or a null string if the file cannot be
// opened. The name is fixed, so a second call with the same dir overwrites the first file. The
// caller must keep dir alive while the path is in use, since QTemporaryDir deletes its content
// when destroyed.
QString writeTemplate(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("job.qtf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    // The QFile closes as it goes out of scope, so the text is on disk before the caller loads the
    // path.
    return path;
}

// Collects the texts of the labels that are not hidden, in the order findChildren() yields them,
// which the tests compare with the order of the fields.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        // isVisibleTo() asks whether the label would show if the widget did. isVisible() would be
        // false for every label here, because most callers never show the form.
        if (label->isVisibleTo(&widget))
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// Most tests load a template from text or from a file, then read the form back through getValues()
// or look up its child widgets. Only focus(), dialog() and dialogShowsValuesWhole() open a window,
// as they need focus, a click or a finished layout.
class tst_TemplateWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialValue_data();
    void initialValue();
    void valuesIn_data();
    void valuesIn();
    void decimalText_data();
    void decimalText();
    void supportedTagsOnly();
    void undefinedRequiredTag();
    void missingFile();
    void checkBoxSpansRow();
    void focus();
    void dialog();
    void dialogShowsValuesWhole_data();
    void dialogShowsValuesWhole();
};

void tst_TemplateWidget::initTestCase()
{
    Portal::createLocalPortal(true);
    QVERIFY(Portal::getInstance());
}

void tst_TemplateWidget::initialValue_data()
{
    // Holds just the items between the braces; the test wraps them into a full definition of
    // V_TAG.
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("value");

    // The box starts ticked because the default equals the "checked" text. Its value is one of the
    // two texts, not a flag.
    QTest::newRow("check box starts ticked")
        << "type=check,checked=yes,unchecked=no,default=yes"
        << "yes";
    QTest::newRow("check box starts unticked") << "type=check,checked=yes,unchecked=no"
                                               << "no";
    // With no "unchecked" text, a box that is not ticked gives an empty value.
    QTest::newRow("check box without unchecked") << "type=check,checked=yes" << "";
    // Without a default the first option is selected, and its quotes are gone from the value.
    QTest::newRow("list gives unquoted option") << "type=select,options=\"a b\"|c"
                                                << "a b";
    // The default is matched against values, not only options: 2 is the second value, so b is
    // selected and getValues() gives 2.
    QTest::newRow("list gives value at option's place")
        << "type=select,options=a|b|c,values=1|2|3,default=2"
        << "2";
    // A default that matches no option leaves the first one selected.
    QTest::newRow("list default matching nothing") << "type=select,options=a|b,default=z"
                                                   << "a";
    QTest::newRow("list without options") << "type=select" << "";
    // The default 100 lies above max, so the field starts at 64 instead of rejecting it.
    QTest::newRow("integer default kept in range")
        << "type=integer,min=1,max=64,default=100"
        << "64";
    // 12x is dropped as a whole, not read as 12, so the field starts at 0.
    QTest::newRow("integer bad number ignored") << "type=integer,default=12x" << "0";
    // Qt's default number format keeps six significant digits and would give 1.23457e+06 here, a
    // text a job script could not use as written.
    QTest::newRow("decimal keeps every digit") << "type=real,default=1234567" << "1234567";
    QTest::newRow("decimal half") << "type=number,default=0.5" << "0.5";
    QTest::newRow("decimal more decimals")
        << "type=real,decimals=4,default=3.1416"
        << "3.1416";
    // The spin box rounds its smallest positive minimum to its decimals.
    QTest::newRow("decimal without min takes no negative") << "type=real,default=-3"
                                                           << "0";
    QTest::newRow("text with default") << "label=Account,default=acct1" << "acct1";
    QTest::newRow("unknown type is text") << "type=colour,default=red" << "red";
    // The key is "type " with its blank, so the definition has no type and gets a text field. An
    // integer field would have dropped 7x.
    QTest::newRow("blank before = is no type") << "type =integer,default=7x" << "7x";
}

void tst_TemplateWidget::initialValue()
{
    QFETCH(QString, definition);
    QFETCH(QString, value);

    // A host variable of this name could take the place of the default in the row.
    qunsetenv("V_TAG");
    TemplateWidget widget;
    widget.loadBuffer(QStringLiteral("# V_TAG: {%1}\nrun V_TAG").arg(definition));
    QCOMPARE(widget.getValues(), (Values {{QStringLiteral("V_TAG"), value}}));
}

void tst_TemplateWidget::valuesIn_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    QTest::newRow("check ticked") << "type=check,checked=on,unchecked=off"
                                  << "on"
                                  << "on";
    // Any text other than the "checked" one unticks the box, even though its default had ticked
    // it.
    QTest::newRow("check other value unticks")
        << "type=check,checked=on,unchecked=off,default=on"
        << "x"
        << "off";
    QTest::newRow("list by value") << "type=select,options=a|b,values=1|2"
                                   << "2"
                                   << "2";
    // 9 is not among the values, so the entry is ignored and the default 2 stays selected.
    QTest::newRow("list unknown value keeps selection")
        << "type=select,options=a|b,values=1|2,default=2"
        << "9"
        << "2";
    QTest::newRow("integer") << "type=integer"
                             << "-42"
                             << "-42";
    // Text that is no number leaves the field as it was, at 5, and does not reset it to 0.
    QTest::newRow("integer not a number") << "type=integer,default=5"
                                          << "five"
                                          << "5";
    // The min is needed: without one a decimal field takes no negative number and would give 0.
    QTest::newRow("decimal") << "type=real,min=-10"
                             << "-2.5"
                             << "-2.5";
    QTest::newRow("decimal not a number") << "type=real,default=1.5"
                                          << "x"
                                          << "1.5";
    QTest::newRow("file") << "type=file,mode=save-file"
                          << "/tmp/out.txt"
                          << "/tmp/out.txt";
    QTest::newRow("text") << "label=Name"
                          << "abc"
                          << "abc";
}

void tst_TemplateWidget::valuesIn()
{
    QFETCH(QString, definition);
    QFETCH(QString, in);
    QFETCH(QString, out);

    qunsetenv("V_TAG");
    TemplateWidget widget;
    // W_TAG gets no entry in setValues(), so its default w must come through unchanged.
    widget.loadBuffer(QStringLiteral("# V_TAG: {%1}\n# W_TAG: {default=w}").arg(definition));
    // Entries without a field are ignored; fields without an entry keep theirs.
    widget.setValues(Values {{QStringLiteral("V_TAG"), in}, {QStringLiteral("NO_TAG"), "x"}});
    QCOMPARE(widget.getValues(),
             (Values {{QStringLiteral("V_TAG"), out}, {QStringLiteral("W_TAG"), "w"}}));
}

void tst_TemplateWidget::decimalText_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");

    QTest::newRow("zero") << "0" << "0";
    QTest::newRow("integer") << "42" << "42";
    QTest::newRow("ten million") << "10000000" << "10000000";
    // Numbers are written out in plain digits, whatever form they came in: 1e15 becomes a 1 with
    // fifteen zeros, and 1e-9 below needs nine decimals.
    QTest::newRow("large") << "1e15" << "1000000000000000";
    QTest::newRow("large with fraction") << "123456789.25" << "123456789.25";
    QTest::newRow("tiny") << "0.00001" << "0.00001";
    QTest::newRow("tinier") << "1e-9" << "0.000000001";
    QTest::newRow("negative") << "-3" << "-3";
    QTest::newRow("negative large") << "-25000000" << "-25000000";
    QTest::newRow("negative tiny") << "-0.00001" << "-0.00001";
    QTest::newRow("tenth") << "0.1" << "0.1";
    // The field has ten decimals, but the zeros that would pad 2.5 to 2.5000000000 are left off.
    QTest::newRow("two and a half") << "2.5" << "2.5";
    QTest::newRow("many digits") << "3.1415926535" << "3.1415926535";
}

void tst_TemplateWidget::decimalText()
{
    QFETCH(QString, in);
    QFETCH(QString, out);

    qunsetenv("V_TAG");
    TemplateWidget widget;
    // The limits and the ten decimals are wide enough that no row is clamped or rounded, so any
    // difference comes from how the number is written. The negative rows rely on the min.
    widget.loadBuffer(
        QStringLiteral("# V_TAG: {type=real,min=-1e16,max=1e16,decimals=10,default=%1}").arg(in));
    QCOMPARE(widget.getValues(), (Values {{QStringLiteral("V_TAG"), out}}));
    // Typed in, the value comes back the same way.
    widget.setValues(Values {{QStringLiteral("V_TAG"), in}});
    QCOMPARE(widget.getValues(), (Values {{QStringLiteral("V_TAG"), out}}));
}

void tst_TemplateWidget::supportedTagsOnly()
{
    QTemporaryDir dir;
    const QString path = writeTemplate(
        dir, "#!/bin/sh\n#SBATCH -n NUM_PROCS_TAG\nsrun PROGRAM_TAG NUM_NODES_TAGxPROCS_PER_NODE_TAG\n");
    TemplateWidget widget;
    // Set before load(), which has to know the supported tags when it decides which required ones
    // need a field.
    widget.setSupportedTags(TemplateFillerTags::getSupportedTags());
    QVERIFY(widget.load(path));
    // All three tags in this script are supported ones, the joined name included, so nothing is
    // left for the user to fill in.
    QVERIFY(widget.getValues().isEmpty());
    // A form without fields shows this notice in their place.
    QCOMPARE(labelTexts(widget),
             QStringList {
                 "No queue submission parameters are defined in the selected template file."});
}

void tst_TemplateWidget::undefinedRequiredTag()
{
    QTemporaryDir dir;
    const QString path =
        writeTemplate(dir, "# ACCOUNT_TAG: {label=Account}\nrun PROGRAM_TAG ACCOUNT_TAG "
                           "PROJECT_TAG QUEUE_TAG\n");
    // PROJECT_TAG and QUEUE_TAG are used by the script but neither defined nor supported. Each
    // gets a text field that starts with the host variable of its name, here "proj7" and an empty
    // text.
    qputenv("PROJECT_TAG", "proj7");
    qputenv("QUEUE_TAG", "");
    TemplateWidget widget;
    widget.setSupportedTags(TemplateFillerTags::getSupportedTags());
    // The result is kept and checked later, because a failing QVERIFY returns at once and would
    // leave both variables set for the tests that follow.
    const bool loaded = widget.load(path);
    qunsetenv("PROJECT_TAG");
    qunsetenv("QUEUE_TAG");
    QVERIFY(loaded);
    QCOMPARE(widget.getValues(),
             (Values {{"ACCOUNT_TAG", ""}, {"PROJECT_TAG", "proj7"}, {"QUEUE_TAG", ""}}));
    // Defined tags come first, then the undefined ones in order of use, labelled with their own
    // names. PROGRAM_TAG is supported and gets no field.
    QCOMPARE(labelTexts(widget),
             (QStringList {"Account: ", "PROJECT_TAG: ", "QUEUE_TAG: "}));

    // From a text, undefined tags get no field.
    TemplateWidget fromText;
    fromText.loadBuffer(QStringLiteral("run ACCOUNT_TAG PROJECT_TAG"));
    QVERIFY(fromText.getValues().isEmpty());
}

void tst_TemplateWidget::missingFile()
{
    TemplateWidget widget;
    QVERIFY(!widget.load(QStringLiteral("/nonexistent/job.qtf")));
    // The form itself reports the failure, path included, in place of the fields.
    QCOMPARE(labelTexts(widget),
             QStringList {"Could not open file \"/nonexistent/job.qtf\".\n\nPlease check that it "
                          "exists and is readable."});
    QVERIFY(widget.getValues().isEmpty());
}

void tst_TemplateWidget::checkBoxSpansRow()
{
    TemplateWidget widget;
    widget.loadBuffer(QStringLiteral("# A_TAG: {label=First}\n"
                                     "# B_TAG: {type=check,label=Exclusive,checked=1}\n"
                                     "# C_TAG: {type=integer,label=Hours}\n"));
    auto *grid = widget.widget()->findChild<QGridLayout *>();
    QVERIFY(grid);
    auto *box = widget.widget()->findChild<QCheckBox *>();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Exclusive"));
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
    // Rows count from 0, so this is the second definition. The box carries its own text and
    // therefore covers the label column as well as the field column.
    QCOMPARE(row, 1);
    QCOMPARE(column, 0);
    QCOMPARE(columnSpan, 2);
    auto *spin = widget.widget()->findChild<QSpinBox *>();
    grid->getItemPosition(grid->indexOf(spin), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(row, 2);
    // A spin box sits in the second column, next to its label.
    QCOMPARE(column, 1);
    // "Exclusive" is missing because it is the box's text, not a separate label.
    QCOMPARE(labelTexts(widget), (QStringList {"First: ", "Hours: "}));
}

void tst_TemplateWidget::focus()
{
    TemplateWidget widget;
    widget.loadBuffer(QStringLiteral("# A_TAG: {label=A}\n# B_TAG: {type=integer}\n"));
    widget.show();
    // Qt gives keyboard focus only to widgets of the active window, so hasFocus() could not become
    // true before this.
    QVERIFY(QTest::qWaitForWindowActive(&widget));
    auto *spin = widget.widget()->findChild<QSpinBox *>();
    widget.setFocus(QStringLiteral("B_TAG"));
    // The focus may arrive with a later event, so the check is repeated for up to 5 seconds while
    // events are processed.
    QTRY_VERIFY_WITH_TIMEOUT(spin->hasFocus(), 5000);
    widget.setFocus(QStringLiteral("NO_SUCH_TAG"));
    // An unknown tag leaves the focus where it was.
    QVERIFY(spin->hasFocus());
}

void tst_TemplateWidget::dialog()
{
    QTemporaryDir dir;
    const QString path = writeTemplate(
        dir, "# N_TAG: {type=integer,default=3}\nrun N_TAG NUM_PROCS_TAG JOB_ID_TAG\n");
    TemplateDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Queue Parameters"));
    QVERIFY(dialog.width() >= 400);
    QVERIFY(dialog.height() >= 320);
    QVERIFY(dialog.load(path));
    dialog.setValues(Values {{"N_TAG", "8"}});
    // NUM_PROCS_TAG and JOB_ID_TAG are required too but get no field, although the test never
    // calls setSupportedTags(): the dialog's form leaves them out already.
    QCOMPARE(dialog.getValues(), (Values {{"N_TAG", "8"}}));

    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QPushButton *ok = nullptr;
    // The button is looked up by its text, so a changed or translated caption leaves ok null and
    // stops the test at the check below.
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("OK"))
            ok = button;
    }
    QVERIFY(ok);
    QVERIFY(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);

    TemplateDialog missing;
    QVERIFY(!missing.load(dir.filePath(QStringLiteral("none.qtf"))));
}

void tst_TemplateWidget::dialogShowsValuesWhole_data()
{
    QTest::addColumn<QByteArray>("text");
    // Long labels push the form's width up; the short ones below check that the fields do not
    // shrink along with their labels.
    QTest::newRow("long labels")
        << QByteArray("# WALL_CLOCK_LIMIT_TAG: {label=Wall clock limit for this job in hours and "
                      "minutes,default=00:30:00}\n"
                      "# ACCOUNT_TAG: {label=Account to charge the hours of this job to}\n"
                      "# JOB_CLASS_TAG: {label=Job class}\n"
                      "# NODES_TAG: {type=integer,label=Number of nodes to reserve for the whole "
                      "job,min=1,max=4096,default=16}\n"
                      "# QUEUE_TAG: {type=select,label=Queue,options=general|large|debug}\n");
    QTest::newRow("short labels")
        << QByteArray("# WALL_CLOCK_LIMIT_TAG: {label=Wall Clock Limit,default=00:30:00}\n"
                      "# ACCOUNT_TAG: {label=Account}\n# JOB_CLASS_TAG: {label=Job Class}\n");
}

// Opened as Configure... and the run dialog open it, every label and every
// value reads whole.
void tst_TemplateWidget::dialogShowsValuesWhole()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    // The script line uses only one of the tags; the others get fields just by being defined.
    const QString path = writeTemplate(dir, text + "run WALL_CLOCK_LIMIT_TAG\n");
    TemplateDialog dialog;
    QVERIFY(dialog.load(path));
    dialog.setValues(Values {{"ACCOUNT_TAG", "user"}, {"JOB_CLASS_TAG", "general"}});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    TemplateWidget *form = dialog.templateWidget();
    // The layout may settle only after the window is exposed, so the form is given time to reach
    // its hinted width before anything is measured.
    QTRY_VERIFY_WITH_TIMEOUT(form->widget()->width() >= form->widget()->sizeHint().width(), 5000);
    QVERIFY(!form->horizontalScrollBar()->isVisible());
    // Labels and fields are mapped into the viewport's coordinates and must lie wholly inside this
    // rectangle, so one that needs scrolling in either direction fails.
    const QRect shown(QPoint(0, 0), form->viewport()->size());
    for (QLabel *label : form->widget()->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&dialog))
            continue;
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY2(shown.contains(QRect(label->mapTo(form->viewport(), QPoint(0, 0)), label->size())),
                 qPrintable(label->text()));
    }
    const QList<QWidget *> fields = form->widget()->findChildren<QWidget *>();
    int checked = 0;
    for (QWidget *field : fields) {
        if (!qobject_cast<QLineEdit *>(field) && !qobject_cast<QComboBox *>(field)
            && !qobject_cast<QAbstractSpinBox *>(field))
            continue;
        if (field->parentWidget() != form->widget())
            continue; // a spin box's or combo box's own line edit
        ++checked;
        const QString name = field->metaObject()->className();
        // sizeHint() is the width the field itself asks for; the message gives both widths in
        // pixels.
        QVERIFY2(field->width() >= field->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 %2 px wide for %3")
                                .arg(name)
                                .arg(field->width())
                                .arg(field->sizeHint().width())));
        QVERIFY2(shown.contains(QRect(field->mapTo(form->viewport(), QPoint(0, 0)), field->size())),
                 qPrintable(name));
        if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            // The text's own room: the frame and the margins Qt keeps inside.
            const int room = edit->contentsRect().width() - 8;
            // The hint of a line edit does not depend on its text, so a field can pass the width
            // check above and still cut off its value. The text is therefore measured in the
            // field's own font.
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= room,
                     qPrintable(edit->text()));
        }
    }
    // Guards against a loop that passes because it skipped everything. The short template has
    // exactly three fields, the long one five.
    QVERIFY(checked >= 3);
    // The dialog fits on the screen.
    QVERIFY(dialog.frameGeometry().width() <= dialog.screen()->availableGeometry().width());
}

QTEST_MAIN(tst_TemplateWidget)
#include "tst_templatewidget.moc"
