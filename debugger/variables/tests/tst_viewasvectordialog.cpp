/*
 * Tests the dialog that asks how many elements of a variable to view. Each test builds its own
 * dialog and reaches the widgets inside by their object names, so those names are part of what is
 * checked. The count is set both by the program and by typing, and the dialog is closed through
 * its buttons to check the result of exec().
 */
#include "debugger/variables/viewasvectordialog.h"

#include "common/widgets/tests/modalanswer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

class tst_ViewAsVectorDialog : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void zeroShowsOff();
    void countStaysInRange_data();
    void countStaysInRange();
    void typedCountOutOfRangeIsRefused();
    void buttonsAcceptAndReject_data();
    void buttonsAcceptAndReject();
};

namespace {

// Gives null if there is no spin box of that name; layout() is the test that checks for this.
QSpinBox *spinBox(ViewAsVectorDialog &dialog)
{
    return dialog.findChild<QSpinBox *>(QStringLiteral("elementCountSpinBox"));
}

} // namespace

void tst_ViewAsVectorDialog::layout()
{
    ViewAsVectorDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("View as vector"));
    QList<QString> labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    QCOMPARE(labels, QList<QString> {QStringLiteral("Enter number of elements to view:")});
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("okButton")));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("okButton"))->text(),
             QStringLiteral("OK"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->text(),
             QStringLiteral("Cancel"));
    QSpinBox *box = spinBox(dialog);
    QVERIFY(box);
    QCOMPARE(box->minimum(), 0);
    QCOMPARE(box->maximum(), 1000000000);
    dialog.show();
    // Only an active window can give a widget the keyboard focus, so this wait has to come before
    // the focus check.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(box->hasFocus());
    const QImage shown = dialog.grab().toImage();
    QVERIFY(!shown.isNull());
    const QString dir = qEnvironmentVariable("STRIX_GRAB_DIR");
    if (!dir.isEmpty())
        shown.save(dir + QStringLiteral("/viewasvectordialog.png"));
}

void tst_ViewAsVectorDialog::zeroShowsOff()
{
    ViewAsVectorDialog dialog;
    dialog.setElementCount(0);
    // The lowest value is shown as a word, while the count itself remains 0.
    QCOMPARE(spinBox(dialog)->text(), QStringLiteral("Off"));
    QCOMPARE(dialog.elementCount(), 0);
    dialog.setElementCount(12);
    QCOMPARE(spinBox(dialog)->text(), QStringLiteral("12"));
}

void tst_ViewAsVectorDialog::countStaysInRange_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    // Values outside 0 to 1000000000 are moved to the nearest end and not ignored: -5 becomes 0,
    // and 1000000001 becomes 1000000000.
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("highest") << 1000000000 << 1000000000;
    QTest::newRow("above") << 1000000001 << 1000000000;
}

void tst_ViewAsVectorDialog::countStaysInRange()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    ViewAsVectorDialog dialog;
    dialog.setElementCount(given);
    QCOMPARE(dialog.elementCount(), kept);
}

void tst_ViewAsVectorDialog::typedCountOutOfRangeIsRefused()
{
    ViewAsVectorDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *edit = spinBox(dialog)->findChild<QLineEdit *>();
    // Selected first, so that typing replaces the present text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("10000000001"));
    QVERIFY(dialog.elementCount() <= 1000000000);
    // The first ten characters give 1000000000, the highest count allowed. The eleventh would
    // exceed it and is refused as it is typed, so the ten digits stay.
    QCOMPARE(dialog.elementCount(), 1000000000);
}

void tst_ViewAsVectorDialog::buttonsAcceptAndReject_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "okButton" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "cancelButton" << int(QDialog::Rejected);
}

void tst_ViewAsVectorDialog::buttonsAcceptAndReject()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    ViewAsVectorDialog dialog;
    dialog.setElementCount(3);
    // Has to be set up before exec(), which does not return until the dialog is closed. The
    // button's name is captured by value because the function runs later, from within exec().
    answerNextModal<ViewAsVectorDialog>(this, [button](ViewAsVectorDialog *shown) {
        QTest::mouseClick(shown->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), result);
    // The count can still be read after closing, and cancelling does not reset it, so callers have
    // to look at the result of exec().
    QCOMPARE(dialog.elementCount(), 3);
}

QTEST_MAIN(tst_ViewAsVectorDialog)
#include "tst_viewasvectordialog.moc"
