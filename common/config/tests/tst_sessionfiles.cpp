/*
 * Checks how Saveable objects and configuration maps turn into XML text and back, first in memory
 * and then through real files in temporary directories. A recording subclass stands in for the
 * program's real objects: constructing one is enough for the static save and load calls to find
 * it, and each load adds an entry to a log shared by the whole program. A typical test builds the
 * objects, saves or loads a document, and compares that log or the exact text. The objects must
 * stay alive for as long as the document is handled, and the log must be emptied between tests.
 * Refused input is checked by its return value, its warning and, in most cases, a log that did not
 * grow.
 */
#include "common/config/saveable.h"
#include "common/config/sessionsettings.h"
#include "common/config/sessionsettingsfile.h"
#include "common/portal/portal.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

// What the test objects were given, one entry per loadFromXml:
// "key:text" or "key:text:auto" for an auto-saved-only load; "key:<null>"
// for a null element.
QStringList &loadLog()
{
    // There is one list for all recorders, so the order of its entries shows the order of loading
    // across objects, which a list in each object could not show.
    static QStringList log;
    return log;
}

// An object that saves one text element and logs what it loads.
class Recorder : public Saveable
{
public:
    // Nothing else is needed to take part in saveSettings and loadSettings, because the base
    // constructor gets the key. The state defaults to "state", which is why that word appears
    // throughout the expected documents.
    Recorder(const QString &key, LoadOrder order, bool autoSave,
             const QString &state = QStringLiteral("state"))
        : Saveable(key, order, autoSave)
        , mState(state)
    {
    }
    // The second key is the element name looked up in old-format documents. getKey and the log
    // still use the first one, so an old ThreadGroups element is logged as "threads:7".
    Recorder(const QString &key, const QString &oldKey, LoadOrder order, bool autoSave)
        : Saveable(key, oldKey, order, autoSave)
        , mState(QStringLiteral("state"))
    {
    }

    // Only records what arrives and never changes mState, so an object that has been loaded still
    // saves the text it was constructed with.
    bool loadFromXml(const QDomElement &element, bool onlyAutoSave) override
    {
        // A null element would give an empty text(), so without the marker it would look the same
        // as an empty element, "key:". The text() of an element includes that of its children, so
        // <groups><s>state</s></groups> is logged as "groups:state".
        QString entry = getKey() + QLatin1Char(':')
            + (element.isNull() ? QStringLiteral("<null>") : element.text());
        if (onlyAutoSave)
            entry += QStringLiteral(":auto");
        loadLog().append(entry);
        return !element.isNull();
    }

    // Writes just the inner element; the surrounding one, named after the key, comes from the
    // caller. The flag is ignored, so an auto-save and a full save of the same object have the
    // same content.
    void saveToXml(QXmlStreamWriter &writer, bool) override
    {
        writer.writeTextElement(QStringLiteral("s"), mState);
    }

private:
    QString mState;
};

using Objects = std::vector<std::unique_ptr<Recorder>>;

// The objects most tests use: two early, three late, one of each not
// auto-saved, keys given in mixed case.
Objects standardObjects()
{
    // The creation order differs on purpose from both the key order and the order in allElements,
    // so an expected list can match only one of the three.
    Objects objects;
    objects.emplace_back(new Recorder(QStringLiteral("configuration"), Saveable::LoadEarly, false));
    objects.emplace_back(new Recorder(QStringLiteral("Groups"), Saveable::LoadEarly, true));
    objects.emplace_back(new Recorder(QStringLiteral("Breakpoints"), Saveable::LoadLate, true));
    objects.emplace_back(new Recorder(QStringLiteral("Sources"), Saveable::LoadLate, true));
    objects.emplace_back(new Recorder(QStringLiteral("Extra"), Saveable::LoadLate, false));
    return objects;
}

// Each number is the element's place in the document, so a log such as sources:1, breakpoints:3,
// extra:5 shows document order at a glance. No test object has the key "unknown"; that element
// must be passed over without failing the load.
const char *const allElements = "<session>"
                                "<sources>1</sources>"
                                "<configuration>2</configuration>"
                                "<breakpoints>3</breakpoints>"
                                "<groups>4</groups>"
                                "<extra>5</extra>"
                                "<unknown>6</unknown>"
                                "</session>";

// Joins the text of all elements in a document. setContent drops text nodes that are only white
// space, so the indentation of a saved session does not show, and a session without objects gives
// an empty string. "<bad>" keeps a document that cannot be parsed apart from that empty case.
QString elementText(const QString &document)
{
    QDomDocument doc;
    return doc.setContent(document) ? doc.documentElement().text() : QStringLiteral("<bad>");
}

