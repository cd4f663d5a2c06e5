/*
 * Checks that a pointer list answer comes out the same whichever way its XML is read: through a
 * QDomDocument or through PointerListReader, which has a plain and a general parser. dump() turns
 * a whole response into one string, lookup results included, and the tests compare these strings.
 * A reader works in two steps, read() and then apply(), and the response is changed in the second;
 * where read() gives up, fromString() must still end up where the document route does. Smaller
 * tests cover single rules for ranks, addresses, sites and memory blocks.
 */
#include "debugger/values/nestinglimit.h"
#include "debugger/values/pointerlistreader.h"
#include "debugger/values/pointerlistresponse.h"

#include "valuestest.h"

#include <QDomDocument>
#include <QtTest>

namespace {

using List = QExplicitlySharedDataPointer<PointerListResponse>;

// The name attribute matters: a response element with another name is not taken as a pointer list,
// as the row "other answer" shows. The rank is part of the content and not of this envelope.
QString list(const QString &content)
{
    return QStringLiteral("<response name=\"pointer list\">") + content
        + QStringLiteral("</response>");
}

// QString compares a null and an empty string as equal, so without this mark the dumps couldn't
// tell an absent element or attribute from an empty one.
QString nullable(const QString &text)
{
    return text.isNull() ? QStringLiteral("<null>") : text;
}

// Everything a read gives a site, the first-match index included.
QString dump(const PointerListResponse::Site &site)
{
    QString out = QStringLiteral("{%1 %2 %3 %4 [")
                      .arg(nullable(site.position))
                      .arg(site.size)
                      .arg(site.count)
                      .arg(site.incomplete);
    // Addresses come out in decimal here: the block that fill() adds at 0x20 reads "32:2:host ".
    for (const PointerListResponse::Pointer &p : site.pointers)
        out += QStringLiteral("%1:%2:%3 ").arg(p.address).arg(p.size).arg(nullable(p.memkind));
    out += QLatin1String("] (");
    // The lookup adds a child for a position the index lacks (a child whose
    // read failed): "#new" then, and the added child is not dumped.
    auto &index = const_cast<PointerListResponse::Site &>(site);
    // The number is taken before the lookups, since a lookup may append a child and the loop would
    // otherwise run on into it.
    const size_t children = site.children().size();
    for (size_t i = 0; i < children; ++i) {
        const PointerListResponse::Site &child = *site.children()[i];
        // For children at the positions f, g and f the dump shows #0, #1 and #0, as a lookup leads
        // to the first child of equal position. A wrong index shows up here even when the children
        // themselves are right.
        const PointerListResponse::Site *first = &index.findOrAddChild(child.position);
        size_t at = 0;
        // Ends without a bounds check because the child just looked up or added is in the list in
        // either case.
        while (site.children()[at].get() != first)
            ++at;
        out += (at < children ? QStringLiteral("#%1 ").arg(at) : QStringLiteral("#new "))
            + dump(child);
    }
    return out + QLatin1String(")}");
}

QString dump(const PointerListResponse &r)
{
    // Each arg() fills the lowest numbered marker left, so the arguments must keep the order of
    // the numbers. A new field of the response has to be added here, or the comparison of the
    // routes won't notice it.
    return QStringLiteral("null=%1 rank=%2 name=%3 ns=%4 command=%5 uid=%6 tag=%7 nodes=%8 "
                          "path=%9 more=%10 all=%11 targetpath=%12 target=%13 count=%14 ")
               .arg(r.isNull())
               .arg(r.getRank())
               .arg(nullable(r.getResponseName()), nullable(r.getResponseNamespace()),
                    nullable(r.getCommandName()))
               .arg(r.getCommandUid())
               .arg(r.getTag())
               .arg(r.getNodeIds().toString(), nullable(r.getSourcePath()))
               .arg(r.hasMore())
               .arg(r.isMergeAllRequired())
               .arg(nullable(r.getTargetPath()), nullable(r.getTarget()))
               .arg(r.getCount())
           + dump(r.rootSite());
}

// The document route of Response::fromString.
bool readAsDocument(PointerListResponse &response, const QString &text)
{
    QDomDocument doc;
    QString error;
    // The return value says whether the text could be parsed, not whether the response is usable:
    // another root element gives true with an invalid response, and a bad rank also shows up in
    // the response and not here.
    if (!Response::parseDocument(doc, text, &error)) {
        response.setValid(false);
        return false;
    }
    if (doc.documentElement().tagName() != QLatin1String("response")) {
        response.setValid(false);
        return true;
    }
    response.setXMLContent(doc.documentElement());
    return true;
}

// Gives a response earlier content, so that a read shows what it replaces and what it leaves. The
// child f has the same position as children in some of the rows, which brings out a stale lookup
// entry.
void fill(PointerListResponse &response)
{
    response.rootSite().position = QStringLiteral("old");
    response.rootSite().size = 9;
    response.findOrAddSite(nullptr, QStringLiteral("f")).count = 1;
    response.rootSite().addPointer(0x20, 2, QStringLiteral("host"), false);
}

} // namespace

