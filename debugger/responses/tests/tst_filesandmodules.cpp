/*
 * Tests the answers that carry source files per binary, module lists and the contents of a module.
 * Source tables are written in a short text form, turned into real tables, and merged or sent
 * through XML and the factory. The module tests feed hand-written items to the reader to fix the
 * rules on order and required parameters, then check that lists built in code come back the same.
 */
#include "common/protocol/protocolconstants.h"
#include "debugger/responses/filesresponse.h"
#include "debugger/responses/moduleinforesponse.h"
#include "debugger/responses/modulesresponse.h"
#include "responsetest.h"

#include <QtTest>

using namespace responsetest;

class TestFilesAndModules : public QObject
{
    Q_OBJECT

private slots:
    void filesMerge_data();
    void filesMerge();
    void filesRoundTrip();
    void filesWrongParameter();
    void modulesItemOrder_data();
    void modulesItemOrder();
    void modulesNeedSupportLevel();
    void modulesRoundTrip();
    void moduleInfoEmptyLists();
};

// Merging keeps the order of the first list and appends what is new in the order of the second:
// "a.c,b.c" with "c.c,a.c,d.c" gives a, b, c, d, because a.c is already there.
void TestFilesAndModules::filesMerge_data()
{
    // Binaries as "binary:file,file;binary:..." in table order.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("merged");
    QTest::newRow("overlapping") << "/bin/app:a.c,b.c" << "/bin/app:c.c,a.c,d.c"
                                 << "/bin/app:a.c,b.c,c.c,d.c";
    QTest::newRow("new binary") << "/bin/app:a.c" << "/lib/x.so:x.c" << "/bin/app:a.c;/lib/x.so:x.c";
    QTest::newRow("equal lists") << "/bin/app:a.c,b.c" << "/bin/app:a.c,b.c" << "/bin/app:a.c,b.c";
    // Names are compared with case, since a.c and A.c can be two files on a case-sensitive file
    // system.
    QTest::newRow("case counts") << "/bin/app:a.c" << "/bin/app:A.c" << "/bin/app:a.c,A.c";
}

namespace {

// Turns the short form into a table. The first colon ends the binary's name, so the name must not
// contain one, and commas and semicolons cannot appear in file names either.
FilesResponse::SourcesByBinary table(const QString &text)
{
    FilesResponse::SourcesByBinary result;
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        result.insert(entry.left(colon), entry.mid(colon + 1).split(QLatin1Char(',')));
    }
    return result;
}

} // namespace

// Merges two answers from nodes 0 and 1, so the node set must become "0-1" along with the joined
// table. The second merge of the same answer checks that repeating it leaves no duplicates.
void TestFilesAndModules::filesMerge()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, merged);
    FilesResponse a(table(first));
    FilesResponse b(table(second));
    a.setNodeId(0);
    b.setNodeId(1);
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.sourcesByBinary(), table(merged));
    QCOMPARE(a.getNodeIds().toString(), QStringLiteral("0-1"));
    // Merging once more adds nothing.
    QVERIFY(a.merge(nullptr, &b));
    QCOMPARE(a.sourcesByBinary(), table(merged));
}

void TestFilesAndModules::filesRoundTrip()
{
    FilesResponse answer(table(QStringLiteral("/bin/app:a.c,shared.h;/lib/x.so:shared.h,<x>.c")));
    // shared.h belongs to both binaries. The list of source files holds it once, giving 3, while
    // num_files adds up the entries per binary, 2 + 2 = 4. The name "<x>.c" makes the writer
    // escape markup characters.
    QCOMPARE(answer.sourceFiles().size(), 3);
    const QString text = answer.toString();
    QVERIFY(text.contains(QLatin1String("num_files=\"4\"")));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<FilesResponse>(text, holder);
    QVERIFY(back);
    QVERIFY(!back->isNull());
    QCOMPARE(back->sourcesByBinary(), answer.sourcesByBinary());
    QCOMPARE(back->sourceFiles(), answer.sourceFiles());
}

