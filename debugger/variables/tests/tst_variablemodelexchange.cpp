/*
 * Checks how a VariableModel exchanges its rows with the outside: XML load and save, value
 * variants, statistics responses, drag and drop, and a debug dump. Small helpers turn compact text
 * into the objects the model takes and turn the model's rows back into text. The tests then
 * compare whole strings or lists, so a changed order, an extra row or an extra request shows up as
 * a failure. No model outlives its test function, and in several tests a recording actor notes the
 * requests a model makes.
 */
#include "debugger/logbook/logdata.h"
#include "debugger/values/variableranges.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variabledrag.h"
#include "debugger/variables/variabledragdata.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablemodel.h"
#include "testing/recordingvariableactor.h"
#include "testing/variablesfixture.h"

#include <QAbstractItemModelTester>
#include <QDomDocument>
#include <QPixmap>
#include <QSignalSpy>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

using variablesfixture::answer;

namespace {

// The caller must hold the returned pointer for as long as it uses data(). A temporary is enough
// for a single populate call, since it lives to the end of that statement.
QExplicitlySharedDataPointer<VariablesResponse> read(const QString &text)
{
    return RecordingVariableActor::read<VariablesResponse>(text);
}

// Top-level rows only; children are not visited. One comparison of the joined text checks content,
// order and row count together.
QString names(const VariableModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(Qt::EditRole).toString();
    return out.join(QLatin1Char(','));
}

// There may be several items, but an XML document allows just one root, hence the wrapping
// element, which the model is handed. False means either that the text did not parse or that the
// model reported failure.
bool load(VariableModel &model, const QString &items)
{
    QDomDocument document;
    if (!document.setContent(QStringLiteral("<evaluations>") + items
                             + QStringLiteral("</evaluations>")))
        return false;
    return model.loadFromXml(document.documentElement());
}

// The helper element has a one-letter name, so its start tag is 3 characters and its end tag 4:
// the slice starts at 3 and drops 7 in total. At least one item must be written, because an
// element without content is closed in the short form and the lengths no longer fit.
QString save(const VariableModel &model)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("e"));
    model.saveToXml(writer);
    writer.writeEndElement();
    // Without the enclosing element.
    return text.mid(3, text.size() - 7);
}

// A statistics answer as the back end sends it for a list of tagged
// expressions: per tag the statistics (equal to the baseline of counted)
// and the spread of the values, lowest and highest of two buckets.
QString statistics(const QString &command, const QList<int> &tags, int equal, int counted)
{
    // Only buckets 0 and 5 are filled, and their bounds 1 and 3 agree with the min and max
    // attributes in the text below.
    VariableRanges ranges;
    ranges.ensureBuckets();
    ranges.ranges[0] = VariableRange {1, 1, true, false};
    ranges.ranges[5] = VariableRange {3, 3, true, false};
    QString text = QStringLiteral("<response name=\"variables\" command=\"%1\">").arg(command);
    for (int tag : tags) {
        // The places are filled in the order tag, counted, equal, data, which is not the parameter
        // order. With equal 1 and counted 2, one of two values matches the baseline, so the row
        // counts as differing.
        text += QStringLiteral("<variable><name>v</name><tag>%1</tag>"
                               "<value><scalar>1</scalar></value><statistics><count>%2</count>"
                               "<errors>0</errors><equalbaseline>%3</equalbaseline></statistics>"
                               "<ranges min=\"1\" max=\"3\" data=\"%4\"/></variable>")
                    .arg(tag)
                    .arg(counted)
                    .arg(equal)
                    .arg(ranges.writeToBase64());
    }
    return text + QStringLiteral("</response>");
}