// Wraps the couples in a configuration element, since writeConfiguration writes only the blocks
// inside it. The element is closed without ending the document, so the text stops right after the
// closing tag, with no line end.
QString configurationText(const ConfigMap &couples)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("configuration"));
    SessionSettings::writeConfiguration(writer, couples);
    writer.writeEndElement();
    // Without a declaration the writer still begins with a line end.
    return text.mid(1);
}

// The counterpart of configurationText: passes the root element on without looking at its name.
// Text that does not parse gives a map with the single block "<bad>", so a comparison fails
// visibly instead of seeing an empty map.
ConfigMap readConfigurationText(const QString &text)
{
    QDomDocument doc;
    if (!doc.setContent(text))
        return {{QStringLiteral("<bad>"), {}}};
    return SessionSettings::readConfiguration(doc.documentElement());
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls a slot ending in _data first
// to fill the table for the test of the same name. A new test therefore has to be declared here as
// a slot, and its data function must keep the matching name.
class TestSessionFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and before every row of a table, so each row starts with an empty
    // log. A test that loads several times within one row sees the entries add up unless it clears
    // the log itself.
    void init() { loadLog().clear(); }

    void strToBool_data();
    void strToBool();
    void boolToStr();
    void keys();

    void saveSettingsDocument();
    void saveSettingsAutoSaveOnly();
    void keysDifferingInCase();

    void loadSettings_data();
    void loadSettings();
    void loadOrderAcrossPasses();
    void isSessionDocument_data();
    void isSessionDocument();
    void loadOldSettings_data();
    void loadOldSettings();

    void singleObject();
    void singleObjectRefused_data();
    void singleObjectRefused();

    void configurationElement();
    void configurationNames_data();
    void configurationNames();
    void configurationRoundTrip();
    void configurationUnwritableNames();

    void sessionFileRoundTrip();
    void sessionFileUnwritable();
    void sessionFileUnreadable();
    void sessionFileTruncated();
    void objectFileRoundTrip();
};

// The match is exact: just "yes" and "true" in lower case count, and neither other spellings nor
// surrounding blanks are accepted. An absent value reads as false.
void TestSessionFiles::strToBool_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("yes") << QStringLiteral("yes") << true;
    QTest::newRow("true") << QStringLiteral("true") << true;
    QTest::newRow("Yes") << QStringLiteral("Yes") << false;
    QTest::newRow("TRUE") << QStringLiteral("TRUE") << false;
    QTest::newRow("1") << QStringLiteral("1") << false;
    QTest::newRow("on") << QStringLiteral("on") << false;
    QTest::newRow("blank yes") << QStringLiteral(" yes") << false;
    QTest::newRow("no") << QStringLiteral("no") << false;
    QTest::newRow("absent") << QString() << false;
}

void TestSessionFiles::strToBool()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QCOMPARE(Saveable::strToBool(value), expected);
}

// Writing uses "yes" and "no" alone, although reading takes "true" as well.
void TestSessionFiles::boolToStr()
{
    QCOMPARE(Saveable::boolToStr(true), QStringLiteral("yes"));
    QCOMPARE(Saveable::boolToStr(false), QStringLiteral("no"));
}

// Keys are lower-cased by the base class whatever the constructor was given, and an old key does
// not show through getKey.
void TestSessionFiles::keys()
{
    Recorder plain(QStringLiteral("MemoryDebugger"), Saveable::LoadLate, true);
    QCOMPARE(plain.getKey(), QStringLiteral("memorydebugger"));
    QCOMPARE(plain.getLoadOrder(), Saveable::LoadLate);
    QVERIFY(plain.isAutoSave());
    Recorder renamed(QStringLiteral("threads"), QStringLiteral("ThreadGroups"), Saveable::LoadLate,
                     false);
    QCOMPARE(renamed.getKey(), QStringLiteral("threads"));
    QVERIFY(!renamed.isAutoSave());
}

// Fixes the text to the last blank. The elements come out sorted by key, not in creation order:
// configuration is created first but follows breakpoints. A change of indentation, declaration or
// final line end fails here.
void TestSessionFiles::saveSettingsDocument()
{
    // The variable looks unused, but it keeps the objects alive; without it there would be nothing
    // to save.
    const Objects objects = standardObjects();
    QCOMPARE(Saveable::saveSettings(false),
             QStringLiteral("<?xml version=\"1.0\"?>\n"
                            "<session>\n"
                            "    <breakpoints>\n"
                            "        <s>state</s>\n"
                            "    </breakpoints>\n"
                            "    <configuration>\n"
                            "        <s>state</s>\n"
                            "    </configuration>\n"
                            "    <extra>\n"
                            "        <s>state</s>\n"
                            "    </extra>\n"
                            "    <groups>\n"
                            "        <s>state</s>\n"
                            "    </groups>\n"
                            "    <sources>\n"
                            "        <s>state</s>\n"
                            "    </sources>\n"
                            "</session>\n"));
}

