/*
 * Checks a dialog that shows its own copy of a Viewer's text. Each test fills one or two source
 * viewers with appendData, passes them to cloneViewerFrom and compares copy and source through
 * toPlainText and lines. Later changes on one side must not reach the other. All widgets live on
 * the test's stack, so no state passes from one test to the next.
 */
#include "common/mainwindow/simpleoutputview.h"
#include "common/mainwindow/viewer.h"

#include <QtTest>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextDocument>

class tst_SimpleOutputView : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void copyShowsTheSourceText();
    void clearingTheCopyKeepsTheSource();
    void laterCopyReplacesTheViewer();
    void closeRejects();
};

void tst_SimpleOutputView::window()
{
    SimpleOutputView view;
    QCOMPARE(view.windowTitle(), QStringLiteral("Program Output"));
    QVERIFY(view.viewer());
    auto *box = view.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->button(QDialogButtonBox::Close));
}

void tst_SimpleOutputView::copyShowsTheSourceText()
{
    Viewer source;
    source.appendData(QStringLiteral("hello\n"));
    source.appendData(QStringLiteral("oops\n"), Viewer::sStandardErrorColour);
    SimpleOutputView view;
    view.cloneViewerFrom(source);
    QCOMPARE(view.viewer()->toPlainText(), source.toPlainText());
    QCOMPARE(view.viewer()->lines(), source.lines());
    // The copy has to be a child of the dialog, so that it is destroyed with the dialog and not
    // with the source.
    QCOMPARE(view.viewer()->parentWidget(), &view);
    QCOMPARE(view.viewer()->font(), source.font());
}

void tst_SimpleOutputView::clearingTheCopyKeepsTheSource()
{
    Viewer source;
    source.appendData(QStringLiteral("first\n"));
    source.appendData(QStringLiteral("second\n"));
    const QString text = source.toPlainText();
    SimpleOutputView view;
    view.cloneViewerFrom(source);
    view.clear();
    QVERIFY(view.viewer()->toPlainText().isEmpty());
    QCOMPARE(source.toPlainText(), text);
    // Two texts that each end in a newline count as 2 lines; the final newline adds no third one.
    QCOMPARE(source.lines(), 2);
    // The source still takes output in step with its block list.
    source.appendData(QStringLiteral("third\n"));
    QCOMPARE(source.toPlainText(), text + QStringLiteral("third\n"));
    QVERIFY(view.viewer()->toPlainText().isEmpty());
}

void tst_SimpleOutputView::laterCopyReplacesTheViewer()
{
    Viewer first;
    first.appendData(QStringLiteral("one\n"));
    Viewer second;
    second.appendData(QStringLiteral("two\n"));
    SimpleOutputView view;
    view.cloneViewerFrom(first);
    view.cloneViewerFrom(second);
    // No events run between the second copy and this search, so a replaced viewer that was still a
    // child awaiting deletion would make the count 2.
    QCOMPARE(view.findChildren<Viewer *>().size(), 1);
    QCOMPARE(view.viewer()->toPlainText(), QStringLiteral("two\n"));
}

void tst_SimpleOutputView::closeRejects()
{
    SimpleOutputView view;
    view.show();
    QSignalSpy spy(&view, &QDialog::rejected);
    QTest::mouseClick(view.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close),
                      Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(view.isHidden());
}

QTEST_MAIN(tst_SimpleOutputView)
#include "tst_simpleoutputview.moc"
