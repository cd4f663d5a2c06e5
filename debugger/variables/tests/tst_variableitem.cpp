/*
 * Checks what a variable row reports about itself: the expression that evaluates it, its language,
 * types, editable text, tool tip and saved XML. Tests that depend on parents, members or settings
 * fill a VariableModel from a compact tree text and ask for items by row path. Tests of a single
 * value wrap one Variable in a VariableItem with no model and an invalid index, adding item data
 * or persistent settings where needed. Most cases are table rows, so a new case is usually a new
 * row rather than new code.
 */
#include "common/config/nomenclature.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variableitem.h"
#include "debugger/variables/variableitemdata.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variablepersistentitemdata.h"

#include "variabletree.h"

#include <QImage>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

// Lets the option flags travel through a test table, where addColumn() and QFETCH need a
// registered type. The macro has to stand at global scope, ahead of its first use.
Q_DECLARE_METATYPE(VariableItem::ExpressionOptions)

namespace {

// A pane's model over one answer, with rows addressed by their row
// numbers: "0/1" is the second member of the first top-level row.
struct Pane
{
    // With the default null language the answer names none, which is the state that
    // actualLanguage() below starts from.
    explicit Pane(const QString &tree, const QString &language = QString())
    {
        model.populate(variabletree::answer(tree, language));
    }