class TestPointerResponses : public QObject
{
    Q_OBJECT

private slots:
    void listRoundTrip_data();
    void listRoundTrip();
    void listRead_data();
    void listRead();
    void addresses_data();
    void addresses();
    void findOrAddSite();
    void findKeepsFirstOfEqualPositions();
    void addPointer_data();
    void addPointer();
    void streamMatchesDocument_data();
    void streamMatchesDocument();
    void siteNestingLimit_data();
    void siteNestingLimit();
};

void TestPointerResponses::listRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty root") << list(
        QStringLiteral("<rank>0</rank><site><size>0</size><count>0</count></site>"));
    QTest::newRow("tree") << list(QStringLiteral(
        "<rank>3</rank><site incomplete=\"yes\"><size>24</size><count>2</count>"
        "<site><position>main</position><size>24</size><count>2</count>"
        "<site><position>alloc (a.c:3)</position><size>24</size><count>2</count>"
        "<pointers><pointer><address>0x1000</address><size>16</size><memkind>host</memkind></"
        "pointer>"
        "<pointer><address>0xdeadbeef</address><size>8</size><memkind></memkind></pointer>"
        "</pointers></site></site>"
        "<pointers><pointer><address>0x0</address><size>0</size><memkind>gpu</memkind></pointer>"
        "</pointers></site>"));
}

void TestPointerResponses::listRoundTrip()
{
    QFETCH(QString, text);
    List read = valuestest::read<PointerListResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    // Both sides go through canonical(), so the test compares them in that form and not letter by
    // letter.
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

// A missing rank is fine and counts as 0, while a missing site or an unreadable number makes the
// response null. The rank is read first and survives a later failure, hence 2 and 4 in rows that
// are not valid.
void TestPointerResponses::listRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("rank");
    QTest::newRow("no rank") << list(QStringLiteral("<site/>")) << true << 0;
    QTest::newRow("no site") << list(QStringLiteral("<rank>2</rank>")) << false << 2;
    QTest::newRow("bad rank") << list(QStringLiteral("<rank>two</rank><site/>")) << false << 0;
    QTest::newRow("bad size") << list(QStringLiteral("<site><size>-1</size></site>")) << false << 0;
    QTest::newRow("bad count") << list(QStringLiteral("<site><count>x</count></site>")) << false
                               << 0;
    QTest::newRow("block without memkind")
        << list(QStringLiteral("<site><pointers><pointer><address>1</address><size>1</size>"
                               "</pointer></pointers></site>"))
        << false << 0;
    QTest::newRow("bad address") << list(
        QStringLiteral("<site><pointers><p><address>0xzz</address><size>1</size>"
                       "<memkind/></p></pointers></site>"))
                                 << false << 0;
    QTest::newRow("bad child") << list(
        QStringLiteral("<rank>4</rank><site><site><size>no</size></site></site>"))
                               << false << 4;
}

