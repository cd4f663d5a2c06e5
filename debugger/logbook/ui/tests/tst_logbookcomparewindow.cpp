#include "debugger/logbook/ui/logbookcomparewindow.h"

#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/logbookwidget.h"

#include <QSignalSpy>
#include <QtTest>

// The window of one saved logbook or two compared.
class TestLogbookCompareWindow : public QObject
{
    Q_OBJECT
private slots:
    void modesShowOneOrBothSides();
    void jumpsOfEitherSidePassOn();
    void closingTellsTheOwner();
};

void TestLogbookCompareWindow::modesShowOneOrBothSides()
{
    LogbookCompareWindow window(nullptr, "compare");
    QCOMPARE(window.objectName(), QStringLiteral("compare"));
    QVERIFY(window.leftView() && window.rightView());
    QVERIFY(window.leftView() != window.rightView());
    QVERIFY(!window.isSingleWindowMode());
    QVERIFY(!window.rightView()->getLogbookWidget()->isHidden());
    window.setSingleWindowMode();
    QVERIFY(window.isSingleWindowMode());
    QVERIFY(window.rightView()->getLogbookWidget()->isHidden());
    QVERIFY(!window.leftView()->getLogbookWidget()->isHidden());
    window.setCompareWindowMode();
    QVERIFY(!window.rightView()->getLogbookWidget()->isHidden());
}

void TestLogbookCompareWindow::jumpsOfEitherSidePassOn()
{
    LogbookCompareWindow window(nullptr, "compare");
    QSignalSpy lines(&window, &LogbookCompareWindow::jumpTo);
    QSignalSpy functions(&window, &LogbookCompareWindow::jumpToFunction);
    emit window.leftView()->jumpToFileLine(QStringLiteral("a.c"), 3);
    emit window.rightView()->jumpToFileLine(QStringLiteral("b.c"), 9);
    emit window.rightView()->jumpToFunction(QStringLiteral("solve"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("b.c"));
    QCOMPARE(lines.at(1).at(1).toInt(), 9);
    QCOMPARE(functions.size(), 1);
    QCOMPARE(functions.at(0).at(0).toString(), QStringLiteral("solve"));
}

void TestLogbookCompareWindow::closingTellsTheOwner()
{
    LogbookCompareWindow window(nullptr, "compare");
    QSignalSpy closed(&window, &LogbookCompareWindow::closed);
    window.show();
    QVERIFY(window.close());
    QCOMPARE(closed.size(), 1);
}

QTEST_MAIN(TestLogbookCompareWindow)
#include "tst_logbookcomparewindow.moc"