    // Walks down from the invalid index, which stands for the root, so an empty path gives the
    // root itself. Empty parts are skipped, which lets deepNesting() build a path with a trailing
    // slash. Each row on the path has to exist, because the index found for one step is the parent
    // for the next.
    QModelIndex at(const QString &path) const
    {
        QModelIndex index;
        for (const QString &row : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            index = model.index(row.toInt(), 0, index);
        return index;
    }

    // Looks the row up again on each call, so a test asks for its items after the settings have
    // been applied.
    VariableItem item(const QString &path) const { return model.variableItem(at(path)); }

    // "type=int;mode=1;vector=4;lang=1" on the row at the path.
    void apply(const QString &path, const QString &settings)
    {
        const QModelIndex index = at(path);
        for (const QString &setting : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString key = setting.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so a type may contain further ones. A
            // semicolon cannot be part of a value, because the settings are split there first.
            const QString value = setting.section(QLatin1Char('='), 1);
            // A key outside these four is silently skipped, so a misspelt one shows up as a
            // missing setting. The numbers are cast without a range check on purpose of the tables
            // below, which use values such as lang=9 and mode=11 to reach enum values that have no
            // name.
            if (key == QLatin1String("type"))
                model.setOverrideType(index, value);
            else if (key == QLatin1String("mode"))
                model.setViewMode(index, ViewMode(value.toInt()));
            else if (key == QLatin1String("vector"))
                model.setVectorElementCount(index, value.toInt());
            else if (key == QLatin1String("lang"))
                model.setOverrideLanguage(index, LanguageTag(value.toInt()));
        }
    }

    VariableModel model;
};

// One variable with one value, without a model.
std::unique_ptr<Variable> variable(const QString &name, const QString &text,
                                   const QString &type = QString(),
                                   LanguageTag language = LanguageAuto,
                                   const QString &rttiType = QString())
{
    // The null pointer in fourth place is the member list, so the result is a plain value and not
    // an aggregate. The runtime type comes before the language here but after it in this helper's
    // own parameters. The items made from the result take a raw pointer, so the caller must keep
    // it alive.
    return std::make_unique<Variable>(name, 0, text, nullptr, type, rttiType, language);
}

QString xmlOf(const VariableItem &item)
{
    // The item writes its element into an enclosing one, so that the writer has an open parent and
    // the output of an item that writes nothing can be told from the rest.
    QString out;
    QXmlStreamWriter writer(&out);
    writer.writeStartElement(QStringLiteral("items"));
    item.writeXml(writer);
    writer.writeEndElement();
    // What the item wrote, without the enclosing element.
    if (out == QLatin1String("<items/>"))
        return QStringLiteral("");
    // The opening tag has 7 characters and the closing one 8, so both are cut off. An empty
    // element is handled above because it is written in the short form of 8 characters, for which
    // the length here would be 8 - 7 - 8 = -7.
    return out.mid(7, out.size() - 7 - 8);
}

} // namespace

// The slots run in the order declared, and each _data slot supplies the rows of the test it is
// named after. No state is shared between them: each test builds its own pane or variable.
class tst_VariableItem : public QObject
{
    Q_OBJECT

private slots:
    void defaultItem();
    void rootItem();
    void expression_data();
    void expression();
    void returnValueWithMembers();
    void deepNesting();
    void sliceName_data();
    void sliceName();
    void actualLanguage();
    void overrideLanguageIsInherited();
    void editString_data();
    void editString();
    void editStringOfAggregate();
    void types_data();
    void types();
    void upcSharedType_data();
    void upcSharedType();
    void fullAndElidedValues_data();
    void fullAndElidedValues();
    void elidedAndDereferencedContents();
    void findDescendantByTag();
    void toolTipOfAPlainValue();
    void toolTipWithEverything();
    void toolTipOfThreads();
    void writeXml_data();
    void writeXml();
    void ranges();
};

// A default item has no variable, model or settings behind it. Its getters must still answer, with
// null strings, default enum values or null items, so that callers can ask before they test
// isNull().
void tst_VariableItem::defaultItem()
{
    const VariableItem item;
    QVERIFY(item.isNull());
    QVERIFY(!item.isRoot());
    QCOMPARE(item.overrideLanguage(), LanguageAuto);
    QCOMPARE(item.actualLanguage(), LanguageAuto);
    QCOMPARE(item.viewMode(), ViewModeDefault);
    QCOMPARE(item.vectorElementCount(), 0);
    QVERIFY(item.name().isNull());
    QVERIFY(item.displayName().isNull());
    QVERIFY(item.textValue().isNull());
    QVERIFY(item.actualType().isNull());
    QVERIFY(item.editString().isNull());
    QVERIFY(item.rangeLabel().isNull());
    // Without statistics there is nothing that disagrees, so the processes count as equal.
    QVERIFY(item.allProcsEqual());
    QVERIFY(!item.hasValue());
    QVERIFY(!item.changed());
    QCOMPARE(item.tag(), 0);
    QVERIFY(item.expression(VariableItem::IncludeItemSettings).isEmpty());
    QVERIFY(item.toolTip().isEmpty());
    QVERIFY(item.parent().isNull());
    QCOMPARE(item.index().row(), -1);
    QCOMPARE(item.index().column(), -1);
    QCOMPARE(xmlOf(item), QStringLiteral(""));
    // Without data the sparkline is a transparent picture of the usual size, not a null one. An
    // alpha of 0 sets it apart from the grey picture that ranges() expects once buckets exist.
    const QImage sparkline = item.sparklinePixmap().toImage();
    QCOMPARE(sparkline.size(), QSize(26, 13));
    QCOMPARE(qAlpha(sparkline.pixel(5, 5)), 0);
    // Nothing to ask about children, and asking does no harm.
    QVERIFY(!item.hasChildren());
    QCOMPARE(item.childCount(), 0);
    QVERIFY(item.child(0).isNull());
    QVERIFY(item.findDescendantByTag(1).isNull());
}

void tst_VariableItem::rootItem()
{
    Pane pane(QStringLiteral("s{x=1}"));
    // The invalid index stands for the root, which is a real item with children but has no parent
    // and no expression. This differs from a default item, which is null and not a root.
    const VariableItem root = pane.model.variableItem(QModelIndex());
    QVERIFY(!root.isNull());
    QVERIFY(root.isRoot());
    QVERIFY(root.parent().isNull());
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(root.child(0).name(), QStringLiteral("s"));
    QVERIFY(!root.child(0).isRoot());
    // Items are handed out by value, so two of them are compared through the variable they refer
    // to. One past the last child gives a null item.
    QCOMPARE(root.child(0).parent().variable(), root.variable());
    QVERIFY(root.child(1).isNull());
    QVERIFY(root.expression(VariableItem::IncludeItemSettings).isEmpty());
}

void tst_VariableItem::expression_data()
{
    using O = VariableItem;
    // The flags decide how much of the row's own settings goes into the text. Without them the row
    // is plain; with them its cast, language, view mode and vector count appear.
    // ParenthesiseLastCast wraps a final cast once more, and ExcludeViewMode drops the format
    // letter alone.
    const VariableItem::ExpressionOptions none;
    const VariableItem::ExpressionOptions include = O::IncludeItemSettings;
    const VariableItem::ExpressionOptions cast = O::IncludeItemSettings | O::ParenthesiseLastCast;
    const VariableItem::ExpressionOptions exclude = O::IncludeItemSettings | O::ExcludeViewMode;

    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("pane"); // "locals" escapes, "registers" prefixes "$"
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("settings"); // "path:settings|path:settings"
    QTest::addColumn<VariableItem::ExpressionOptions>("options");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("stripDepth");

    QTest::newRow("member") << "c++"
                            << "s{x=1,y=2}"
                            << ""
                            << "0/1"
                            << "" << include << "s.y" << 0;
    // The name of the middle row is not copied: the dereference is built anew from the expression
    // of its parent as *(p). It then gets parentheses of its own, because a member access binds
    // more tightly than the star.
    QTest::newRow("member of a dereferenced pointer") << "c++"
                                                      << "p=0x10{*p{x=1}}"
                                                      << ""
                                                      << "0/0/0"
                                                      << "" << include << "(*(p)).x" << 0;
    QTest::newRow("dereferenced pointer") << "c"
                                          << "p=0x10{*p=1}"
                                          << ""
                                          << "0/0"
                                          << "" << include << "*(p)" << 0;
    // At top level there is no parent to dereference, so the name is used as it stands and without
    // parentheses.
    QTest::newRow("dereferenced top-level row") << "c"
                                                << "*p=1"
                                                << ""
                                                << "0"
                                                << "" << include << "*p" << 0;
    // A base class row is a cast of its parent to the name inside the angle brackets. As a step on
    // the way to a member, the whole cast needs outer parentheses, since the dot would otherwise
    // apply to (obj) before the cast.
    QTest::newRow("member of a base class") << "c++"
                                            << "obj{<Base>{m=1},d=2}"
                                            << ""
                                            << "0/0/0"
                                            << "" << include << "((Base)(obj)).m" << 0;
    QTest::newRow("base class") << "c++"
                                << "obj{<Base>{m=1}}"
                                << ""
                                << "0/0"
                                << "" << include << "(Base)(obj)" << 0;
    // The same row with ParenthesiseLastCast: the outer pair is there although nothing follows, so
    // a caller can append to the text.
    QTest::newRow("base class with a doubled cast") << "c++"
                                                    << "obj{<Base>{m=1}}"
                                                    << ""
                                                    << "0/0"
                                                    << "" << cast << "((Base)(obj))" << 0;
    // The name of an element already carries its brackets, so it is appended without a dot.
    QTest::newRow("element of an array") << "c"
                                         << "a{[0]=1,[1]=2}"
                                         << ""
                                         << "0/1"
                                         << "" << include << "a[1]" << 0;
    QTest::newRow("member of an element") << "c"
                                          << "a{[0]{x=1}}"
                                          << ""
                                          << "0/0/0"
                                          << "" << include << "a[0].x" << 0;
    // The outer level of the answer is the last Fortran subscript. Path 0/1/2 goes through element
    // 2 and then element 3, and the text lists them the other way round, as a(3,2). With no
    // dimension left open the strip depth is 0.
    QTest::newRow("Fortran element of a matrix")
        << "fortran"
        << "a{[1]{[1]=0,[2]=0,[3]=0},[2]{[1]=0,[2]=0,[3]=0}}"
        << ""
        << "0/1/2"
        << "" << include << "a(3,2)" << 0;
    // One of two subscripts is fixed, so the open dimension is filled with a colon. The strip
    // depth of 1 says how many fixed subscripts the section has, here the 2. Seen this way, the
    // line of the cube below has two.
    QTest::newRow("Fortran column of a matrix")
        << "fortran"
        << "a{[1]{[1]=0,[2]=0,[3]=0},[2]{[1]=0,[2]=0,[3]=0}}"
        << ""
        << "0/1"
        << "" << include << "a(:,2)" << 1;
    QTest::newRow("Fortran plane of a cube") << "fortran"
                                             << "b{[1]{[1]{[1]=0}},[2]{[1]{[1]=0}}}"
                                             << ""
                                             << "0/1"
                                             << "" << include << "b(:,:,2)" << 1;
    // Two subscripts of the answer's section are fixed.
    QTest::newRow("Fortran line of a cube") << "fortran"
                                            << "b{[1]{[1]{[1]=0}},[2]{[1]{[1]=0}}}"
                                            << ""
                                            << "0/1/0"
                                            << "" << include << "b(:,1,2)" << 2;
    QTest::newRow("Fortran component of an element") << "fortran"
                                                     << "t{[1]{c=1},[2]{c=2}}"
                                                     << ""
                                                     << "0/1/0"
                                                     << "" << include << "t(2)%c" << 0;
    QTest::newRow("Fortran element of a component") << "fortran"
                                                    << "t{v{[1]=0,[2]=0}}"
                                                    << ""
                                                    << "0/0/1"
                                                    << "" << include << "t%v(2)" << 0;
    // The evaluated expression is itself a section. The subscript of the element takes the place
    // of the colon and gives a(3,1), rather than being appended as a second pair of parentheses.
    QTest::newRow("Fortran element of an evaluated section") << "fortran"
                                                             << "a(:,1){[1]=0,[2]=0,[3]=0}"
                                                             << ""
                                                             << "0/2"
                                                             << "" << include << "a(3,1)" << 0;
    // With two colons the inner level fills the first and the outer level the second: element 1,
    // then element 2, becomes a(2,1,4). The 4 from the evaluated name stays in place.
    QTest::newRow("Fortran element of an evaluated plane") << "fortran"
                                                           << "a(:,:,4){[1]{[1]=0,[2]=0}}"
                                                           << ""
                                                           << "0/0/1"
                                                           << "" << include << "a(2,1,4)" << 0;
    // The parts come in a fixed order: language in brackets, then the format letter and a blank,
    // then the expression. A vector count on a pointer means elements starting at its target, so p
    // is dereferenced first and the result gets @4, the array notation of GDB.
    QTest::newRow("settings of a vector in C")
        << "c"
        << "p=0x10{*p=1}"
        << ""
        << "0"
        << "0:mode=1;vector=4;lang=1" << include << "[C]/x (*(p))@4" << 0;
    // Dropping the view mode also drops the blank after it, so the language prefix stands directly
    // before the expression. The vector count stays.
    QTest::newRow("vector without its view mode")
        << "c"
        << "p=0x10{*p=1}"
        << ""
        << "0"
        << "0:mode=1;vector=4;lang=1" << exclude << "[C](*(p))@4" << 0;
    QTest::newRow("settings left out") << "c"
                                       << "p=0x10{*p=1}"
                                       << ""
                                       << "0"
                                       << "0:mode=1;vector=4;lang=1" << none << "p" << 0;
    // The language set on s reaches its member as a prefix. The syntax still follows the language
    // of the answer, C++, so the member is joined with a dot and not with the Fortran percent
    // sign.
    QTest::newRow("language of an ancestor") << "c++"
                                             << "s{x=1}"
                                             << ""
                                             << "0/0"
                                             << "0:lang=3" << include << "[Fortran]s.x" << 0;
    // In contrast to the language, a view mode applies to the row it was set on and is not passed
    // down to members.
    QTest::newRow("view mode of the row only") << "c++"
                                               << "s{x=1}"
                                               << ""
                                               << "0/0"
                                               << "0:mode=3" << include << "s.x" << 0;
    QTest::newRow("every view mode letter") << "c"
                                            << "i=1,j=2"
                                            << ""
                                            << "1"
                                            << "1:mode=6" << include << "/a j" << 0;
    QTest::newRow("raw") << "c"
                         << "i=1"
                         << ""
                         << "0"
                         << "0:mode=5" << include << "/z i" << 0;
    // Value 5 has a name in the table and is written as a prefix, although the name is Unknown.
    // Value 9 in the next row has no name and leaves the expression bare.
    QTest::newRow("unknown language") << "c"
                                      << "x=1"
                                      << ""
                                      << "0"
                                      << "0:lang=5" << include << "[Unknown]x" << 0;
    QTest::newRow("language outside the table") << "c"
                                                << "x=1"
                                                << ""
                                                << "0"
                                                << "0:lang=9" << include << "x" << 0;
    QTest::newRow("view mode outside the table") << "c"
                                                 << "x=1"
                                                 << ""
                                                 << "0"
                                                 << "0:mode=11" << include << "x" << 0;
    // A negative count is no vector: the pointer is neither dereferenced nor given a length.
    QTest::newRow("negative vector length") << "c"
                                            << "p=0x10"
                                            << ""
                                            << "0"
                                            << "0:vector=-3" << include << "p" << 0;
    QTest::newRow("escaped in the locals") << "c"
                                           << "x#1=1"
                                           << "locals"
                                           << "0"
                                           << "" << include << "'x#1'" << 0;
    // Quotes go around the name that needs them and not around the whole path: s stays bare while
    // y#2 is quoted. The flag is about top-level items, yet it also reaches the names below them.
    QTest::newRow("escaped at every level") << "c"
                                            << "s{y#2=1}"
                                            << "locals"
                                            << "0/0"
                                            << "" << include << "s.'y#2'" << 0;
    // The same name without the flag shows that the quoting depends on the pane and not on the
    // characters alone.
    QTest::newRow("not escaped elsewhere") << "c"
                                           << "x#1=1"
                                           << ""
                                           << "0"
                                           << "" << include << "x#1" << 0;
    QTest::newRow("register") << "c"
                              << "rax=1"
                              << "registers"
                              << "0"
                              << "" << include << "$rax" << 0;
    // The prefix belongs to the top-level name, so it appears once and is not repeated for the
    // member.
    QTest::newRow("member of a register") << "c"
                                          << "xmm0{v4_float=1}"
                                          << "registers"
                                          << "0/0"
                                          << "" << include << "$xmm0.v4_float" << 0;
    // The name has angle brackets like a base class and blanks like a name to be quoted, but it
    // must be taken for neither. The pane is set to escape here, so both rules get their chance to
    // go wrong.
    QTest::newRow("return value") << "c"
                                  << "<return value>=5"
                                  << "locals"
                                  << "0"
                                  << "" << include << "<return value>" << 0;
    // A storage class cannot be part of a cast, so static is taken off the type before the cast is
    // written.
    QTest::newRow("static is removed") << "c"
                                       << "x=1"
                                       << ""
                                       << "0"
                                       << "0:type=static int" << include << "(int)(x)" << 0;
    QTest::newRow("own type only with the settings") << "c"
                                                     << "x=1"
                                                     << ""
                                                     << "0"
                                                     << "0:type=long" << none << "x" << 0;
    QTest::newRow("own type doubled") << "c"
                                      << "x=1"
                                      << ""
                                      << "0"
                                      << "0:type=long" << cast << "((long)(x))" << 0;
    // The options govern the row asked about, not its ancestors. The cast on s is needed to reach
    // x at all, so it appears even without IncludeItemSettings.
    QTest::newRow("type of an ancestor without the settings")
        << "c"
        << "s{x=1}"
        << ""
        << "0/0"
        << "0:type=struct T" << none << "((struct T)(s)).x" << 0;
    // The parts after the value are the static type and the runtime type, separated by tildes.
    // Where the two differ, the row is cast to the runtime type.
    QTest::newRow("runtime type") << "c++"
                                  << "p=0x10~Base *~Derived *"
                                  << ""
                                  << "0"
                                  << "" << include << "(Derived *)(p)" << 0;
    // Built up from the inside: p is cast to (Derived *)(p), wrapped as a step on the path,
    // dereferenced as *(((Derived *)(p))), then wrapped again before the dot. The cast is needed
    // because d need not be a member of Base.
    QTest::newRow("runtime type of an ancestor") << "c++"
                                                 << "p=0x10~Base *~Derived *{*p{d=1}}"
                                                 << ""
                                                 << "0/0/0"
                                                 << "" << none << "(*(((Derived *)(p)))).d" << 0;
    // A runtime type with a question mark is not known well enough to cast to, so the static type
    // stays in force.
    QTest::newRow("runtime type with a question mark") << "c++"
                                                       << "p=0x10~Base *~<?>{*p=1}"
                                                       << ""
                                                       << "0"
                                                       << "" << include << "p" << 0;
    QTest::newRow("override wins over the runtime type")
        << "c++"
        << "p=0x10~Base *~Derived *"
        << ""
        << "0"
        << "0:type=Other *" << include << "(Other *)(p)" << 0;
    // The comment inside the static type names the real type behind it. Since that equals the
    // runtime type, a cast would change nothing and is left out.
    QTest::newRow("runtime type equal to the real type")
        << "c++"
        << "p=0x10~Base * /* real type = Derived * */~Derived *"
        << ""
        << "0"
        << "" << include << "p" << 0;
    // The path is made of row numbers, so a slash inside a name does not disturb the lookup, and
    // the name goes into the expression unchanged.
    QTest::newRow("a name holding a slash") << "c"
                                            << "s{a/b=1}"
                                            << ""
                                            << "0/0"
                                            << "" << include << "s.a/b" << 0;
    QTest::newRow("unknown answer language uses dots") << "cobol"
                                                       << "s{x=1}"
                                                       << ""
                                                       << "0/0"
                                                       << "" << include << "s.x" << 0;
}

void tst_VariableItem::expression()
{
    QFETCH(QString, language);
    QFETCH(QString, tree);
    QFETCH(QString, pane);
    QFETCH(QString, path);
    QFETCH(QString, settings);
    QFETCH(VariableItem::ExpressionOptions, options);

    Pane model(tree, language);
    // The pane's flags and the row settings have to be in place before the item is fetched and
    // asked, as they decide the text.
    if (pane == QLatin1String("locals"))
        model.model.setShouldEscapeTopLevelItems(true);
    if (pane == QLatin1String("registers"))
        model.model.setTopLevelVariablePrefix(QStringLiteral("$"));
    // An entry is a path and its settings, so one table row can set up several rows of the tree.
    // The colon is cut at its first occurrence, and the rest belongs to the settings.
    for (const QString &entry : settings.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        model.apply(entry.section(QLatin1Char(':'), 0, 0), entry.section(QLatin1Char(':'), 1));

    const VariableItem item = model.item(path);
    QVERIFY(!item.isNull());
    // The table expects 0, 1 or 2, so a leftover -7 shows that expression() did not write the
    // depth. A result of 0 therefore has to be set explicitly as well.
    int stripDepth = -7;
    QTEST(item.expression(options, &stripDepth), "expression");
    QTEST(stripDepth, "stripDepth");
    // The strip depth is only reported, never part of the text.
    QTEST(item.expression(options), "expression");
}

void tst_VariableItem::returnValueWithMembers()
{
    Pane pane(QStringLiteral("<return value>{x=1}"), QStringLiteral("c"));
    // The top-level name is kept whole, and a member is appended to it like to any other name, not
    // treated as a member of a cast.
    QCOMPARE(pane.item(QStringLiteral("0")).expression(VariableItem::IncludeItemSettings),
             VariableItem::ReturnValue);
    QCOMPARE(pane.item(QStringLiteral("0/0")).expression(VariableItem::IncludeItemSettings),
             QStringLiteral("<return value>.x"));
}

void tst_VariableItem::deepNesting()
{
    // Far deeper than any real type, as deep as the answer reader goes.
    const int levels = 1500;
    QString tree = QStringLiteral("v=1");
    QString fortran = QStringLiteral("[1]=1");
    // The innermost row exists already, so the loop starts at 1 and adds 1499 levels around it.
    // The C tree then has 1500 nested rows, and the path made of 1500 zeros leads to the innermost
    // one.
    for (int i = 1; i < levels; ++i) {
        tree = QStringLiteral("v{") + tree + QLatin1Char('}');
        fortran = QStringLiteral("[1]{") + fortran + QLatin1Char('}');
    }
    QString path;
    for (int i = 0; i < levels; ++i)
        path += QStringLiteral("0/");

    Pane c(tree, QStringLiteral("c"));
    const VariableItem deepest = c.item(path);
    QCOMPARE(deepest.name(), QStringLiteral("v"));
    const QString expression = deepest.expression(VariableItem::IncludeItemSettings);
    // 1500 names of one letter joined by 1499 dots give 2999 characters, which is 2 * levels - 1.
    QCOMPARE(expression.size(), 2 * levels - 1);
    QCOMPARE(deepest.actualLanguage(), LanguageC);
    QCOMPARE(deepest.overrideLanguage(), LanguageAuto);

    Pane f(QStringLiteral("a{") + fortran + QLatin1Char('}'), QStringLiteral("fortran"));
    // The path stops at the outermost element, so a single subscript is fixed and the other 1499
    // dimensions stay open. That gives one colon for each of them and a strip depth of 1.
    const VariableItem top = f.item(QStringLiteral("0/0"));
    int stripDepth = -1;
    const QString slice = top.expression(VariableItem::IncludeItemSettings, &stripDepth);
    QVERIFY(slice.startsWith(QStringLiteral("a(:,:,")));
    QCOMPARE(slice.count(QLatin1Char(':')), levels - 1);
    QCOMPARE(stripDepth, 1);
}

void tst_VariableItem::sliceName_data()
{
    // Both languages use the same tree, so the rows differ in syntax alone. In Fortran an element
    // is shown by its subscripts, while in C it keeps the name from the answer and has no slice.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("slice"); // "-" for null
    QTest::addColumn<QString>("displayName");

    QTest::newRow("Fortran column") << "fortran"
                                    << "0/1"
                                    << "(:,2)"
                                    << "(:,2)";
    // The element's slice lists the subscripts from the inner level to the outer one, as
    // expression() does, but without the name of the array.
    QTest::newRow("Fortran element") << "fortran"
                                     << "0/1/2"
                                     << "(3,2)"
                                     << "(3,2)";
    // The array itself has no subscript yet, so there is no slice and the plain name is shown.
    QTest::newRow("Fortran array") << "fortran"
                                   << "0"
                                   << "-"
                                   << "a";
    QTest::newRow("C element") << "c"
                               << "0/1"
                               << "-"
                               << "[2]";
}

void tst_VariableItem::sliceName()
{
    QFETCH(QString, language);
    QFETCH(QString, path);
    QFETCH(QString, slice);
    Pane pane(QStringLiteral("a{[1]{[1]=0,[2]=0,[3]=0},[2]{[1]=0,[2]=0,[3]=0}}"), language);
    const VariableItem item = pane.item(path);
    // A QString comparison takes null and empty for the same, so a missing slice is checked with
    // isNull() and marked by a dash in the table.
    if (slice == QLatin1String("-"))
        QVERIFY(item.sliceName().isNull());
    else
        QCOMPARE(item.sliceName(), slice);
    QTEST(item.displayName(), "displayName");
}

void tst_VariableItem::actualLanguage()
{
    // The answer names no language: the model's default is in force.
    Pane pane(QStringLiteral("a{[1]=0}"));
    QCOMPARE(pane.item(QStringLiteral("0/0")).actualLanguage(), LanguageAuto);
    // The default takes effect for rows that are already in the model, so it needs no new answer.
    // The element then changes from C brackets to the Fortran form a(1), since the syntax follows
    // the actual language.
    pane.model.setDefaultLanguage(LanguageFortran);
    const VariableItem element = pane.item(QStringLiteral("0/0"));
    QCOMPARE(element.actualLanguage(), LanguageFortran);
    QCOMPARE(element.actualLanguageAsDisplayText(), QStringLiteral("Fortran"));
    QCOMPARE(element.expression(), QStringLiteral("a(1)"));

    // A value's own language wins over that of its answer.
    std::unique_ptr<Variable> own
        = variable(QStringLiteral("x"), QStringLiteral("1"), QString(), LanguagePython);
    // There is no model or answer behind this item, so the language can come from the value alone.
    // With a value that names none, as below, the result is LanguageAuto and not an error.
    QCOMPARE(VariableItem(nullptr, QModelIndex(), own.get(), nullptr, nullptr).actualLanguage(),
             LanguagePython);
    std::unique_ptr<Variable> none = std::make_unique<Variable>();
    QCOMPARE(VariableItem(nullptr, QModelIndex(), none.get(), nullptr, nullptr).actualLanguage(),
             LanguageAuto);
}

void tst_VariableItem::overrideLanguageIsInherited()
{
    Pane pane(QStringLiteral("s{t{x=1}},u=2"), QStringLiteral("c"));
    // Python is set on s and C++ on t inside it. The member x takes C++, because the nearest
    // ancestor with a setting wins, while u beside s is not affected. The numbers are values of
    // LanguageTag: 4 is LanguagePython and 2 is LanguageCxx.
    pane.apply(QStringLiteral("0"), QStringLiteral("lang=4"));
    pane.apply(QStringLiteral("0/0"), QStringLiteral("lang=2"));
    QCOMPARE(pane.item(QStringLiteral("0")).overrideLanguage(), LanguagePython);
    QCOMPARE(pane.item(QStringLiteral("0/0")).overrideLanguage(), LanguageCxx);
    QCOMPARE(pane.item(QStringLiteral("0/0/0")).overrideLanguage(), LanguageCxx);
    QCOMPARE(pane.item(QStringLiteral("1")).overrideLanguage(), LanguageAuto);
    QCOMPARE(pane.model.variableItem(QModelIndex()).overrideLanguage(), LanguageAuto);
}

void tst_VariableItem::editString_data()
{
    // The editable text is what the user may change and send back as a new value. Where the shown
    // text is not something that could be assigned, the result is null, and the row counts as not
    // editable.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("edit"); // "-" for null

    // The string behind the address is there for reading. The text is cut at the blank before the
    // quote, so that the address alone remains to be edited.
    QTest::newRow("address of a string") << "0x1000 \"s\""
                                         << "char *"
                                         << "0x1000";
    // Parentheses and a comma normally rule a value out, as the call and comma rows show. A pair
    // of numbers in parentheses is let through for complex values, but not with a blank after the
    // comma.
    QTest::newRow("complex") << "(1.5,2)"
                             << "complex"
                             << "(1.5,2)";
    QTest::newRow("complex with a blank") << "(1.5, 2)"
                                          << "complex"
                                          << "-";
    QTest::newRow("braces") << "{1, 2}"
                            << "int [2]"
                            << "-";
    // Here the type decides and not the text: 5 is a fine number, but a std::string cannot be
    // edited whatever it shows. The next two rows reach the same result through the inline
    // namespace and through the real type in the comment.
    QTest::newRow("std::string") << "5"
                                 << "std::string"
                                 << "-";
    QTest::newRow("std::__cxx11::string") << "hello"
                                          << "std::__cxx11::string"
                                          << "-";
    QTest::newRow("real type std::string") << "5"
                                           << "basic_string /* real type = std::string */"
                                           << "-";
    QTest::newRow("number") << "42"
                            << "int"
                            << "42";
    // The single quotes stay, unlike the double-quoted string above: a character keeps its number
    // and its letter.
    QTest::newRow("character") << "97 'a'"
                               << "char"
                               << "97 'a'";
    QTest::newRow("call") << "f(2)"
                          << "int"
                          << "-";
    QTest::newRow("comma") << "1,2"
                           << "int"
                           << "-";
    QTest::newRow("symbol") << "0x601040 <buf>"
                            << "char *"
                            << "-";
    QTest::newRow("brackets") << "[1]"
                              << "int"
                              << "-";
    QTest::newRow("pointer") << "*p"
                             << "int"
                             << "-";
    QTest::newRow("reference") << "@0x10: 5 &"
                               << "int &"
                               << "-";
    // The outer shape is that of a complex number, a comma in parentheses, but braces inside still
    // rule it out.
    QTest::newRow("complex holding braces") << "({,})"
                                            << "complex"
                                            << "-";
    // The cut needs the blank in front of the quote. Without it the text is passed on whole.
    QTest::newRow("quote without blank") << "0x1000\"s\""
                                         << "char *"
                                         << "0x1000\"s\"";
}

void tst_VariableItem::editString()
{
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(QString, edit);
    std::unique_ptr<Variable> v = variable(QStringLiteral("x"), text, type, LanguageC);
    const VariableItem item(nullptr, QModelIndex(), v.get(), nullptr, nullptr);
    if (edit == QLatin1String("-")) {
        // The second argument prints the unexpected text on failure. Both branches also check that
        // hasEditableValue() agrees with whether there is an edit string.
        QVERIFY2(item.editString().isNull(), qPrintable(item.editString()));
        QVERIFY(!item.hasEditableValue());
    } else {
        QCOMPARE(item.editString(), edit);
        QVERIFY(item.hasEditableValue());
    }
}

void tst_VariableItem::editStringOfAggregate()
{
    Pane pane(QStringLiteral("s{x=1},e="), QStringLiteral("c"));
    // An aggregate has no text of its own to edit, while its member does. For the variable with an
    // empty value, the check asks for an empty result and leaves open whether it is null.
    QVERIFY(pane.item(QStringLiteral("0")).editString().isNull());
    QCOMPARE(pane.item(QStringLiteral("0/0")).editString(), QStringLiteral("1"));
    QVERIFY(pane.item(QStringLiteral("1")).editString().isEmpty());
}

void tst_VariableItem::types_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("rttiType");
    QTest::addColumn<QString>("actualType");
    QTest::addColumn<bool>("runtimeDiffers");

    QTest::newRow("plain") << "int"
                           << ""
                           << "int" << false;
    // A comment of this form names the type behind a typedef or template parameter, and the named
    // type replaces the whole text. If the name is empty, as in the next row, the text is kept
    // unchanged with its comment.
    QTest::newRow("real type") << "T /* real type = struct S */"
                               << ""
                               << "struct S" << false;
    QTest::newRow("empty real type") << "T /* real type =  */"
                                     << ""
                                     << "T /* real type =  */" << false;
    // The actual type stays the static one even where the runtime type differs; the difference is
    // reported by a separate query.
    QTest::newRow("runtime type") << "Base *"
                                  << "Derived *"
                                  << "Base *" << true;
    // The runtime type is compared with the real type from the comment and not with the full text,
    // which would differ by the comment alone.
    QTest::newRow("runtime type equal to the real type") << "Base * /* real type = Derived * */"
                                                         << "Derived *"
                                                         << "Derived *" << false;
    // A question mark stands for a runtime type that could not be named, so it does not count as a
    // difference.
    QTest::newRow("runtime type with a question mark") << "Base *"
                                                       << "?"
                                                       << "Base *" << false;
}

void tst_VariableItem::types()
{
    QFETCH(QString, type);
    QFETCH(QString, rttiType);
    std::unique_ptr<Variable> v
        = variable(QStringLiteral("x"), QStringLiteral("1"), type, LanguageCxx, rttiType);
    const VariableItem item(nullptr, QModelIndex(), v.get(), nullptr, nullptr);
    QTEST(item.actualType(), "actualType");
    QTEST(item.hasRuntimeTypeDifferentToStaticType(), "runtimeDiffers");
}

void tst_VariableItem::upcSharedType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shared");