std::unique_ptr<QMimeData> dragOf(const QStringList &expressions)
{
    QList<VariableDragData> variables;
    for (const QString &expression : expressions) {
        VariableDragData data;
        data.setExpression(expression);
        variables << data;
    }
    return std::make_unique<VariableDrag>(variables);
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot with the suffix _data fills the
// table for the slot of the same name, which then runs once per table row.
class tst_VariableModelExchange : public QObject
{
    Q_OBJECT

private slots:
    void loadGivesTagsAndRefreshes();
    void roundTrip_data();
    void roundTrip();
    void loadKeepsHeldSettings();
    void valueTags();
    void variantsOfEmptyAndRepeatedNames();
    void offlineVariable();
    void sparklineRequests();
    void statisticsAcrossThreads();
    void statisticsWithoutMatch();
    void drops_data();
    void drops();
    void dropRefusals();
    void dropWithSettings();
    void mimeData();
    void dump();
};

// Loading replaces the rows but goes on counting tags: the four additions use 1 to 4, so a and b
// get 5 and 6. A late answer for one of the old tags therefore cannot match a loaded row.
void tst_VariableModelExchange::loadGivesTagsAndRefreshes()
{
    VariableModel model;
    // Checks the model's structure whenever it signals a change and fails the test on an
    // inconsistent insertion, removal or parent.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    RecordingVariableActor actor(&model);
    for (int i = 0; i < 4; ++i)
        model.addExpression(QStringLiteral("old%1").arg(i));
    QCOMPARE(model.nextTag(), 5);
    QSignalSpy about(&model, &VariableModel::modelAboutToBeRefreshed);
    QVERIFY(load(model, QStringLiteral("<item name=\"a\"/><item name=\"b\"/>")));
    QCOMPARE(names(model), QStringLiteral("a,b"));
    QCOMPARE(model.variableItem(model.index(0, 0)).tag(), 5);
    QCOMPARE(model.variableItem(model.index(1, 0)).tag(), 6);
    QCOMPARE(model.nextTag(), 7);
    // One refresh covers the whole load, not one per item, and the four earlier additions left no
    // request in the list.
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("refresh")});
    QCOMPARE(about.count(), 1);
}

// Each row gives the items to load, the text expected back and the warning expected on the way.
// Settings at their default are not saved, so loaded and saved text differ where the input was
// reordered, invalid or redundant.
void tst_VariableModelExchange::roundTrip_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("warning");
    const QString none;
    QTest::newRow("vector and view mode")
        << "<item name=\"x\" vector=\"4\" viewMode=\"hexadecimal\"/>"
        << "<item name=\"x\" vector=\"4\" viewMode=\"hexadecimal\"/>" << none;
    QTest::newRow("view mode only") << "<item name=\"x\" viewMode=\"octal\"/>"
                                    << "<item name=\"x\" viewMode=\"octal\"/>" << none;
    // The input has the attributes in exactly the reverse of the order in which they are saved.
    QTest::newRow("attribute order")
        << "<item viewMode=\"binary\" overrideLanguage=\"fortran\" overrideType=\"real\" "
           "vector=\"2\" name=\"x\"/>"
        << "<item name=\"x\" vector=\"2\" overrideType=\"real\" overrideLanguage=\"fortran\" "
           "viewMode=\"binary\"/>"
        << none;
    // A missing name does not drop the item: it becomes a row with an empty expression, and the
    // name attribute is written even then.
    QTest::newRow("no name") << "<item vector=\"3\"/>"
                             << "<item name=\"\" vector=\"3\"/>" << none;
    // A vector that is not a usable count is dropped while the item itself stays. This row and the
    // next two cover text, a negative number and a number beyond 32 bits.
    QTest::newRow("vector no number") << "<item name=\"x\" vector=\"abc\"/>"
                                      << "<item name=\"x\"/>" << none;
    QTest::newRow("vector negative") << "<item name=\"x\" vector=\"-2\"/>"
                                     << "<item name=\"x\"/>" << none;
    QTest::newRow("vector too large") << "<item name=\"x\" vector=\"99999999999\"/>"
                                      << "<item name=\"x\"/>" << none;
    QTest::newRow("unknown attribute") << "<item name=\"x\" colour=\"red\"/>"
                                       << "<item name=\"x\"/>" << none;
    QTest::newRow("language letter case") << "<item name=\"x\" overrideLanguage=\"C++\"/>"
                                          << "<item name=\"x\" overrideLanguage=\"c++\"/>" << none;
    // An unrecognised language is not dropped like a bad vector but kept as the setting unknown,
    // whereas auto in the next row is the default and leaves no attribute.
    QTest::newRow("unknown language") << "<item name=\"x\" overrideLanguage=\"cobol\"/>"
                                      << "<item name=\"x\" overrideLanguage=\"unknown\"/>" << none;
    QTest::newRow("auto language") << "<item name=\"x\" overrideLanguage=\"auto\"/>"
                                   << "<item name=\"x\"/>" << none;
    QTest::newRow("default view mode") << "<item name=\"x\" viewMode=\"default\"/>"
                                       << "<item name=\"x\"/>" << none;
    // The capital letter matters here, unlike in a language name: the text is not taken for
    // hexadecimal, the mode stays at its default and the model warns.
    QTest::newRow("display name as view mode") << "<item name=\"x\" viewMode=\"Hexadecimal\"/>"
                                               << "<item name=\"x\"/>"
                                               << "View mode 'Hexadecimal'' not recognised.";
    // Only item elements directly below the root count. Another element, text, a comment and a
    // child of the item are passed over without failing the load.
    QTest::newRow("other nodes")
        << "<other name=\"y\"/>text<!-- note --><item name=\"x\"><child/></item>"
        << "<item name=\"x\"/>" << none;
    // A slash also separates the parts of a path such as s/b in offlineVariableAsVariant, so a
    // name containing one must still find its own settings when saved.
    QTest::newRow("names with slash and hash")
        << "<item name=\"a/b\" viewMode=\"raw\"/><item name=\"c#1\"/>"
        << "<item name=\"a/b\" viewMode=\"raw\"/><item name=\"c#1\"/>" << none;
}