// A parameter with the right name is not enough: with "QStringList" as its type the read must
// fail.
void TestFilesAndModules::filesWrongParameter()
{
    FilesResponse answer;
    QVERIFY(!reads(answer, responsetest::answer(QStringLiteral("files"),
                                       param(QStringLiteral("files"), QStringLiteral("QStringList"),
                                             QString()))));
}

// Items are placed by their index attribute and not by their position in the text. When two share
// an index the later one replaces the earlier, so a and b at 0 leave just b.
void TestFilesAndModules::modulesItemOrder_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("modules");
    QTest::newRow("by index") << "<item index=\"2\">c</item><item index=\"0\">a</item>"
                                 "<item index=\"1\">b</item>"
                              << QStringList({"a", "b", "c"});
    QTest::newRow("same index") << "<item index=\"0\">a</item><item index=\"0\">b</item>"
                                << QStringList({"b"});
}

// The object starts with support level 1 and the text says 2, so the last check shows that reading
// overwrites the constructor's value.
void TestFilesAndModules::modulesItemOrder()
{
    QFETCH(QString, items);
    QFETCH(QStringList, modules);
    ModulesResponse answer(1);
    QVERIFY(reads(answer, responsetest::answer(QStringLiteral("modules"),
                                      param(QStringLiteral("modules"), QSTRINGLIST, items)
                                          + param(QStringLiteral("support level"), INT_,
                                                  QStringLiteral("2")))));
    QCOMPARE(answer.getModuleList(), modules);
    QCOMPARE(answer.getSupportLevel(), 2);
}

// The first read fails for want of a support level. The second has one but fails on the item index
// "x", which is not a number.
void TestFilesAndModules::modulesNeedSupportLevel()
{
    ModulesResponse answer(1);
    QVERIFY(!reads(answer, responsetest::answer(QStringLiteral("modules"),
                                       param(QStringLiteral("modules"), QSTRINGLIST, QString()))));
    QVERIFY(!reads(answer, responsetest::answer(
        QStringLiteral("modules"),
        param(QStringLiteral("modules"), QSTRINGLIST, QStringLiteral("<item index=\"x\">a</item>"))
            + param(QStringLiteral("support level"), INT_, QStringLiteral("1")))));
}

// Level 0 must be written and read back like another value, not treated as absent, because the
// reader insists on the parameter.
void TestFilesAndModules::modulesRoundTrip()
{
    ModulesResponse answer(0);
    answer.addModule(QStringLiteral("physics"));
    answer.addModule(QStringLiteral("grid"));
    QScopedPointer<Response> holder;
    auto *back = fromFactory<ModulesResponse>(answer.toString(), holder);
    QVERIFY(back);
    QCOMPARE(back->getModuleList(), answer.getModuleList());
    QCOMPARE(back->getSupportLevel(), 0);
}

// Both lists are written even when empty, and such an answer can be read back.
void TestFilesAndModules::moduleInfoEmptyLists()
{
    ModuleInfoResponse answer;
    const QString text = answer.toString();
    QVERIFY(text.contains(QLatin1String("module procs")));
    QVERIFY(text.contains(QLatin1String("module vars")));
    ModuleInfoResponse back;
    QVERIFY(reads(back, text));
    answer.addProc(QStringLiteral("step"));
    answer.addVar(QStringLiteral("nx"));
    // The object has already read the empty answer, so this also checks that it can be read into
    // again. Each list must then hold exactly the one name added.
    QVERIFY(reads(back, answer.toString()));
    QCOMPARE(back.getProcList(), QStringList({"step"}));
    QCOMPARE(back.getVarList(), QStringList({"nx"}));
}

QTEST_GUILESS_MAIN(TestFilesAndModules)
#include "tst_filesandmodules.moc"