void TestPointerResponses::listRead()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, rank);
    List read = valuestest::read<PointerListResponse>(text);
    QVERIFY(read);
    QCOMPARE(!read->isNull(), valid);
    QCOMPARE(read->getRank(), rank);
}

// The prefix chooses the base, as in C: 010 is 8 and 0x starts a hexadecimal number. The last row
// is the highest 64-bit value. Writing always uses lower-case hexadecimal, whatever the text held.
void TestPointerResponses::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QString>("written");
    QTest::newRow("decimal") << "4096" << quint64(4096) << "0x1000";
    QTest::newRow("octal") << "010" << quint64(8) << "0x8";
    QTest::newRow("hexadecimal") << "0xFFFFFFFFFFFFFFFF" << quint64(0xffffffffffffffffULL)
                                 << "0xffffffffffffffff";
}

void TestPointerResponses::addresses()
{
    QFETCH(QString, text);
    QFETCH(quint64, address);
    QFETCH(QString, written);
    List read = valuestest::read<PointerListResponse>(
        list(QStringLiteral("<site><pointers><pointer><address>%1</address><size>1</size>"
                            "<memkind/></pointer></pointers></site>")
                 .arg(text)));
    QVERIFY(read && !read->isNull());
    QCOMPARE(read->rootSite().pointers.size(), 1);
    QCOMPARE(read->rootSite().pointers.at(0).address, address);
    // One block was read but no count element, so count stays 0: reading takes it from the text
    // and doesn't derive it from the blocks.
    QCOMPARE(read->rootSite().count, quint64(0));
    QVERIFY(read->toString().contains(QStringLiteral("<address>%1</address>").arg(written)));
}

void TestPointerResponses::findOrAddSite()
{
    PointerListResponse response(5);
    QCOMPARE(response.getRank(), 5);
    // A null parent stands for the root site. The returned reference is used again after more
    // sites were added, so sites must stay at their address while the lists grow.
    PointerListResponse::Site &main = response.findOrAddSite(nullptr, QStringLiteral("main"));
    main.size = 7;
    QCOMPARE(&response.findOrAddSite(nullptr, QStringLiteral("main")), &main);
    QCOMPARE(response.rootSite().children().size(), size_t(1));
    PointerListResponse::Site &other = response.findOrAddSite(nullptr, QStringLiteral("other"));
    QCOMPARE(other.size, quint64(0));
    QCOMPARE(other.count, quint64(0));
    QCOMPARE(response.rootSite().children().size(), size_t(2));
    // Positions are looked up per parent: main below main is a new site and not the outer one
    // again.
    PointerListResponse::Site &inner = response.findOrAddSite(&main, QStringLiteral("main"));
    QVERIFY(&inner != &main);
    QCOMPARE(main.children().size(), size_t(1));
}

// Reading keeps both sites of equal position, in contrast to findOrAddSite(), which would reuse
// the first. The lookup then gives the site of size 1 and adds no third child.
void TestPointerResponses::findKeepsFirstOfEqualPositions()
{
    List read = valuestest::read<PointerListResponse>(
        list(QStringLiteral("<site><site><position>f</position><size>1</size></site>"
                            "<site><position>f</position><size>2</size></site></site>")));
    QVERIFY(read && !read->isNull());
    QCOMPARE(read->rootSite().children().size(), size_t(2));
    QCOMPARE(read->findOrAddSite(nullptr, QStringLiteral("f")).size, quint64(1));
    QCOMPARE(read->rootSite().children().size(), size_t(2));
}

// The site starts with size 10 and count 2. A counted block of 4 makes that 14 and 3; one that
// isn't counted is listed but leaves the sums alone.
void TestPointerResponses::addPointer_data()
{
    QTest::addColumn<bool>("counted");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint64>("count");
    QTest::newRow("counted") << true << quint64(14) << quint64(3);
    QTest::newRow("not counted") << false << quint64(10) << quint64(2);
}

