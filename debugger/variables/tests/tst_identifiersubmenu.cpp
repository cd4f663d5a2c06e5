#include "debugger/variables/identifiersubmenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

class tst_IdentifierSubmenu : public QObject
{
    Q_OBJECT

private slots:
    void actionsEmitTheIdentifier_data();
    void actionsEmitTheIdentifier();
    void breakAtFunctionNamesTheFile();
    void jumpOnlyWithADefinition();
};

namespace {

QAction *actionNamed(QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

void tst_IdentifierSubmenu::actionsEmitTheIdentifier_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("evaluate") << "Add to Evaluations" << QByteArray(SIGNAL(addToEvaluate(QString)));
    QTest::newRow("watch") << "Add to Watches" << QByteArray(SIGNAL(addToWatches(QString)));
    QTest::newRow("cpc") << "View Across Processes (CPC)" << QByteArray(SIGNAL(sendToCPC(QString)));
    QTest::newRow("ctc") << "View Across Threads (CTC)" << QByteArray(SIGNAL(sendToCTC(QString)));
    QTest::newRow("mda") << "View as Array (MDA)" << QByteArray(SIGNAL(viewInMDA(QString)));
    QTest::newRow("find") << "Find in Files" << QByteArray(SIGNAL(findInFiles(QString)));
}

void tst_IdentifierSubmenu::actionsEmitTheIdentifier()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, signal);
    IdentifierSubmenu menu(nullptr, QStringLiteral("a[i]"), QStringLiteral("/src/m.c"));
    QCOMPARE(menu.title(), QStringLiteral("a[i]"));
    QSignalSpy spy(&menu, signal.constData());
    QAction *action = actionNamed(menu, text);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("a[i]"));
}

void tst_IdentifierSubmenu::breakAtFunctionNamesTheFile()
{
    IdentifierSubmenu menu(nullptr, QStringLiteral("solve"), QStringLiteral("/src/m.c"));
    QSignalSpy spy(&menu, &IdentifierSubmenu::breakAtFunction);
    actionNamed(menu, QStringLiteral("Add Breakpoint for Function"))->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("solve"));
    QCOMPARE(spy.at(0).at(2).toString(), QStringLiteral("/src/m.c"));
}

void tst_IdentifierSubmenu::jumpOnlyWithADefinition()
{
    IdentifierSubmenu menu(nullptr, QStringLiteral("solve"), QStringLiteral("/src/m.c"));
    QAction *jump = actionNamed(menu, QStringLiteral("Jump to Definition"));
    QVERIFY(jump);
    QVERIFY(!jump->isVisible());
    menu.setDefinition(Position(QStringLiteral("solve"), QStringLiteral("/src/s.c"), 12, 0, 0));
    QVERIFY(jump->isVisible());
    QSignalSpy spy(&menu, &IdentifierSubmenu::jumpTo);
    jump->trigger();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/src/s.c"));
    QCOMPARE(spy.at(0).at(1).toInt(), 12);
}

QTEST_MAIN(tst_IdentifierSubmenu)
#include "tst_identifiersubmenu.moc"