    // The word shared has to stand by itself in the type. A bracket right behind it ends the word,
    // as in the array row, but letters or an underscore next to it make it a different name, as in
    // unshared_t and shared_ptr.
    QTest::newRow("shared int") << "shared int"
                                << "1" << true;
    QTest::newRow("shared array") << "int shared[4]"
                                  << "1" << true;
    QTest::newRow("unshared_t") << "unshared_t"
                                << "1" << false;
    QTest::newRow("shared_ptr") << "shared_ptr"
                                << "1" << false;
    // The type does not mention sharing here, so the value has to tell: it starts with one of two
    // known markers. The last row has the marker further inside the text, where it does not count.
    QTest::newRow("upc pointer") << "int *"
                                 << "<upc_ptr 0x10>" << true;
    QTest::newRow("uda pointer") << "int *"
                                 << "<uda_ptr>" << true;
    QTest::newRow("upc not first") << "int *"
                                   << "x <upc_ptr>" << false;
}

void tst_VariableItem::upcSharedType()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    std::unique_ptr<Variable> v = variable(QStringLiteral("x"), text, type, LanguageC);
    QTEST(VariableItem(nullptr, QModelIndex(), v.get(), nullptr, nullptr).hasUpcSharedType(),
          "shared");
}

void tst_VariableItem::fullAndElidedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<bool>("busy");

    QTest::newRow("number") << "1" << true << false << false;
    // The trailing dots mark a value that was cut off. A full value is thus one that has text and
    // no such mark, and an empty text is neither full nor elided.
    QTest::newRow("elided") << "\"abc\"..." << false << true << false;
    QTest::newRow("empty") << "" << false << false << false;
    // The message is complete text, so it counts as a full value. A caller that wants to treat
    // busy threads differently has to ask for that error separately.
    QTest::newRow("busy") << "<error: one or more threads are busy>" << true << false << true;
}