// The load must succeed for every table row, bad attributes included; what was dropped shows in
// the saved text.
void tst_VariableModelExchange::roundTrip()
{
    QFETCH(QString, loaded);
    QFETCH(QString, saved);
    QFETCH(QString, warning);
    VariableModel model;
    RecordingVariableActor actor(&model);
    // Registered before the load, since the message comes during it. Qt Test fails the test if a
    // registered message does not arrive, so this asserts the warning as well as silencing it.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    QVERIFY(load(model, loaded));
    QCOMPARE(save(model), saved);
}

// The model holds settings under a key, so they outlive the row they were set on. The old and the
// new x share a key here, and the loaded vector joins the float view mode already held.
void tst_VariableModelExchange::loadKeepsHeldSettings()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.addExpression(QStringLiteral("x"));
    model.setViewMode(model.index(0, 0), ViewModeFloat);
    QVERIFY(load(model, QStringLiteral("<item name=\"x\" vector=\"2\"/>")));
    QCOMPARE(save(model), QStringLiteral("<item name=\"x\" vector=\"2\" viewMode=\"float\"/>"));
    // With tags in keys the loaded row has a key of its own.
    VariableModel tagged;
    RecordingVariableActor taggedActor(&tagged);
    // Switched on before the view mode is set, so that the mode is held for tag 1. The loaded x
    // gets tag 2 and does not find it.
    tagged.setIncludeTagInKeys(true);
    tagged.addExpression(QStringLiteral("x"));
    tagged.setViewMode(tagged.index(0, 0), ViewModeFloat);
    QVERIFY(load(tagged, QStringLiteral("<item name=\"x\" vector=\"2\"/>")));
    QCOMPARE(save(tagged), QStringLiteral("<item name=\"x\" vector=\"2\"/>"));
}

// Two sources decide the tag text: the response marks a value as changed, the statistics mark it
// as differing. The four rows cover both, each alone, and neither.
void tst_VariableModelExchange::valueTags()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    model.addExpression(QStringLiteral("both"));
    model.addExpression(QStringLiteral("changed"));
    model.addExpression(QStringLiteral("differ"));
    model.addExpression(QStringLiteral("plain"));
    // In this shorthand the caret gives the tag and the exclamation mark a changed value:
    // both^1!=5 is the changed value 5 for tag 1. The values go in first; the statistics then find
    // rows 1 and 3 by tag.
    auto values = read(answer(QStringLiteral("both^1!=5,changed^2!=6,differ^3=7,plain^4=8")));
    model.populateFromTags(values.data());
    auto spread = read(
        statistics(QStringLiteral("evaluate expression list across processes"), {1, 3}, 1, 2));
    model.addStatistics(spread.data());
    const QMap<QString, QVariant> variants = model.topLevelValuesAsVariants();
    QCOMPARE(variants.keys(),
             (QStringList {QStringLiteral("both"), QStringLiteral("changed"),
                           QStringLiteral("differ"), QStringLiteral("plain")}));
    // The list holds the tag text, the sparkline picture, the value and, for a row with
    // statistics, the range text. The plain row has 3 entries, so code reading the last one must
    // check the size first.
    const QVariantList both = variants.value(QStringLiteral("both")).toList();
    QCOMPARE(both.size(), 4);
    QCOMPARE(both.at(0).toString(), QStringLiteral("EQUAL,CHANGED"));
    QVERIFY(!both.at(1).value<QPixmap>().isNull());
    QCOMPARE(both.at(2).toString(), QStringLiteral("5"));
    QCOMPARE(both.at(3).toString(), QStringLiteral("(from 1 to 3)"));
    QCOMPARE(variants.value(QStringLiteral("changed")).toList().at(0).toString(),
             QStringLiteral("CHANGED"));
    // Despite its wording, EQUAL marks a row whose values differ: only 1 of 2 matched the
    // baseline.
    QCOMPARE(variants.value(QStringLiteral("differ")).toList().at(0).toString(),
             QStringLiteral("EQUAL"));
    const QVariantList plain = variants.value(QStringLiteral("plain")).toList();
    QCOMPARE(plain.size(), 3);
    QCOMPARE(plain.at(0).toString(), QString());
    QCOMPARE(model.offlineVariableAsVariant(QStringLiteral("both")).at(0).toString(),
             QStringLiteral("EQUAL,CHANGED"));
    // The tags read back by the logbook.
    QCOMPARE(VariableModel::ValueTagHasRange, LogData::TAG_DIFFER);
    QCOMPARE(VariableModel::ValueTagChanged, LogData::TAG_CHANGED);
}