void TestPointerResponses::addPointer()
{
    QFETCH(bool, counted);
    QFETCH(quint64, size);
    QFETCH(quint64, count);
    PointerListResponse::Site site;
    site.size = 10;
    site.count = 2;
    site.addPointer(0x10, 4, QStringLiteral("host"), counted);
    QCOMPARE(site.size, size);
    QCOMPARE(site.count, count);
    QCOMPARE(site.pointers.size(), 1);
    QCOMPARE(site.pointers.at(0).memkind, QStringLiteral("host"));
}

// Which reader takes a text: the plain tokens, the general streaming
// parser, or (for texts neither reads in full) the document route.
enum Route { Document, General, Plain };

void TestPointerResponses::streamMatchesDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("route");
    // Wraps the content in the usual envelope; rows that test the envelope itself call newRow()
    // directly. The route is stored as an int, so the enum needs no metatype declaration.
    const auto row = [](const char *name, const QString &content, Route route) {
        QTest::newRow(name) << list(content) << int(route);
    };
    // Covers the number forms the plain parser must handle itself, such as the octal address 010
    // and a size with blanks around it.
    row("tree",
        QStringLiteral("<rank>3</rank><site incomplete=\"yes\"><size>24</size><count>2</count>"
                       "<site incomplete=\"no\"><position>main</position><size>24</size>"
                       "<count>2</count><pointers><pointer><address>0x1000</address>"
                       "<size>16</size><memkind>host</memkind></pointer><pointer><address>010"
                       "</address><size> 8 </size><memkind/></pointer></pointers></site>"
                       "<pointers><pointer><address>0</address><size>0</size>"
                       "<memkind>gpu</memkind></pointer></pointers></site>"),
        Plain);
    row("no rank, empty site", QStringLiteral("<site/>"), Plain);
    // The order of the elements is free, and the element around a block may have any name, here b.
    // The unknown element extra is passed over.
    row("pointers before children",
        QStringLiteral("<site><pointers><b><memkind>m</memkind><size>1</size>"
                       "<address>7</address><extra/></b></pointers>"
                       "<site><position>x</position></site></site>"),
        Plain);
    row("equal positions keep the first",
        QStringLiteral("<site><site><position>f</position><size>1</size></site>"
                       "<site><position>g</position></site><site><position>f</position>"
                       "<size>2</size></site><site/><site><position></position></site></site>"),
        Plain);
    // The first element of a name counts and later ones aren't looked at, so the unreadable
    // repeats, and even a second site with a bad size, do not spoil the answer.
    row("first of each name",
        QStringLiteral("<rank>1</rank><rank>x</rank><site><size>1</size><size>x</size>"
                       "<count>2</count><count>y</count><position>a</position>"
                       "<position>b</position><pointers><p><address>1</address><size>2</size>"
                       "<memkind>k</memkind><address>z</address></p></pointers>"
                       "<pointers><p/></pointers></site><site><size>bad</size></site>"),
        Plain);
    // All of this is still plain: a lone > or ]] is allowed in text, and a > inside a quoted value
    // must not end the tag.
    row("layout and quotes",
        QStringLiteral("\n <site  incomplete = 'yes' >\n\t<size> 3 </size>\n"
                       "<position>a > b ]] \t c</position><count>1</count ><site "
                       "incomplete=\"y'e>s\"/><site><position> \n </position></site>"
                       "<site><position>\xe9\xe8 \u4e2d</position></site></site>\n"),
        Plain);
    // Entities, CDATA sections, comments and nested elements mean that the position is no longer a
    // simple stretch of the source text, so the plain parser has to pass these on.
    row("text as the document reads it",
        QStringLiteral("<site><site><position>  a &amp; b\n</position></site>"
                       "<site><position>x<i>y</i> <i> </i>z</position></site>"
                       "<site><position><![CDATA[ ]]></position></site>"
                       "<site><position>a<!-- c --> <?pi d?>b</position></site>"
                       "<site><position>&#160;</position></site>"
                       "<site><position>&#32;</position></site></site>"),
        General);
    // XML turns both \r\n and a lone \r into \n, so text with a \r can't be taken over as it
    // stands. In the same way a tab in an attribute, as in the next row, becomes a blank.
    row("line ends", QStringLiteral("<site><position>a\r\nb\rc</position></site>"), General);
    row("attribute blanks", QStringLiteral("<site incomplete=\"\tyes\"/>"), General);
    // The literal is split because b is a hexadecimal digit: joined up, the escape would read on
    // and give another character.
    row("C1 control", QStringLiteral("<site><position>a\x85" "b</position></site>"), General);
    // The q would be refused as a size. That the general parser still finishes shows that names
    // with a prefix don't match and that a site inside an unknown element isn't taken for the root
    // site.
    row("prefixed and unknown elements",
        QStringLiteral("<other><site/></other><x:site><size>q</size></x:site>"
                       "<site><x:size>q</x:size><unknown><site/></unknown><size>5</size>"
                       "</site>"),
        General);
    QTest::newRow("envelope")
        << QStringLiteral("<?xml version=\"1.0\"?><!-- first --><response name=\"pointer list\" "
                          "command=\"get pointers\" uid=\"12\" tag=\"3\" nodes=\"0-3,7\" "
                          "path=\"p\" more=\"yes\" mergeAllRequired=\"yes\" target=\"t\" "
                          "count=\"4\"><site/></response><!-- last -->")
        << int(General);
    // Much the same attributes as in the row before, in another order and with mixed quotes.
    // Without the XML declaration and the comments the plain parser can take it, and the line end
    // after the root doesn't matter.
    QTest::newRow("plain envelope")
        << QStringLiteral("<response command=\"get pointers\" uid='12' tag=\"3\" "
                          "nodes=\"0-3,7\" path=\"p\" more=\"yes\" mergeAllRequired=\"yes\" "
                          "target=\"t\" count=\"4\" name=\"pointer list\"><site/></response>\n")
        << int(Plain);
    // The attributes rns and targetpath are present but empty, which the dump keeps apart from
    // absent ones.
    QTest::newRow("path without nodes")
        << QStringLiteral("<response name=\"pointer list\" rns=\"\" path=\"a,b\" "
                          "targetpath=\"\" more=\"no\"><site/></response>")
        << int(Plain);
    QTest::newRow("blank before the root")
        << QStringLiteral(" <response name=\"pointer list\"><site/></response>") << int(General);
    QTest::newRow("namespace declaration")
        << QStringLiteral("<response name=\"pointer list\" xmlns:x=\"u\"><site/></response>")
        << int(General);
    // From here on the reader must give up. This text is well-formed but has no site, so the
    // result, with the rank of 2 kept, is left to the document route.
    row("no site", QStringLiteral("<rank>2</rank>"), Document);
    row("bad rank", QStringLiteral("<rank>two</rank><site/>"), Document);
    // The fault comes after the rank and a position were read. What a failed read leaves behind is
    // decided by the document route, so the stream must not apply its own half-read state.
    row("bad size in a child",
        QStringLiteral("<rank>4</rank><site><position>r</position><site><size>no</size></site>"
                       "<pointers><p><address>1</address><size>1</size><memkind/></p></pointers>"
                       "</site>"),
        Document);
    row("block without memkind",
        QStringLiteral("<site><pointers><pointer><address>1</address><size>1</size>"
                       "</pointer></pointers></site>"),
        Document);
    row("bad address", QStringLiteral("<site><pointers><p><address>0xzz</address><size>1</size>"
                                      "<memkind/></p></pointers></site>"),
        Document);
    // These rows break the rules of XML itself, for example with crossed tags, ]]> in text or no
    // blank between two attributes. Accepting one of them would make fromString() succeed where
    // the document parser fails.
    row("not well-formed", QStringLiteral("<site><size>1</size></site><site>"), Document);
    row("crossed tags", QStringLiteral("<site><size>1</site></size>"), Document);
    row("end of text inside", QStringLiteral("<site><size>1"), Document);
    row("cdata end in text", QStringLiteral("<site><position>a]]>b</position></site>"), Document);
    row("repeated attribute", QStringLiteral("<site incomplete=\"yes\" incomplete=\"no\"/>"),
        Document);
    row("attributes run together", QStringLiteral("<site a=\"1\"incomplete=\"yes\"/>"),
        Document);
    row("lone ampersand", QStringLiteral("<site><position>a & b</position></site>"), Document);
    row("character outside XML", QStringLiteral("<site><position>a\x01b</position></site>"),
        Document);
    QTest::newRow("trailing text") << list(QStringLiteral("<site/>")) + QStringLiteral("<x/>")
                                   << int(Document);
    QTest::newRow("document type")
        << QStringLiteral("<!DOCTYPE response><response name=\"pointer list\"><site/></response>")
        << int(Document);
    // Here the text is well-formed but is no pointer list, so the reader declines it although
    // nothing in the XML is wrong.
    QTest::newRow("other root") << QStringLiteral("<answer name=\"pointer list\"><site/></answer>")
                                << int(Document);
    QTest::newRow("other answer") << QStringLiteral("<response name=\"stack\"><site/></response>")
                                  << int(Document);
    QTest::newRow("empty text") << QString() << int(Document);
    // With 1000 nested sites the reader has to step aside as well, so that the outcome is the one
    // the document parser gives.
    QTest::newRow("nested beyond the document limit")
        << list(QStringLiteral("<site>").repeated(1000) + QStringLiteral("</site>").repeated(1000))
        << int(Document);
}