void tst_VariableItem::fullAndElidedValues()
{
    QFETCH(QString, text);
    std::unique_ptr<Variable> v
        = variable(QStringLiteral("x"), text, QStringLiteral("char *"), LanguageC);
    const VariableItem item(nullptr, QModelIndex(), v.get(), nullptr, nullptr);
    // Both hold in each row, even for the empty text: having a value means that there is a
    // variable with a value object, not that it shows something.
    QVERIFY(item.hasValue());
    QVERIFY(item.hasScalarValue());
    QTEST(item.hasFullValue(), "full");
    // The static functions take the value by itself and must agree with the item's own answers.
    // They also accept null, as checked at the end.
    QTEST(VariableItem::isFullValue(item.value()), "full");
    QTEST(item.hasElidedValue(), "elided");
    QTEST(VariableItem::isElidedValue(item.value()), "elided");
    QTEST(item.hasUpcBusyError(), "busy");
    QCOMPARE(item.textValue(), text);
    QCOMPARE(item.displayTextValue(), text);
    QVERIFY(!VariableItem::isFullValue(nullptr));
    QVERIFY(!VariableItem::isElidedValue(nullptr));
}

void tst_VariableItem::elidedAndDereferencedContents()
{
    // The tree pairs cases that differ in one point. In s the last member is elided and in t the
    // first, and just s counts as having elided contents. In p the dereferenced row is the sole
    // member, while in q it follows another one.
    Pane pane(QStringLiteral("s{a=1,b=2...},t{a=1...,b=2},p=0x10{*p=3},q=0x20{x=1,*q=2}"),
              QStringLiteral("c"));
    QVERIFY(pane.item(QStringLiteral("0")).hasElidedContents());
    QVERIFY(!pane.item(QStringLiteral("1")).hasElidedContents());
    // The member itself is an elided value but has no members, so its contents are not elided. The
    // two queries answer for different levels of the tree.
    QVERIFY(!pane.item(QStringLiteral("0/1")).hasElidedContents());
    QVERIFY(!pane.item(QStringLiteral("0")).hasElidedValue());
    // An aggregate is elided through its members but is not an elided value.
    QVERIFY(!pane.item(QStringLiteral("0")).hasFullValue());
    QVERIFY(!pane.item(QStringLiteral("0")).hasScalarValue());
    QVERIFY(pane.item(QStringLiteral("2")).hasAutoDereferenceContents());
    // The name query looks at the row itself and the contents query at its members, so p and the
    // row below it give opposite answers to both.
    QVERIFY(!pane.item(QStringLiteral("2")).hasAutoDereferenceName());
    QVERIFY(pane.item(QStringLiteral("2/0")).hasAutoDereferenceName());
    // A dereferenced row in second place, next to an ordinary member, does not make q a pointer
    // that was followed automatically.
    QVERIFY(!pane.item(QStringLiteral("3")).hasAutoDereferenceContents());
    QVERIFY(!pane.item(QStringLiteral("2/0")).hasAutoDereferenceContents());
}

