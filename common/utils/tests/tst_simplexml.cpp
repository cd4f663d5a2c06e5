/*
 * Checks SimpleXml, which gives access to one element of an XML string, its attributes and named
 * parameters by searching the text. A row of view_data() holds the input, the element to look for,
 * the expected answers and the exact log messages; view() builds the object and asks for them in
 * turn. init() diverts Qt's messages into g_messages before each row and cleanup() restores the
 * former handler.
 */
#include "common/utils/simplexml.h"

#include <QtTest>

namespace {

// Has to be global, since a Qt message handler is a plain function that gets no pointer to the
// test object.
QStringList g_messages;

void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

const QString command = QStringLiteral(
    "<command name=\"step\" nodes=\"0-3\"><parameter name=\"safe\">yes</parameter></command>");

} // namespace

class TestSimpleXml : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void view_data();
    void view();
    void defaultIsInvalid();

private:
    QtMessageHandler m_previous = nullptr;
};

void TestSimpleXml::init()
{
    g_messages.clear();
    m_previous = qInstallMessageHandler(recordMessage);
}

void TestSimpleXml::cleanup()
{
    qInstallMessageHandler(m_previous);
}

void TestSimpleXml::view_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("messages");

    // Null stands for "not there", as opposed to "" for something present but empty.
    const QString null;
    // The root text starts right after the element name, with its leading blank, and stops before
    // the closing bracket.
    const QString root = QStringLiteral(" name=\"step\" nodes=\"0-3\"");
    QTest::newRow("name") << command << "command" << true << root << "name" << "step" << "safe"
                          << "yes" << QStringList();
    QTest::newRow("nodes") << command << "command" << true << root << "nodes" << "0-3" << "x"
                           << null << QStringList();
    QTest::newRow("absent attribute") << command << "command" << true << root << "path" << null
                                      << "name" << null << QStringList();
    // A null element name selects the first tag. The root text then includes the opening bracket
    // and the tag name.
    QTest::newRow("first tag") << command << null << true << "<command name=\"step\" nodes=\"0-3\""
                               << "nodes" << "0-3" << "safe" << "yes" << QStringList();
    // Parameters are looked up in the whole text, so "safe" is found even though the element is
    // absent and the view invalid.
    QTest::newRow("absent element") << command << "response" << false << null << "name" << null
                                    << "safe" << "yes" << QStringList();
    // The first message comes from looking for the element, the second from getParameter(), which
    // finds name="x" but no end. The attribute lookup adds none, as there is no root text to
    // search.
    QTest::newRow("no closing bracket")
        << "<response name=\"x\"" << "response" << false << null << "name" << null << "x" << null
        << QStringList{"SimpleXML: Element \"response\" has no closing angle bracket: "
                       "<response name=\"x\"",
                       "SimpleCommand: \"x\" parameter has no closing tag."};
    QTest::newRow("name at the end")
        << "<command" << "command" << false << null << "name" << null << "safe" << null
        << QStringList{"SimpleXML: Element \"command\" has no closing angle bracket: <command"};
    // Character references are returned as written, not decoded, and the slash of a self-closing
    // tag stays in the root text.
    QTest::newRow("reference kept") << "<r v=\"a &amp; b\"/>" << "r" << true << " v=\"a &amp; b\"/"
                                    << "v" << "a &amp; b" << "v" << null << QStringList();
    // With the quote never closed, the bracket still ends the tag, so the view is valid and only
    // the attribute lookup complains.
    QTest::newRow("no closing quote")
        << "<command name=\"step>" << "command" << true << " name=\"step" << "name" << null
        << "step" << null
        << QStringList{"SimpleCommand: \"name\" attribute has no closing double quote."};
    // A closing bracket inside a complete quoted value does not end the tag, with either kind of
    // quote.
    QTest::newRow("bracket in a quoted value")
        << "<response file=\"a>b.c\" v='x>' name=\"position\"/>" << "response" << true
        << " file=\"a>b.c\" v='x>' name=\"position\"/" << "name" << "position" << "x" << null
        << QStringList();
    QTest::newRow("empty value") << "<r a=\"\" b=\"1\">" << "r" << true << " a=\"\" b=\"1\""
                                 << "a" << "" << "a" << null << QStringList();
    // "<commands" must not pass for "<command"; the search goes on to the nested element, hence
    // the value 2.
    QTest::newRow("whole element names")
        << "<commands a=\"1\"><command a=\"2\"/></commands>" << "command" << true << " a=\"2\"/"
        << "a" << "2" << "a" << null << QStringList();
    // An element that is simply absent makes the view invalid without any message.
    QTest::newRow("longer name only") << "<commands a=\"1\"></commands>" << "command" << false
                                      << null << "a" << null << "a" << null << QStringList();
    QTest::newRow("empty element") << "<command/>" << "command" << true << "/" << "a" << null
                                   << "a" << null << QStringList();
    // A line feed ends the element name, but an attribute is only recognized after a blank, so
    // name is not found here. The tab row below follows the same rule.
    QTest::newRow("name then line feed") << "<command\nname=\"x\">" << "command" << true
                                         << "\nname=\"x\"" << "name" << null << "q" << null
                                         << QStringList();
    // The blank before the name keeps path from matching the tail of sourcepath, which would give
    // /a.
    QTest::newRow("whole attribute names")
        << "<command sourcepath=\"/a\" path=\"/b\">" << "command" << true
        << " sourcepath=\"/a\" path=\"/b\"" << "path" << "/b" << "p" << null << QStringList();
    QTest::newRow("attribute suffix only") << "<command sourcepath=\"/a\">" << "command" << true
                                           << " sourcepath=\"/a\"" << "path" << null << "p"
                                           << null << QStringList();
    QTest::newRow("tab before attribute") << "<command\tname=\"x\">" << "command" << true
                                          << "\tname=\"x\"" << "name" << null << "p" << null
                                          << QStringList();
    // Parameter content is returned raw, nested tags included. The root text is empty but not
    // null, because the element exists without attributes.
    QTest::newRow("nested parameter")
        << "<command><parameter name=\"v\"><a>1</a></parameter></command>" << "command" << true
        << "" << "v" << null << "v" << "<a>1</a>" << QStringList();
    QTest::newRow("unclosed parameter")
        << "<command><parameter name=\"safe\">yes" << "command" << true << "" << "name" << null
        << "safe" << null
        << QStringList{"SimpleCommand: \"safe\" parameter has no closing tag."};
    // A parameter is recognized by its name attribute and its closing parameter tag; the name of
    // the opening tag is not checked.
    QTest::newRow("parameter in another element")
        << "<response><value name=\"v\">7</parameter></response>" << "response" << true << ""
        << "name" << null << "v" << "7" << QStringList();
}

