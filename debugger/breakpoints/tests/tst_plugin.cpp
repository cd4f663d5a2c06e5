#include "debugger/breakpoints/plugin.h"

#include <QDomDocument>
#include <QDomElement>
#include <QTextStream>
#include <QtTest>

namespace {

// The plug-in element of a document text.
QDomElement pluginElement(const QString &text)
{
    QDomDocument document;
    if (!document.setContent(text))
        return QDomElement();
    return document.firstChild().toElement();
}

QString written(const QDomElement &element)
{
    QString text;
    QTextStream out(&text);
    element.save(out, -1);
    return text.trimmed();
}

QMap<QString, QString> attributes(const QDomElement &element)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap all = element.attributes();
    for (int i = 0; i < all.count(); ++i)
        map.insert(all.item(i).nodeName(), all.item(i).nodeValue());
    return map;
}

} // namespace

class TestPlugin : public QObject
{
    Q_OBJECT
private slots:
    void validity_data();
    void validity();
    void breakpointsKeptOnlyWithAnAction_data();
    void breakpointsKeptOnlyWithAnAction();
    void unknownActionIsLoggedAsLog();
    void breakpointFields();
    void tracepointVariablesKeepEmptyParts();
    void hideValue_data();
    void hideValue();
    void laterHideReplacesEarlier();
    void environmentAndPreloadsInOrder();
    void writtenFormRoundTrips();
    void writtenBreakpointOmitsWhatWasNotGiven();
};

void TestPlugin::validity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("named") << "<plugin name='p'/>" << true;
    QTest::newRow("no name") << "<plugin description='d'/>" << false;
    QTest::newRow("empty name") << "<plugin name=''/>" << false;
    QTest::newRow("other tag") << "<plugins name='p'/>" << false;
    QTest::newRow("comment first") << "<!-- c --><plugin name='p'/>" << false;
    QTest::newRow("instruction first") << "<?style x?><plugin name='p'/>" << false;
}

void TestPlugin::validity()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    Plugin plugin(pluginElement(text));
    QCOMPARE(plugin.isValid(), valid);
}

void TestPlugin::breakpointsKeptOnlyWithAnAction_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("kept");
    QTest::newRow("no action") << "" << 0;
    QTest::newRow("log") << "action='log'" << 0;
    QTest::newRow("empty action") << "action=''" << 0;
    QTest::newRow("message box") << "action='message_box'" << 1;
    QTest::newRow("command") << "action='command'" << 1;
    QTest::newRow("print error") << "action='print_error'" << 1;
}

void TestPlugin::breakpointsKeptOnlyWithAnAction()
{
    QFETCH(QString, attributes);
    QFETCH(int, kept);
    Plugin plugin(pluginElement(
            QStringLiteral("<plugin name='p'><breakpoint location='f' %1/></plugin>").arg(attributes)));
    QVERIFY(plugin.isValid());
    QCOMPARE(plugin.getBreakpoints().size(), kept);
}

void TestPlugin::unknownActionIsLoggedAsLog()
{
    QTest::ignoreMessage(QtWarningMsg, "Unrecognised plugin action: Message_Box");
    Plugin plugin(pluginElement(
            QStringLiteral("<plugin name='p'><breakpoint location='f' action='Message_Box'/></plugin>")));
    QVERIFY(plugin.isValid());
    QVERIFY(plugin.getBreakpoints().isEmpty());
}

void TestPlugin::breakpointFields()
{
    Plugin plugin(pluginElement(QStringLiteral(
            "<plugin name='p'><other/><breakpoint location='MPI_Init' condition='i&lt;3' "
            "message='hi' message_variable='' opt_errors='yes' language='FORTRAN' "
            "action='message_box'/><breakpoint location='g' action='command'/></plugin>")));
    QCOMPARE(plugin.getBreakpoints().size(), 2);
    const InteractiveBreakpoint &first = plugin.getBreakpoints().at(0);
    QCOMPARE(first.location, QStringLiteral("MPI_Init"));
    QCOMPARE(first.condition, QStringLiteral("i<3"));
    QCOMPARE(first.message, QStringLiteral("hi"));
    QVERIFY(first.messageVariable.isNull());
    QCOMPARE(first.optErrors, QStringLiteral("yes"));
    QCOMPARE(first.language, LanguageFortran);
    QCOMPARE(first.action, InteractiveBreakpoint::MESSAGE_BOX);
    const InteractiveBreakpoint &second = plugin.getBreakpoints().at(1);
    QCOMPARE(second.location, QStringLiteral("g"));
    QCOMPARE(second.language, LanguageC);
    QVERIFY(second.message.isNull());
    QVERIFY(second.optErrors.isNull());
}

void TestPlugin::tracepointVariablesKeepEmptyParts()
{
    Plugin plugin(pluginElement(QStringLiteral(
            "<plugin name='p'><tracepoint location='f' variables='a,,b' condition='c'/>"
            "<tracepoint location='g' language='c++'/></plugin>")));
    QCOMPARE(plugin.getTracepoints().size(), 2);
    const PluginTracepoint &first = plugin.getTracepoints().at(0);
    QCOMPARE(first.variables, (QStringList {"a", "", "b"}));
    QCOMPARE(first.condition, QStringLiteral("c"));
    QCOMPARE(first.language, LanguageC);
    QCOMPARE(QDomElement(first).attribute(QStringLiteral("variables")), QStringLiteral("a,,b"));
    QVERIFY(plugin.getTracepoints().at(1).variables.isEmpty());
    QCOMPARE(plugin.getTracepoints().at(1).language, LanguageCxx);
}