void tst_VariableItem::findDescendantByTag()
{
    Pane pane(QStringLiteral("s{x=1,y{z=2}},t=3"), QStringLiteral("c"));
    const VariableItem root = pane.model.variableItem(QModelIndex());
    const VariableItem z = pane.item(QStringLiteral("0/1/0"));
    // Tag 0 belongs to the root, so a tag of 0 here would make the searches below find the wrong
    // row and prove nothing.
    QVERIFY(z.tag() != 0);
    QCOMPARE(root.findDescendantByTag(z.tag()).name(), QStringLiteral("z"));
    // The search starts at the item it is called on and covers what lies below it at any depth.
    // From s it finds z two levels down, but from t, which is a sibling, it finds nothing.
    QCOMPARE(pane.item(QStringLiteral("0")).findDescendantByTag(z.tag()).variable(), z.variable());
    QVERIFY(pane.item(QStringLiteral("1")).findDescendantByTag(z.tag()).isNull());
    QVERIFY(root.findDescendantByTag(100000).isNull());
    // The root has tag 0 and finds itself.
    QCOMPARE(root.findDescendantByTag(0).variable(), root.variable());
}

void tst_VariableItem::toolTipOfAPlainValue()
{
    std::unique_ptr<Variable> v = variable(QStringLiteral("x"), QStringLiteral("5"));
    // Without type, language, settings or data the matching lines are left out altogether, not
    // shown empty, and the value line is the one that remains.
    QCOMPARE(VariableItem(nullptr, QModelIndex(), v.get(), nullptr, nullptr).toolTip(),
             QStringLiteral("Value: 5"));
}