// An automatically saved session holds neither the store nor any other
// object that is not auto-saved.
void TestSessionFiles::saveSettingsAutoSaveOnly()
{
    const Objects objects = standardObjects();
    QDomDocument doc;
    QVERIFY(doc.setContent(Saveable::saveSettings(true)));
    // Only the element names are collected, as the content is the same as in a full save.
    // Configuration and extra are the two that were created without auto-save.
    QStringList names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.tagName();
    QCOMPARE(names, (QStringList {"breakpoints", "groups", "sources"}));
}

// Two keys differing only in case share one element; the later object wins
// and destroying either frees the entry.
void TestSessionFiles::keysDifferingInCase()
{
    // Held by separate pointers rather than in an Objects list, so that the test decides which one
    // is destroyed first.
    auto first = std::make_unique<Recorder>(QStringLiteral("Foo"), Saveable::LoadEarly, true,
                                            QStringLiteral("first"));
    auto second = std::make_unique<Recorder>(QStringLiteral("foo"), Saveable::LoadEarly, true,
                                             QStringLiteral("second"));
    QCOMPARE(elementText(Saveable::saveSettings(false)), QStringLiteral("second"));
    // Both objects would accept this element, but just one entry may be logged, because there is a
    // single registration for the key "foo".
    QVERIFY(Saveable::loadSettings(QStringLiteral("<session><foo>x</foo></session>"),
                                   Saveable::LoadEarly, QString(), false));
    QCOMPARE(loadLog(), QStringList {"foo:x"});
    // The second object is still alive here, yet the next save finds nothing under the key.
    first.reset();
    QCOMPARE(elementText(Saveable::saveSettings(false)), QString());
    second.reset();
    QCOMPARE(elementText(Saveable::saveSettings(false)), QString());
}

// Order 0 is the early pass and 1 the late one; the test casts the number back to LoadOrder. A
// null filter loads every object of the pass. A null warning means that none is expected. These
// rows also serve isSessionDocument, so a change here affects both tests.
void TestSessionFiles::loadSettings_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("onlyAutoSave");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("warning");

    const QString all = QLatin1String(allElements);
    const QString none;
    QTest::newRow("early pass") << all << 0 << QString() << false << true
                                << QStringList {"configuration:2", "groups:4"} << none;
    // Document order gives 1, 3, 5. Key order would give breakpoints, extra, sources, and creation
    // order would give breakpoints, sources, extra, so neither can pass by chance.
    QTest::newRow("late pass, in document order")
        << all << 1 << QString() << false << true
        << QStringList {"sources:1", "breakpoints:3", "extra:5"} << none;
    // Extra is left out because it is not auto-saved, although its element is present. The ":auto"
    // ending shows that the flag is handed on to loadFromXml.
    QTest::newRow("auto-saved only")
        << all << 1 << QString() << true << true
        << QStringList {"sources:1:auto", "breakpoints:3:auto"} << none;
    QTest::newRow("start-up filter") << all << 0 << QStringLiteral("configuration") << false << true
                                     << QStringList {"configuration:2"} << none;
    // Configuration is an early object, so the late pass has nothing to do for it. That still
    // counts as success, not as a failed load.
    QTest::newRow("filter of the other pass")
        << all << 1 << QStringLiteral("configuration") << false << true << QStringList() << none;
    QTest::newRow("empty filter matches nothing")
        << all << 0 << QStringLiteral("") << false << true << QStringList() << none;
    // Although the object was created as "Breakpoints", its key is "breakpoints" and XML names are
    // case-sensitive, so the first element is skipped and just the second is loaded.
    QTest::newRow("element names are lower-case keys")
        << QStringLiteral("<session><Breakpoints>1</Breakpoints><breakpoints>2</breakpoints>"
                          "</session>")
        << 1 << QString() << false << true << QStringList {"breakpoints:2"} << none;
    QTest::newRow("declaration and comments")
        << QStringLiteral("<?xml version=\"1.0\"?>\n<!-- saved -->\n<session>\n  <!-- x -->\n"
                          "  <groups>g</groups>\n</session>\n")
        << 0 << QString() << false << true << QStringList {"groups:g"} << none;
    QTest::newRow("empty session")
        << QStringLiteral("<session/>") << 0 << QString() << false << true << QStringList() << none;
    // The root name is case-sensitive too, and the warning quotes the name that was found.
    QTest::newRow("wrong root") << QStringLiteral("<Session><groups>g</groups></Session>") << 0
                                << QString() << false << false << QStringList()
                                << QStringLiteral("root element is \"Session\"");
    QTest::newRow("malformed") << QStringLiteral("<session><groups>g</group></session>") << 0
                               << QString() << false << false << QStringList()
                               << QStringLiteral("Unable to read session settings");
    // The configuration element is complete before the cut, but the expected log is empty: the
    // whole text has to parse before any object is loaded.
    QTest::newRow("truncated") << QStringLiteral(
        "<session>\n<configuration>2</configuration>\n<groups>4</gr")
                               << 0 << QString() << false << false << QStringList()
                               << QStringLiteral("Unable to read session settings");
    QTest::newRow("empty text") << QString() << 0 << QString() << false << false << QStringList()
                                << QStringLiteral("Unable to read session settings");
    // Entity b stands for eight times a, that is 80 characters from a short reference, and further
    // levels would multiply again. The text is well-formed; it is refused because the document
    // type has an internal subset.
    QTest::newRow("entities declared in the document")
        << QStringLiteral("<!DOCTYPE session [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                          "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                          "<session><groups>&b;</groups></session>")
        << 0 << QString() << false << false << QStringList() << QStringLiteral("internal subset");
    // A bare document type declares nothing and is accepted, so the refusal above depends on the
    // internal subset and not on the DOCTYPE itself.
    QTest::newRow("document type without entities")
        << QStringLiteral("<!DOCTYPE session><session><groups>g</groups></session>") << 0
        << QString() << false << true << QStringList {"groups:g"} << none;
    // The 2000 start tags are matched by 2000 end tags, so the text is well-formed and can be
    // refused for its depth alone.
    QTest::newRow("nested too deep")
        << QStringLiteral("<session><groups>") + QStringLiteral("<a>").repeated(2000)
            + QStringLiteral("</a>").repeated(2000) + QStringLiteral("</groups></session>")
        << 0 << QString() << false << false << QStringList() << QStringLiteral("nested");
}

