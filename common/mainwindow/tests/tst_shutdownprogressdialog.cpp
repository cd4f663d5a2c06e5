/*
 * Checks the dialog that follows the end of a session through four rows, each with an image for
 * done, under way or not yet reached. The tests report step numbers and then read the images back,
 * comparing their pixels with the dialog's own resources. The launcher's row and the Terminate
 * button depend on the command that was set, and visibility can be judged only once the dialog is
 * shown. Every test builds its own dialog.
 */
#include "common/mainwindow/shutdownprogressdialog.h"

#include <QtTest>

#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

// Returns null when no child of that type has the name; most callers use the result directly, so a
// renamed widget crashes the test instead of failing it.
template<typename T> T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Which image a step row shows: "tick", "current" or "empty".
QString rowImage(const ShutdownProgressDialog &dialog, const char *name)
{
    const QLabel *label = child<QLabel>(&dialog, name);
    // The argument selects the overload that returns the pixmap by value. A missing label gives a
    // null pixmap and so ends up as "none", like a label without an image.
    const QPixmap pixmap = label ? label->pixmap(Qt::ReturnByValue) : QPixmap();
    if (pixmap.isNull())
        return QStringLiteral("none");
    const QImage shown = pixmap.toImage();
    for (const char *kind : {"tick", "current", "empty"}) {
        const QImage image(QStringLiteral(":/shutdownProgressDialog/%1.xpm")
                               .arg(QLatin1String(kind)));
        // QImage's comparison also depends on the pixel format, and the trip through a pixmap may
        // change it. The resource is therefore converted to the format of the shown image first.
        if (image.convertToFormat(shown.format()) == shown)
            return QLatin1String(kind);
    }
    return QStringLiteral("other");
}

QStringList rows(const ShutdownProgressDialog &dialog)
{
    return {rowImage(dialog, "tick_1"), rowImage(dialog, "tick_2"), rowImage(dialog, "tick_3"),
            rowImage(dialog, "tick_4")};
}

} // namespace

class tst_ShutdownProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void steps_data();
    void steps();
    void emptyCommandHidesLauncherRow();
    void commandNamesLauncher();
    void terminateOnce();
    void doneClosesWithThreeTicked();
};

void tst_ShutdownProgressDialog::form()
{
    ShutdownProgressDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ShutdownProgressDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("End Session"));
    QVERIFY(dialog.isModal());
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.isHidden());
    QCOMPARE(child<QLabel>(&dialog, "label_4")->text(), QStringLiteral("Starting session shutdown"));
    QCOMPARE(child<QLabel>(&dialog, "label")->text(), QStringLiteral("Quitting debuggers"));
    QCOMPARE(child<QLabel>(&dialog, "mpirun_label")->text(),
             QStringLiteral("Waiting for mpirun to finish"));
    QCOMPARE(child<QLabel>(&dialog, "label_3")->text(), QStringLiteral("Cleaning up session"));
    auto *terminate = child<QPushButton>(&dialog, "terminateButton");
    QCOMPARE(terminate->text(), QStringLiteral("&Terminate"));
    QVERIFY(!terminate->isEnabled());
    QVERIFY(!terminate->autoDefault());
    QCOMPARE(rows(dialog), (QStringList {"empty", "empty", "empty", "empty"}));
    QVERIFY(!dialog.isTerminated());
}

// Reporting n ticks the first n rows and marks the next one as current; later rows are left alone.
// So 1 and then 2 give two ticks, with the third row current.
void tst_ShutdownProgressDialog::steps_data()
{
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("0") << QList<int> {0}
                       << QStringList {"current", "empty", "empty", "empty"};
    QTest::newRow("1, 2") << QList<int> {1, 2}
                          << QStringList {"tick", "tick", "current", "empty"};
    QTest::newRow("3") << QList<int> {1, 2, 3}
                       << QStringList {"tick", "tick", "tick", "current"};
    // A single report is enough to tick all rows up to it. Beyond the fourth there is no row left
    // to mark, so 9 looks the same as 4.
    QTest::newRow("4") << QList<int> {4} << QStringList {"tick", "tick", "tick", "tick"};
    QTest::newRow("9") << QList<int> {9} << QStringList {"tick", "tick", "tick", "tick"};
    // Rows never go back to the empty image.
    QTest::newRow("3 then 1") << QList<int> {3, 1}
                              << QStringList {"tick", "current", "tick", "current"};
}

void tst_ShutdownProgressDialog::steps()
{
    QFETCH(QList<int>, reported);
    QFETCH(QStringList, expected);
    ShutdownProgressDialog dialog;
    for (int n : reported)
        dialog.setStepsCompleted(n);
    QCOMPARE(rows(dialog), expected);
}

// The dialog is shown with a command first, because isVisible() is false for every child of a
// hidden window and the checks would otherwise prove nothing. The last row must stay, since
// cleaning up happens without a launcher too.
void tst_ShutdownProgressDialog::emptyCommandHidesLauncherRow()
{
    ShutdownProgressDialog dialog;
    dialog.setMpirunCommand(QStringLiteral("mpiexec"));
    dialog.show();
    dialog.setMpirunCommand(QString());
    QVERIFY(!child<QLabel>(&dialog, "tick_3")->isVisible());
    QVERIFY(!child<QLabel>(&dialog, "mpirun_label")->isVisible());
    QVERIFY(!child<QPushButton>(&dialog, "terminateButton")->isVisible());
    QVERIFY(child<QLabel>(&dialog, "tick_4")->isVisible());
}

void tst_ShutdownProgressDialog::commandNamesLauncher()
{
    ShutdownProgressDialog dialog;
    dialog.setMpirunCommand(QStringLiteral("srun"));
    dialog.show();
    QCOMPARE(child<QLabel>(&dialog, "mpirun_label")->text(),
             QStringLiteral("Waiting for srun to finish"));
    QVERIFY(child<QLabel>(&dialog, "mpirun_label")->isVisible());
    QVERIFY(child<QPushButton>(&dialog, "terminateButton")->isVisible());
}

// The button starts out disabled and has to be enabled before a click counts. The first click
// disables it again, so the second is ignored and the signal is sent once.
void tst_ShutdownProgressDialog::terminateOnce()
{
    ShutdownProgressDialog dialog;
    dialog.setMpirunCommand(QStringLiteral("mpirun"));
    dialog.show();
    QSignalSpy spy(&dialog, &ShutdownProgressDialog::terminate);
    dialog.setTerminateEnabled(true);
    auto *terminate = child<QPushButton>(&dialog, "terminateButton");
    QTest::mouseClick(terminate, Qt::LeftButton);
    QTest::mouseClick(terminate, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!terminate->isEnabled());
    QVERIFY(dialog.isTerminated());
}

// Closing does not tick the last row: it stays current, as the report of step 3 left it. Code that
// reads the rows after done() must not expect four ticks.
void tst_ShutdownProgressDialog::doneClosesWithThreeTicked()
{
    ShutdownProgressDialog dialog;
    dialog.show();
    for (int n = 1; n <= 3; ++n)
        dialog.setStepsCompleted(n);
    dialog.done();
    QVERIFY(dialog.isHidden());
    QCOMPARE(rows(dialog), (QStringList {"tick", "tick", "tick", "current"}));
}

QTEST_MAIN(tst_ShutdownProgressDialog)
#include "tst_shutdownprogressdialog.moc"