void tst_VariableItem::toolTipWithEverything()
{
    std::unique_ptr<Variable> v
        = variable(QStringLiteral("x"), QStringLiteral("5"), QStringLiteral("int"), LanguageC);
    v->setChanged(true);
    VariableItemData data;
    auto statistics = std::make_unique<StatisticsResponse>();
    QXmlStreamReader reader(QStringLiteral("<statistics><count>3</count><errors>0</errors>"
                                           "<equalbaseline>2</equalbaseline></statistics>"));
    // Moves the reader on to the statistics element, since readXml() is called with the reader
    // already standing on its start tag.
    reader.readNextStartElement();
    QString error;
    QVERIFY(statistics->readXml(reader, &error));
    // The item data gets a plain pointer, and the unique_ptr in the test keeps ownership.
    data.setStatistics(statistics.get());
    VariableRanges ranges;
    // Creates the buckets, which has to happen before ranges[0] is accessed. Two buckets are then
    // filled, 5 in one and 7 in the other, to match the labels.
    ranges.ensureBuckets();
    ranges.ranges[0].minMaxSet = true;
    ranges.ranges[0].min = ranges.ranges[0].max = 5;
    ranges.ranges[1].minMaxSet = true;
    ranges.ranges[1].min = ranges.ranges[1].max = 7;
    ranges.minLabel = QStringLiteral("5");
    ranges.maxLabel = QStringLiteral("7");
    data.setSparkline(ranges);
    VariablePersistentItemData persistent;
    persistent.setViewMode(ViewModeHexadecimal);

    const VariableItem item(nullptr, QModelIndex(), v.get(), &data, &persistent);
    // The word comes from Nomenclature instead of being written out, so the expected text follows
    // whatever name is configured for processes.
    const QString processes = Nomenclature::process(false, true, false, true);
    // The order of the lines is fixed, with the value last. The fraction 2/3 is the equalbaseline
    // of 2 over the count of 3, and for the same reason allProcsEqual() is false below. The
    // language shown is that of the value, as no override is set.
    QCOMPARE(item.toolTip(),
             QStringLiteral("Type: int\nView Mode: Hexadecimal\nLanguage: C\n"
                            "Value changed\nRange: from 5 to 7\n2/3 %1 equal\n"
                            "Value: 5")
                 .arg(processes));
    QVERIFY(!item.allProcsEqual());
    QVERIFY(item.hasValueRange());
    QCOMPARE(item.rangeLabel(), QStringLiteral("from 5 to 7"));
}