void TestSessionFiles::loadSettings()
{
    QFETCH(QString, document);
    QFETCH(int, order);
    QFETCH(QString, filter);
    QFETCH(bool, onlyAutoSave);
    QFETCH(bool, result);
    QFETCH(QStringList, loaded);
    QFETCH(QString, warning);

    const Objects objects = standardObjects();
    // ignoreMessage has to come before the call that warns. It also works as a check, since Qt
    // Test fails the function if the message never arrives. The text is escaped because the
    // warnings are plain text, not patterns.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QCOMPARE(Saveable::loadSettings(document, Saveable::LoadOrder(order), filter, onlyAutoSave),
             result);
    QCOMPARE(loadLog(), loaded);
}

// Start-up applies the store's element alone, then the session start the
// whole document in two passes: every object is loaded in its own pass.
void TestSessionFiles::loadOrderAcrossPasses()
{
    // The same objects live through all three loads, as in a program that applies one saved text
    // in steps.
    const Objects objects = standardObjects();
    const QString saved = Saveable::saveSettings(false);
    // Logs the first configuration entry. The filter keeps groups out, although it belongs to the
    // same pass.
    QVERIFY(
        Saveable::loadSettings(saved, Saveable::LoadEarly, QStringLiteral("configuration"), false));
    // Without the filter, configuration is loaded a second time, now followed by groups. An object
    // named by the start-up filter must therefore cope with being loaded twice.
    QVERIFY(Saveable::loadSettings(saved, Saveable::LoadEarly, QString(), false));
    QVERIFY(Saveable::loadSettings(saved, Saveable::LoadLate, QString(), false));
    QCOMPARE(loadLog(),
             (QStringList {"configuration:state", "configuration:state", "groups:state",
                           "breakpoints:state", "extra:state", "sources:state"}));
}

// The check takes exactly the texts a load would take, with its warning.
void TestSessionFiles::isSessionDocument_data()
{
    // Reuses the load table, then adds rows of its own. Those must fill all seven columns in the
    // same order, even though this test fetches just the document, the result and the warning.
    loadSettings_data();
    const QString none;
    QTest::newRow("old format") << QStringLiteral("<KIVSettingsFile><Groups>x</Groups>"
                                                  "</KIVSettingsFile>")
                                << 0 << QString() << false << true << QStringList() << none;
    QTest::newRow("old format cut short")
        << QStringLiteral("<KIVSettingsFile><Groups>x</Gr") << 0 << QString() << false << false
        << QStringList() << QStringLiteral("Unable to read old-format session settings");
}