// The map is keyed by name, so two rows called x collapse into one entry and the later row wins.
void tst_VariableModelExchange::variantsOfEmptyAndRepeatedNames()
{
    VariableModel model;
    QVERIFY(model.topLevelValuesAsVariants().isEmpty());
    model.populate(read(answer(QStringLiteral("x=1,x=2"))).data());
    const QMap<QString, QVariant> variants = model.topLevelValuesAsVariants();
    QCOMPARE(variants.size(), 1);
    QCOMPARE(variants.value(QStringLiteral("x")).toList().at(2).toString(), QStringLiteral("2"));
}

// Entry 2 is the text of the children here, not the value. A child without children prints as
// name=value, one with children as its name and their text in braces: d gives {d: e=3}, so b gives
// {b: c=2,{d: e=3}}.
void tst_VariableModelExchange::offlineVariable()
{
    VariableModel model;
    model.populate(read(answer(QStringLiteral("s{a=1,b{c=2,d{e=3}}},t=4"))).data());
    const QVariantList s = model.offlineVariableAsVariant(QStringLiteral("s"));
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.at(0).toString(), QString());
    QCOMPARE(s.at(2).toString(), QStringLiteral("a=1,{b: c=2,{d: e=3}}"));
    QCOMPARE(model.offlineVariableAsVariant(QStringLiteral("s/b")).at(2).toString(),
             QStringLiteral("c=2,{d: e=3}"));
    // A variable without children still gives a list, with an empty text in entry 2. An unknown
    // path gives a list without entries, so callers must test for that before indexing.
    QCOMPARE(model.offlineVariableAsVariant(QStringLiteral("t")).at(2).toString(), QString());
    QVERIFY(model.offlineVariableAsVariant(QStringLiteral("u")).isEmpty());
    QVERIFY(model.offlineVariableAsVariant(QStringLiteral("s/x")).isEmpty());
}

void tst_VariableModelExchange::sparklineRequests()
{
    VariableModel model;
    RecordingVariableActor actor(&model);
    // Without rows nothing is requested. Rows that have no value yet do cause a request, but with
    // all three of its lists empty.
    model.requestSparklines();
    QVERIFY(actor.requests().isEmpty());
    model.addExpression(QStringLiteral("x"));
    model.addExpression(QStringLiteral("y"));
    model.requestSparklines();
    QCOMPARE(actor.requests(), QStringList {QStringLiteral("sparklines  values  tags ")});
    actor.clearRequests();
    // Elided and shared values are left out.
    model.populate(read(answer(QStringLiteral("a=1,b=2...,c=<upc_shared>,d{e=1}"))).data());
    model.requestSparklines();
    // The values 1 and {...} belong to a and d in rows 0 and 3; a structure is sent with its
    // placeholder as the value. The tags are read from the model, so the test does not depend on
    // how populate numbers its rows.
    QCOMPARE(actor.requests(),
             QStringList {QStringLiteral("sparklines a|d values 1|{...} tags %1,%2")
                              .arg(model.variableItem(model.index(0, 0)).tag())
                              .arg(model.variableItem(model.index(3, 0)).tag())});
}