void tst_VariableItem::toolTipOfThreads()
{
    // An elided value has no agreement line; a text holding "%2" stays.
    std::unique_ptr<Variable> elided = variable(QStringLiteral("x"), QStringLiteral("ab..."));
    // Text from the program may look like a placeholder of QString::arg(). It has to reach the
    // tool tip unchanged, so it must not be run through a later arg() call as part of the pattern.
    std::unique_ptr<Variable> percent = variable(QStringLiteral("x"), QStringLiteral("%2 %1"));
    VariableItemData data;
    // Changes what the counts refer to: the agreement line then speaks of threads and not of
    // processes.
    data.setStatisticsAcrossThreads(true);
    auto statistics = std::make_unique<StatisticsResponse>();
    QXmlStreamReader reader(QStringLiteral("<statistics><count>4</count><errors>0</errors>"
                                           "<equalbaseline>4</equalbaseline></statistics>"));
    reader.readNextStartElement();
    QString error;
    QVERIFY(statistics->readXml(reader, &error));
    data.setStatistics(statistics.get());
    // The statistics would give 4/4, but comparing values that were cut off says nothing about the
    // parts not shown, so the line is left out.
    QCOMPARE(VariableItem(nullptr, QModelIndex(), elided.get(), &data, nullptr).toolTip(),
             QStringLiteral("Value: ab..."));
    // So has an aggregate whose members are elided.
    const auto aggregate = std::make_unique<Variable>(
        QStringLiteral("s"), 0, QStringLiteral("{...}"),
        variabletree::answer(QStringLiteral("a=1...")), QString(), QString(), LanguageAuto);
    QCOMPARE(VariableItem(nullptr, QModelIndex(), aggregate.get(), &data, nullptr).toolTip(),
             QStringLiteral("Value: {...}"));
    // The expected text is joined with plus signs and not with arg(), which would replace the
    // placeholders in the value under test.
    QCOMPARE(VariableItem(nullptr, QModelIndex(), percent.get(), &data, nullptr).toolTip(),
             QStringLiteral("4/4 ") + Nomenclature::thread(false, true, false, true)
                 + QStringLiteral(" equal\nValue: %2 %1"));
}