void TestSessionFiles::isSessionDocument()
{
    QFETCH(QString, document);
    QFETCH(bool, result);
    QFETCH(QString, warning);

    // The objects exist so that the empty log means something: with nobody to load, it would be
    // empty in any case.
    const Objects objects = standardObjects();
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    QCOMPARE(Saveable::isSessionDocument(document), result);
    // Nothing is loaded by the check.
    QVERIFY(loadLog().isEmpty());
}

// In the old format each element holds a whole document as escaped text, and names match the case
// given to the constructor. In the first row Breakpoints comes first in the text, yet
// configuration is loaded before it because early objects go first; the lower-case breakpoints
// element is ignored, and ThreadGroups reaches the object now called threads.
void TestSessionFiles::loadOldSettings_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("loaded");

    // The inner documents are escaped text.
    QTest::newRow("both passes") << QStringLiteral(
        "<KIVSettingsFile>"
        "<Breakpoints>&lt;b&gt;3&lt;/b&gt;</Breakpoints>"
        "<ThreadGroups>&lt;t&gt;7&lt;/t&gt;</ThreadGroups>"
        "<configuration>&lt;c&gt;2&lt;/c&gt;</configuration>"
        "<breakpoints>&lt;b&gt;no&lt;/b&gt;</breakpoints>"
        "</KIVSettingsFile>") << QStringList {"configuration:2", "breakpoints:3", "threads:7"};
    // Groups is an early object like configuration, but it follows the comment and so is not
    // loaded.
    QTest::newRow("a comment ends each pass")
        << QStringLiteral("<KIVSettingsFile>"
                          "<configuration>&lt;c&gt;2&lt;/c&gt;</configuration>"
                          "<!-- end -->"
                          "<Groups>&lt;g&gt;4&lt;/g&gt;</Groups>"
                          "</KIVSettingsFile>")
        << QStringList {"configuration:2"};
    // The outer document is fine and the inner one, <g>4, is not closed. The object is still
    // called, with a null element, so every loadFromXml has to handle that case.
    QTest::newRow("inner document unreadable")
        << QStringLiteral("<KIVSettingsFile><Groups>&lt;g&gt;4</Groups></KIVSettingsFile>")
        << QStringList {"groups:<null>"};
    // Here the outer document is cut, so no object is called at all.
    QTest::newRow("truncated") << QStringLiteral("<KIVSettingsFile><Groups>&lt;g&gt;4&lt;/g")
                               << QStringList();
}

// An old-format text handed to either pass is applied completely.
void TestSessionFiles::loadOldSettings()
{
    QFETCH(QString, document);
    QFETCH(QStringList, loaded);

    // The threads object is added because the standard ones have no old key that differs from the
    // current one.
    Objects objects = standardObjects();
    objects.emplace_back(new Recorder(QStringLiteral("threads"), QStringLiteral("ThreadGroups"),
                                      Saveable::LoadLate, true));
    // Both orders must give the same full log, so a caller that runs both passes over an old text
    // loads each object twice.
    for (const Saveable::LoadOrder order : {Saveable::LoadEarly, Saveable::LoadLate}) {
        // init clears the log once per row only, so the second pass needs its own clearing.
        loadLog().clear();
        // Both kinds of unreadable row warn, recognised by an empty list or a final null entry.
        // One ignoreMessage covers one message, so it is registered anew for each pass.
        if (loaded.isEmpty() || loaded.last().endsWith(QLatin1String("<null>")))
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("Unable to read")));
        // The result is true for the unreadable rows as well; what went wrong shows in the warning
        // and the log.
        QVERIFY(Saveable::loadSettings(document, order, QString(), false));
        QCOMPARE(loadLog(), loaded);
    }
}

void TestSessionFiles::singleObject()
{
    // The "<" in the state has to be escaped on saving and restored on loading; the log shows it
    // restored as "x < y".
    Recorder object(QStringLiteral("Evaluations"), Saveable::LoadLate, true,
                    QStringLiteral("x < y"));
    const QString text = object.save();
    QCOMPARE(text,
             QStringLiteral("<?xml version=\"1.0\"?>\n"
                            "<evaluations>\n"
                            "    <s>x &lt; y</s>\n"
                            "</evaluations>\n"));
    QVERIFY(object.load(text));
    // The root is "other" and is accepted here, whereas load would refuse it. The entry is still
    // logged under the object's own key.
    QVERIFY(object.loadWithoutCheckingKey(QStringLiteral("<other>z</other>")));
    QCOMPARE(loadLog(), (QStringList {"evaluations:x < y", "evaluations:z"}));
}