// Feeds the same figures in as a process response and as a thread response. The row reacts alike
// both times and the tooltip tells the two apart, so its text is kept from each pass and compared
// after the loop.
void tst_VariableModelExchange::statisticsAcrossThreads()
{
    QString tips[2];
    const QString commands[2] = {QStringLiteral("evaluate expression list across processes"),
                                 QStringLiteral("evaluate expression list across threads")};
    for (int i = 0; i < 2; ++i) {
        VariableModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        RecordingVariableActor actor(&model);
        model.addExpression(QStringLiteral("x"));
        auto values = read(answer(QStringLiteral("x^1=5")));
        model.populateFromTags(values.data());
        // Untagged: the double gives it the request's tag.
        actor.setSparklinesAnswer(statistics(commands[i], {0}, 1, 2));
        // Both spies start after the values went in and before the request, so they count only
        // what the statistics cause.
        QSignalSpy received(&model, &VariableModel::statisticsResponseReceived);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.requestSparklines();
        // The answer arrives through the event loop, so the row must not be read before this wait
        // has returned.
        QVERIFY(received.wait());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toModelIndex(), model.index(0, 1));
        QVERIFY(!model.variableItem(model.index(0, 0)).allProcsEqual());
        QVERIFY(model.index(0, 1)
                    .data(Qt::UserRole + 1)
                    .value<VariableModel::FontWeightAndStyle>()
                    .italic);
        tips[i] = model.index(0, 1).data(Qt::ToolTipRole).toString();
    }
    QVERIFY(tips[0] != tips[1]);
}

// The only row has tag 1, so tags 0 and 42 find nothing: no cell is reported as changed and the
// row still counts as equal everywhere. The received signal is sent all the same, even for a null
// response, so a listener can rely on it.
void tst_VariableModelExchange::statisticsWithoutMatch()
{
    VariableModel model;
    model.addExpression(QStringLiteral("x"));
    QSignalSpy received(&model, &VariableModel::statisticsResponseReceived);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto spread = read(
        statistics(QStringLiteral("evaluate expression list across processes"), {0, 42}, 1, 2));
    model.addStatistics(spread.data());
    model.addStatistics(nullptr);
    QCOMPARE(received.count(), 2);
    QCOMPARE(changed.count(), 0);
    QVERIFY(model.variableItem(model.index(0, 0)).allProcsEqual());
}

// A row number counts only between top-level rows: row 2 inserts before c. A drop on an item
// ignores the number and, like one on the empty area, appends at the end.
void tst_VariableModelExchange::drops_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("onItem");
    QTest::addColumn<QString>("result");
    QTest::newRow("on an item") << 1 << true << "a,b,c,p,q";
    QTest::newRow("empty area") << -1 << false << "a,b,c,p,q";
    QTest::newRow("between rows 1 and 2") << 2 << false << "a,b,p,q,c";
    QTest::newRow("at the top") << 0 << false << "p,q,a,b,c";
}

// The additions take tags 1 to 3 and the dropped expressions 4 and 5, so the next tag is 6
// wherever the drop lands.
void tst_VariableModelExchange::drops()
{
    QFETCH(int, row);
    QFETCH(bool, onItem);
    QFETCH(QString, result);
    VariableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCanEditNames(true);
    for (const char *name : {"a", "b", "c"})
        model.addExpression(QString::fromLatin1(name));
    const auto data = dragOf({QStringLiteral("p"), QStringLiteral("q")});
    const QModelIndex parent = onItem ? model.index(0, 0) : QModelIndex();
    QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, row, 0, parent));
    QCOMPARE(names(model), result);
    QCOMPARE(model.nextTag(), 6);
}