void TestPlugin::hideValue_data()
{
    QTest::addColumn<QString>("hide");
    QTest::addColumn<int>("kind");
    QTest::newRow("first") << "first" << int(Plugin::FIRST);
    QTest::newRow("First") << "First" << int(Plugin::FIRST);
    QTest::newRow("LAST") << "LAST" << int(Plugin::LAST);
    QTest::newRow("x") << "x" << int(Plugin::NONE);
    QTest::newRow("absent") << "" << int(Plugin::NONE);
}

void TestPlugin::hideValue()
{
    QFETCH(QString, hide);
    QFETCH(int, kind);
    if (kind == Plugin::NONE)
        QTest::ignoreMessage(QtCriticalMsg,
                             qPrintable(QStringLiteral(
                                     "Error reading plugin 'p': '%1' is not an accepted value for "
                                     "the extra_control_process hide attribute.\nExpected values "
                                     "are 'first' and 'last'.")
                                                .arg(hide.toLower())));
    Plugin plugin(pluginElement(
            QStringLiteral("<plugin name='p'><extra_control_process hide='%1'/></plugin>").arg(hide)));
    QVERIFY(plugin.isValid());
    QCOMPARE(int(plugin.getExtraControlProcess()), kind);
}

void TestPlugin::laterHideReplacesEarlier()
{
    Plugin plugin(pluginElement(QStringLiteral(
            "<plugin name='p'><extra_control_process hide='first'/>"
            "<extra_control_process hide='last'/></plugin>")));
    QCOMPARE(plugin.getExtraControlProcess(), Plugin::LAST);
}

void TestPlugin::environmentAndPreloadsInOrder()
{
    Plugin plugin(pluginElement(QStringLiteral(
            "<plugin name='p' description='d'><environment name='N' value='x=y'/>"
            "<preload name='liba.so'/><environment name='E'/><preload/>"
            "<set_variable name='v' value='1'/><set_variable name='w'/></plugin>")));
    QCOMPARE(plugin.getDescription(), QStringLiteral("d"));
    QCOMPARE(plugin.getEnvironment(), (QStringList {"N=x=y", "E="}));
    QCOMPARE(plugin.getPreloads(), (QStringList {"liba.so", ""}));
    QCOMPARE(plugin.getSetVariables().size(), 2);
    QCOMPARE(plugin.getSetVariables().at(0), qMakePair(QStringLiteral("v"), QStringLiteral("1")));
    QCOMPARE(plugin.getSetVariables().at(1), qMakePair(QStringLiteral("w"), QString()));
}

void TestPlugin::writtenFormRoundTrips()
{
    const QString text = QStringLiteral(
            "<plugin name='p' description='d'><extra_control_process hide='First'/>"
            "<set_variable name='v' value='1'/><tracepoint location='t' variables='a,b'/>"
            "<breakpoint location='b' action='print_error'/><preload name='l.so'/>"
            "<environment name='N' value='x=y'/></plugin>");
    Plugin plugin(pluginElement(text));
    const QDomElement element = plugin;
    QCOMPARE(element.tagName(), QStringLiteral("plugin"));
    QCOMPARE(attributes(element), (QMap<QString, QString> {{"name", "p"}, {"description", "d"}}));
    QStringList tags;
    QList<QMap<QString, QString>> children;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        tags << child.tagName();
        children << attributes(child);
    }
    QCOMPARE(tags, (QStringList {"environment", "preload", "breakpoint", "tracepoint",
                                 "set_variable", "extra_control_process"}));
    QCOMPARE(children.at(0), (QMap<QString, QString> {{"name", "N"}, {"value", "x=y"}}));
    QCOMPARE(children.at(1), (QMap<QString, QString> {{"name", "l.so"}}));
    QCOMPARE(children.at(2), (QMap<QString, QString> {{"location", "b"}, {"condition", ""},
                                                      {"action", "print_error"},
                                                      {"language", "c"}}));
    QCOMPARE(children.at(3), (QMap<QString, QString> {{"location", "t"}, {"variables", "a,b"},
                                                      {"language", "c"}, {"condition", ""}}));
    QCOMPARE(children.at(4), (QMap<QString, QString> {{"name", "v"}, {"value", "1"}}));
    QCOMPARE(children.at(5), (QMap<QString, QString> {{"hide", "first"}}));

    Plugin again(element);
    QCOMPARE(written(again), written(element));
}

void TestPlugin::writtenBreakpointOmitsWhatWasNotGiven()
{
    InteractiveBreakpoint breakpoint;
    breakpoint.location = QStringLiteral("f");
    breakpoint.message = QStringLiteral("m");
    breakpoint.action = InteractiveBreakpoint::ActionType(7);
    QCOMPARE(attributes(breakpoint),
             (QMap<QString, QString> {{"location", "f"}, {"condition", ""}, {"message", "m"},
                                      {"action", "log"}, {"language", "c"}}));
}

QTEST_GUILESS_MAIN(TestPlugin)
#include "tst_plugin.moc"