// The first row uses the spelling given to the constructor, but the key is "evaluations", so the
// root does not match.
void TestSessionFiles::singleObjectRefused_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("warning");
    QTest::newRow("other root") << QStringLiteral("<Evaluations/>")
                                << QStringLiteral("root element is \"Evaluations\"");
    QTest::newRow("truncated") << QStringLiteral("<?xml version=\"1.0\"?>\n<evaluations>\n<s>")
                               << QStringLiteral("Unable to read the settings of \"evaluations\"");
    QTest::newRow("entities") << QStringLiteral(
        "<!DOCTYPE evaluations [<!ENTITY a \"b\">]><evaluations>&a;"
        "</evaluations>") << QStringLiteral("internal subset");
}

void TestSessionFiles::singleObjectRefused()
{
    QFETCH(QString, document);
    QFETCH(QString, warning);
    Recorder object(QStringLiteral("Evaluations"), Saveable::LoadLate, true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // A refused document must not reach loadFromXml at all, not even with a null element, so the
    // object keeps its present state.
    QVERIFY(!object.load(document));
    QVERIFY(loadLog().isEmpty());
}

// Version comes first among the blocks, and inside it version comes before type, against the
// alphabet; the other blocks are sorted by name. Blanks in names become dashes, as in core-file.
// Template variables are written as name and value elements, because a free name such as "Queue
// Name" would lose its case if it were read back as a key.
void TestSessionFiles::configurationElement()
{
    const ConfigMap couples {
        {QStringLiteral("version"),
         {{QStringLiteral("version"), QStringLiteral("66")},
          {QStringLiteral("type"), QStringLiteral("session")}}},
        {QStringLiteral("startup"),
         {{QStringLiteral("default number of processes"), QStringLiteral("4")},
          {QStringLiteral("core file"), QString()}}},
        {QStringLiteral("default breakpoints"), {{QStringLiteral("abort"), QStringLiteral("yes")}}},
        {QStringLiteral("template variables"),
         {{QStringLiteral("Queue Name"), QStringLiteral("a<b")}}},
        {QStringLiteral("signal dispositions"),
         {{QStringLiteral("SIGSEGV"), QStringLiteral("stop")}}},
    };
    QCOMPARE(configurationText(couples),
             QStringLiteral("<configuration>\n"
                            "    <version>\n"
                            "        <version>66</version>\n"
                            "        <type>session</type>\n"
                            "    </version>\n"
                            "    <default-breakpoints>\n"
                            "        <abort>yes</abort>\n"
                            "    </default-breakpoints>\n"
                            "    <signal-dispositions>\n"
                            "        <SIGSEGV>stop</SIGSEGV>\n"
                            "    </signal-dispositions>\n"
                            "    <startup>\n"
                            "        <core-file></core-file>\n"
                            "        <default-number-of-processes>4</default-number-of-processes>\n"
                            "    </startup>\n"
                            "    <template-variables>\n"
                            "        <variable>\n"
                            "            <name>Queue Name</name>\n"
                            "            <value>a&lt;b</value>\n"
                            "        </variable>\n"
                            "    </template-variables>\n"
                            "</configuration>"));
    // An absent value is written as an empty element and compares equal when read back, so the
    // round trip holds for "core file" too.
    QCOMPARE(readConfigurationText(configurationText(couples)), couples);
}

void TestSessionFiles::configurationNames_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<ConfigMap>("expected");
    // Builds the expected map for the common case of one block with one couple.
    const auto one = [](const char *block, const char *key, const QString &value) {
        return ConfigMap {{QLatin1String(block), {{QLatin1String(key), value}}}};
    };
    QTest::newRow("dashes become spaces")
        << QStringLiteral("<memory-debugging><guard-pages>1</guard-pages></memory-debugging>")
        << one("memory debugging", "guard pages", QStringLiteral("1"));
    // The key "Working-Directory" becomes "working directory": dashes turn into blanks and the
    // case is dropped. The next two rows show where the case is kept instead, in block names and
    // in signal names.
    QTest::newRow("keys are lower-cased")
        << QStringLiteral("<startup><Working-Directory>/w</Working-Directory></startup>")
        << one("startup", "working directory", QStringLiteral("/w"));
    QTest::newRow("block names keep their case") << QStringLiteral("<Startup><x>1</x></Startup>")
                                                 << one("Startup", "x", QStringLiteral("1"));
    QTest::newRow("signal names keep their case")
        << QStringLiteral("<signal-dispositions><SIGSEGV>stop</SIGSEGV><SIGUSR1>pass</SIGUSR1>"
                          "</signal-dispositions>")
        << ConfigMap {{QStringLiteral("signal dispositions"),
                       {{QStringLiteral("SIGSEGV"), QStringLiteral("stop")},
                        {QStringLiteral("SIGUSR1"), QStringLiteral("pass")}}}};
    // The second variable has a value but no name, so there is no key to store it under, and it is
    // dropped without affecting the first.
    QTest::newRow("template variables by name and value")
        << QStringLiteral("<template-variables><variable><name>Nodes Per Job</name>"
                          "<value>2</value></variable><variable><value>lost</value></variable>"
                          "</template-variables>")
        << one("template variables", "Nodes Per Job", QStringLiteral("2"));
    QTest::newRow("empty element is an absent value")
        << QStringLiteral("<startup><core-file/></startup>")
        << one("startup", "core file", QString());
    QTest::newRow("empty block") << QStringLiteral("<queue/>")
                                 << ConfigMap {{QStringLiteral("queue"), {}}};
    // Reading cannot tell a dash that stood for a blank from a real one: "a-b" always comes back
    // as "a b". Configuration keys should therefore not contain dashes.
    QTest::newRow("key holding a dash comes back with a space")
        << QStringLiteral("<startup><a-b>1</a-b></startup>")
        << one("startup", "a b", QStringLiteral("1"));
}