void TestPointerResponses::streamMatchesDocument()
{
    QFETCH(QString, text);
    QFETCH(int, route);
    // Runs each row on a new response and on one with earlier content, as the routes must also
    // agree on what they clear and what they keep.
    for (const bool filled : {false, true}) {
        PointerListResponse byDocument;
        PointerListResponse byStream;
        if (filled) {
            fill(byDocument);
            fill(byStream);
        }
        const bool documentResult = readAsDocument(byDocument, text);
        PointerListReader reader(text);
        // The reader knows just the text at this point; the response comes into play with apply(),
        // which is called only after a successful read.
        QCOMPARE(reader.read(), route != Document);
        const QString untouched = dump(byStream);
        if (route != Document) {
            // Checks which parser did the work too. Without this a text could slip from the plain
            // to the general parser and the results would still match.
            QCOMPARE(reader.readPlain(), route == Plain);
            reader.apply(byStream);
            QCOMPARE(dump(byStream), dump(byDocument));
        } else {
            QCOMPARE(dump(byStream), untouched);
        }
        // fromString() chooses the route itself, so for each row it must match the document route
        // in its return value and in its content.
        PointerListResponse byFromString;
        if (filled)
            fill(byFromString);
        QCOMPARE(byFromString.fromString(text), documentResult);
        QCOMPARE(dump(byFromString), dump(byDocument));
    }
}