void TestSimpleXml::view()
{
    QFETCH(QString, xml);
    QFETCH(QString, element);
    QFETCH(bool, valid);
    QFETCH(QString, root);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    QFETCH(QString, parameter);
    QFETCH(QString, content);
    QFETCH(QStringList, messages);

    const SimpleXml view(xml, element);
    QCOMPARE(view.isValid(), valid);
    QCOMPARE(view.toString(), xml);
    // QString compares null and empty as equal, so nullness is checked separately, here and for
    // the two lookups below.
    QCOMPARE(view.getRootElementXml().isNull(), root.isNull());
    QCOMPARE(view.getRootElementXml(), root);

    const QString gotValue = view.getAttribute(attribute);
    QCOMPARE(gotValue.isNull(), value.isNull());
    QCOMPARE(gotValue, value);

    const QString gotContent = view.getParameter(parameter);
    QCOMPARE(gotContent.isNull(), content.isNull());
    QCOMPARE(gotContent, content);

    // Compared last, because the constructor and both lookups may each have logged something.
    QCOMPARE(g_messages, messages);
}

void TestSimpleXml::defaultIsInvalid()
{
    // A default view answers with null strings throughout and logs nothing.
    const SimpleXml view;
    QVERIFY(!view.isValid());
    QVERIFY(view.toString().isNull());
    QVERIFY(view.getRootElementXml().isNull());
    QVERIFY(view.getAttribute(QStringLiteral("name")).isNull());
    QVERIFY(view.getParameter(QStringLiteral("name")).isNull());
    QVERIFY(g_messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestSimpleXml)
#include "tst_simplexml.moc"