void TestSessionFiles::configurationNames()
{
    QFETCH(QString, element);
    QFETCH(ConfigMap, expected);
    QCOMPARE(readConfigurationText(QStringLiteral("<configuration>") + element
                                   + QStringLiteral("</configuration>")),
             expected);
}

// Values come back as they were, line ends, markup characters and blanks
// included.
void TestSessionFiles::configurationRoundTrip()
{
    // An XML parser turns a raw "\r\n" or "\r" into "\n", so "a\r\nb\rc\nd" would come back with
    // three plain line feeds unless the writer escapes the carriage returns. The template variable
    // checks the same for a name, and the leading and trailing blanks check that values are not
    // trimmed.
    const ConfigMap couples {
        {QStringLiteral("version"),
         {{QStringLiteral("version"), QStringLiteral("66")},
          {QStringLiteral("type"), QStringLiteral("session")}}},
        {QStringLiteral("startup"),
         {{QStringLiteral("arguments"), QStringLiteral("a\r\nb\rc\nd")},
          {QStringLiteral("mpi environment variables"), QStringLiteral(" A=1 & B=\"<2>\" ")},
          {QStringLiteral("working directory"), QStringLiteral("/tmp/ä ö\t")}}},
        {QStringLiteral("template variables"),
         {{QStringLiteral("LINE\rEND"), QStringLiteral("x\r")}}},
    };
    QCOMPARE(readConfigurationText(configurationText(couples)), couples);
}

// A name that cannot be an element name would make the whole session
// unreadable, and a control character cannot be written at all: such a
// couple is left out with a warning, everything else is kept.
void TestSessionFiles::configurationUnwritableNames()
{
    // An XML name cannot start with a digit or contain "<", which rules out "1st", "a<b" and the
    // block "9 lives". The control characters are not allowed in XML 1.0 even in escaped form, so
    // those couples cannot be saved in any way.
    const ConfigMap couples {
        {QStringLiteral("startup"),
         {{QStringLiteral("1st"), QStringLiteral("x")},
          {QStringLiteral("a<b"), QStringLiteral("y")},
          {QStringLiteral("kept"), QStringLiteral("z")},
          {QStringLiteral("control"), QStringLiteral("a\x01b")}}},
        {QStringLiteral("9 lives"), {{QStringLiteral("a"), QStringLiteral("b")}}},
        {QStringLiteral("template variables"), {{QStringLiteral("A\x1f"), QStringLiteral("b")}}},
    };
    // Five warnings are expected, one for each thing left out. For "9 lives" the block name is
    // reported, not the couple inside it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"1st\".*cannot be")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"a<b\".*cannot be")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"9 lives\".*cannot")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\"control\".*control character")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\"template variables\"")));
    const ConfigMap read = readConfigurationText(configurationText(couples));
    // The block keeps its one good couple, so a bad neighbour does not cost the rest.
    QCOMPARE(read.value(QStringLiteral("startup")),
             (ConfigCouples {{QStringLiteral("kept"), QStringLiteral("z")}}));
    // A bad block name removes the whole block, while a bad template variable just leaves its
    // block without couples.
    QVERIFY(!read.contains(QStringLiteral("9 lives")));
    QCOMPARE(read.value(QStringLiteral("template variables")), ConfigCouples());
}