void TestPointerResponses::siteNestingLimit_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("ok");
    QTest::newRow("at the limit") << maxTreeNesting << true;
    QTest::newRow("beyond the limit") << maxTreeNesting + 1 << false;
}

void TestPointerResponses::siteNestingLimit()
{
    // Built in memory: a document of other origin than a received text
    // may nest deeper than the parser of answers allows.
    QFETCH(int, levels);
    QFETCH(bool, ok);
    QDomDocument doc;
    QDomElement response = doc.createElement(QStringLiteral("response"));
    response.setAttribute(QStringLiteral("name"), QStringLiteral("pointer list"));
    doc.appendChild(response);
    QDomElement parent = response;
    // Each site goes inside the one before, so levels counts the sites on the path and leaves out
    // the response element.
    for (int i = 0; i < levels; ++i) {
        QDomElement site = doc.createElement(QStringLiteral("site"));
        parent.appendChild(site);
        parent = site;
    }
    PointerListResponse read;
    // Has to be set up before the read that logs the warning. Qt Test also fails the test if the
    // message doesn't come, so this checks that the refusal is reported.
    if (!ok)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("nested more than")));
    // Calls readData() directly, which skips the text parser and its own limit, so the limit met
    // here is the one for reading sites.
    QCOMPARE(read.readData(doc.documentElement()), ok);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPointerResponses)
#include "tst_pointerresponses.moc"