// The return value tells whether the data was accepted, not whether rows were added: an ignored
// action and a truncated record both return true with the row count still 1, while a foreign
// format and null return false.
void tst_VariableModelExchange::dropRefusals()
{
    VariableModel model;
    model.addExpression(QStringLiteral("a"));
    const auto data = dragOf({QStringLiteral("p")});
    QVERIFY(model.dropMimeData(data.get(), Qt::IgnoreAction, -1, 0, QModelIndex()));
    QCOMPARE(model.rowCount(), 1);
    QMimeData other;
    other.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    QVERIFY(!model.dropMimeData(&other, Qt::CopyAction, -1, 0, QModelIndex()));
    QVERIFY(!model.dropMimeData(nullptr, Qt::CopyAction, -1, 0, QModelIndex()));
    // A binary form cut short gives only its whole records.
    QMimeData cut;
    QByteArray bytes = VariableDrag::encodedData(QList<VariableDragData> {VariableDragData()});
    cut.setData(VariableDrag::VariableMimeTypePersistentData, bytes.left(bytes.size() / 2));
    QVERIFY(model.dropMimeData(&cut, Qt::CopyAction, -1, 0, QModelIndex()));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.supportedDropActions(), Qt::CopyAction);
    QCOMPARE(model.mimeTypes(), VariableDrag::mimeTypes());
    // The root takes drops only while names may be edited. That gate is this flag, which views
    // consult; dropMimeData does not ask for it, as dropWithSettings also shows by dropping with
    // editing left off.
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
    model.setCanEditNames(true);
    QVERIFY(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}

// With the tag in the key, the override has to be stored under the tag the new row receives, or p
// would come out without it. The second entry shows that settings do not spread to the next
// variable.
void tst_VariableModelExchange::dropWithSettings()
{
    VariableModel model;
    model.setIncludeTagInKeys(true);
    QList<VariableDragData> variables;
    VariableDragData typed;
    typed.setExpression(QStringLiteral("p"));
    typed.setOverrideType(QStringLiteral("long *"));
    variables << typed;
    VariableDragData plain;
    plain.setExpression(QStringLiteral("q"));
    variables << plain;
    VariableDrag data(variables);
    QVERIFY(model.dropMimeData(&data, Qt::CopyAction, -1, 0, QModelIndex()));
    const VariableItem p = model.variableItem(model.index(0, 0));
    // The override already stands as the actual type although no response has named one yet.
    QCOMPARE(p.actualType(), QStringLiteral("long *"));
    QCOMPARE(p.overrideType(), QStringLiteral("long *"));
    QCOMPARE(save(model),
             QStringLiteral("<item name=\"p\" overrideType=\"long *\"/><item name=\"q\"/>"));
}

// The drag follows the order of the indexes passed in, not that of the rows. Invalid indexes are
// skipped, and if none is left the result is null instead of an empty drag.
void tst_VariableModelExchange::mimeData()
{
    VariableModel model;
    model.addExpression(QStringLiteral("a"));
    model.addExpression(QStringLiteral("b"));
    QVERIFY(!model.mimeData({}));
    QVERIFY(!model.mimeData({QModelIndex()}));
    model.setViewMode(model.index(1, 0), ViewModeHexadecimal);
    std::unique_ptr<QMimeData> data(
        model.mimeData({model.index(1, 0), QModelIndex(), model.index(0, 0)}));
    QVERIFY(data);
    const QList<VariableDragData> variables = VariableDrag::decodedVariableDragData(data.get());
    QCOMPARE(variables.size(), 2);
    QCOMPARE(variables.at(0).expression(), QStringLiteral("b"));
    QCOMPARE(variables.at(0).viewMode(), ViewModeHexadecimal);
    QCOMPARE(variables.at(1).expression(), QStringLiteral("a"));
    QCOMPARE(VariableDrag::decodedData(data.get()),
             (QStringList {QStringLiteral("b"), QStringLiteral("a")}));
}

void tst_VariableModelExchange::dump()
{
    VariableModel model;
    model.setDefaultLanguage(LanguageC);
    model.populate(read(answer(QStringLiteral("s{m=1},n"), QStringLiteral("c"))).data());
    // The root, then each row indented by its depth.
    QTest::ignoreMessage(QtDebugMsg, "default language: C");
    // This pattern would also fit the lines for s and m, which begin with a space too. Qt Test
    // tries patterns in the order they were registered and uses each up on a match, so the root's
    // pattern must come first.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^ .*\\[C\\]$")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^  s .*\\[C\\]$")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^    m .*\\[C\\]$")));
    // Having no value, n shows Auto where s and m show C. Each level adds two spaces: 2 for s and
    // n, 4 for m.
    QTest::ignoreMessage(QtDebugMsg, "  n <no value> [Auto]");
    model.dump(QModelIndex(), 0);
}

// The main made here creates the application object that QPixmap needs. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(tst_VariableModelExchange)
#include "tst_variablemodelexchange.moc"