void TestSessionFiles::sessionFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.xml"));
    const Objects objects = standardObjects();
    // The second character lies outside Latin-1, so the text survives only if the file is written
    // and read in an encoding that covers Unicode. The key sorts after groups, which puts its
    // entry last in the log.
    Recorder unicode(QStringLiteral("Unicode"), Saveable::LoadEarly, true,
                     QStringLiteral("\u00e4\u4e2d"));
    QVERIFY(SessionSettingsFile::save(*Portal::getInstance(), path, false));
    QString text;
    QVERIFY(SessionSettingsFile::read(*Portal::getInstance(), path, &text));
    // No object changed in between, so a fresh save must give exactly the text that was read from
    // the file.
    QCOMPARE(text, Saveable::saveSettings(false));
    QVERIFY(Saveable::loadSettings(text, Saveable::LoadEarly, QString(), false));
    QCOMPARE(loadLog(),
             (QStringList {"configuration:state", "groups:state",
                           QStringLiteral("unicode:\u00e4\u4e2d")}));
}

// A file that cannot be written is reported; nothing is left behind.
void TestSessionFiles::sessionFileUnwritable()
{
    QTemporaryDir dir;
    const Objects objects = standardObjects();
    // The directories "no/such" do not exist, so the file cannot be created, and the save must not
    // create them either.
    const QString missing = dir.filePath(QStringLiteral("no/such/session.xml"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Unable to write the session file .*"
                                                           "no/such/session.xml: .+")));
    QVERIFY(!SessionSettingsFile::save(*Portal::getInstance(), missing, false));
    QVERIFY(!QFile::exists(missing));
    // Lists hidden entries too, so a leftover temporary file or a newly made directory would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void TestSessionFiles::sessionFileUnreadable()
{
    QTemporaryDir dir;
    // Starts with content to show that a failed read empties the text, so a caller cannot take old
    // text for the file's.
    QString text = QStringLiteral("stale");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Unable to read the session file .*"
                                                           "none.xml: .+")));
    QVERIFY(!SessionSettingsFile::read(*Portal::getInstance(),
                                       dir.filePath(QStringLiteral("none.xml")), &text));
    QVERIFY(text.isEmpty());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to read")));
    // The path exists this time but is a directory, which must fail like a missing file.
    QVERIFY(!SessionSettingsFile::read(*Portal::getInstance(), dir.path(), &text));
}

// A session file cut short loads nothing, not the objects before the cut.
void TestSessionFiles::sessionFileTruncated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.xml"));
    const Objects objects = standardObjects();
    QVERIFY(SessionSettingsFile::save(*Portal::getInstance(), path, false));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The saved text has 307 characters, so the cut falls at about 204, in the start tag of
    // groups. Breakpoints, configuration and extra are complete before it, and configuration
    // belongs to the pass tried below, so loading while reading would show up in the log.
    QVERIFY(file.resize(file.size() * 2 / 3));
    file.close();
    QString text;
    // Reading still succeeds, because it does not judge the content; the cut is noticed when the
    // text is loaded.
    QVERIFY(SessionSettingsFile::read(*Portal::getInstance(), path, &text));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Unable to read session settings")));
    QVERIFY(!Saveable::loadSettings(text, Saveable::LoadEarly, QString(), false));
    QVERIFY(loadLog().isEmpty());
}

void TestSessionFiles::objectFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("breakpoints.xml"));
    Recorder object(QStringLiteral("Breakpoints"), Saveable::LoadLate, true,
                    QStringLiteral("main.c:12"));
    QVERIFY(SessionSettingsFile::saveObject(*Portal::getInstance(), path, object));
    // The object is loaded from its own file, whose root element is its key.
    QVERIFY(SessionSettingsFile::loadObject(*Portal::getInstance(), path, object));
    QCOMPARE(loadLog(), QStringList {"breakpoints:main.c:12"});

    // The file's root is "breakpoints", so an object with another key must refuse it.
    Recorder other(QStringLiteral("Evaluations"), Saveable::LoadLate, true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("root element")));
    QVERIFY(!SessionSettingsFile::loadObject(*Portal::getInstance(), path, other));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to read")));
    QVERIFY(!SessionSettingsFile::loadObject(*Portal::getInstance(),
                                             dir.filePath(QStringLiteral("none")), other));
    // The one entry is from the successful load above; neither failure may add another.
    QCOMPARE(loadLog().size(), 1);
}

// Needs no display, since the guiless main creates just a core application. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSessionFiles)
#include "tst_sessionfiles.moc"