void tst_VariableItem::writeXml_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("xml");

    // Settings at their default leave no attribute, so a row nobody has changed is saved with its
    // name alone.
    QTest::newRow("plain") << ""
                           << "0"
                           << "<item name=\"s\"/>";
    // Fixes both the order of the attributes and their spelling. Language and view mode are
    // written as lower-case words and not as numbers, so saved text does not depend on the enum
    // values.
    QTest::newRow("all settings") << "0:vector=4;type=int;lang=1;mode=1"
                                  << "0"
                                  << "<item name=\"s\" vector=\"4\" overrideType=\"int\" "
                                     "overrideLanguage=\"c\" viewMode=\"hexadecimal\"/>";
    QTest::newRow("octal only") << "0:mode=3"
                                << "0"
                                << "<item name=\"s\" viewMode=\"octal\"/>";
    // The language is set on s, but the saved element of x carries it too, because the item
    // reports the inherited value as its own override.
    QTest::newRow("inherited language") << "0:lang=3"
                                        << "0/0"
                                        << "<item name=\"x\" overrideLanguage=\"fortran\"/>";
    // A name may hold characters with a meaning in XML, and the attribute has to hold them in
    // escaped form.
    QTest::newRow("name with markup") << ""
                                      << "1"
                                      << "<item name=\"a&lt;b&gt;&amp;&quot;\"/>";
    // A view mode without a name is left out of the element, and a warning is given instead. The
    // rest of the element is still written.
    QTest::newRow("view mode outside the table") << "0:mode=9"
                                                 << "0"
                                                 << "<item name=\"s\"/>";
}

void tst_VariableItem::writeXml()
{
    QFETCH(QString, settings);
    QFETCH(QString, path);
    Pane pane(QStringLiteral("s{x=1},a<b>&\"=2"), QStringLiteral("c"));
    if (!settings.isEmpty())
        pane.apply(settings.section(QLatin1Char(':'), 0, 0), settings.section(QLatin1Char(':'), 1));
    // Has to be announced before xmlOf() runs, because the message comes while the element is
    // written. The text is compared as a whole, including the doubled quote after the 9, so a
    // change of the wording must be made here as well.
    if (settings.contains(QLatin1String("mode=9")))
        QTest::ignoreMessage(QtWarningMsg, "View mode '9'' not recognised.");
    QTEST(xmlOf(pane.item(path)), "xml");
}

void tst_VariableItem::ranges()
{
    std::unique_ptr<Variable> v = variable(QStringLiteral("x"), QStringLiteral("5"));
    VariableItemData data;
    VariableRanges ranges;
    ranges.ensureBuckets();
    // A single bucket is marked as filled and both labels are the same, which is a value and not a
    // range. The label is then 5 by itself, where toolTipWithEverything() got the form with from
    // and to.
    ranges.ranges[3].minMaxSet = true;
    ranges.minLabel = ranges.maxLabel = QStringLiteral("5");
    data.setSparkline(ranges);
    const VariableItem item(nullptr, QModelIndex(), v.get(), &data, nullptr);
    QVERIFY(!item.hasValueRange());
    QCOMPARE(item.rangeLabel(), QStringLiteral("5"));
    QCOMPARE(item.sparklineRanges().ranges.size(), VariableRanges::NUM_RANGES);
    // With buckets present the background is an opaque light grey, while the default item gives a
    // transparent picture.
    QCOMPARE(item.sparklinePixmap().toImage().pixel(0, 0), qRgb(240, 240, 240));
    // No statistics were set, and the ranges alone do not make the processes count as different.
    QVERIFY(item.allProcsEqual());
}

// The generated main() sets up the application object that the sparkline pictures need, since a
// QPixmap cannot be made without one.
QTEST_MAIN(tst_VariableItem)
#include "tst_variableitem.moc"
