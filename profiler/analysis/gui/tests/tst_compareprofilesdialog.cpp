/*
 * Works the dialog as a user would, through its own child widgets, and checks its state through
 * its getters and its help signal. Fields and buttons are found by object name, so renaming one in
 * the dialog breaks these tests. File choosers are modal, so their answer is prepared before the
 * click that opens them.
 */
#include "common/widgets/filedialog.h"
#include "common/widgets/tests/modalanswer.h"
#include "profiler/analysis/gui/compareprofilesdialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The compare profiles window: when OK is on, what the choosers put in the
// fields and where help leads.
class TestCompareProfilesDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void okRightAfterConstruction();
    void okFollowsTexts_data();
    void okFollowsTexts();
    void chooserFillsAndCancelEmpties();
    void helpKeepsDialogOpen();
};

namespace {

// Searches all levels of the dialog and gives null for an unknown name, which callers use
// unchecked.
QLineEdit *edit(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QPushButton *okButton(const QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Ok);
}

} // namespace

void TestCompareProfilesDialog::initTestCase()
{
    // Static settings, so making them once here covers the choosers opened by later tests.
    FileDialog::setSourcesLocal(true);
    FileDialog::setAllFilesLocal(true);
}

void TestCompareProfilesDialog::okRightAfterConstruction()
{
    CompareProfilesDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Compare Profile Files"));
    // OK starts enabled although both texts are empty and therefore equal; the equality rule shows
    // once a text has been entered.
    QVERIFY(okButton(dialog)->isEnabled());
    QCOMPARE(dialog.getBaselineProfile(), QString());
    QCOMPARE(dialog.getCurrentProfile(), QString());
}

void TestCompareProfilesDialog::okFollowsTexts_data()
{
    QTest::addColumn<QString>("baseline");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("equal") << "/p/a.lum" << "/p/a.lum" << false;
    QTest::newRow("different") << "/p/a.lum" << "/p/b.lum" << true;
    // Typing an empty string sends no keys, so the current field is untouched and differs from the
    // baseline. One empty field does not disable OK.
    QTest::newRow("one empty") << "/p/a.lum" << "" << true;
}

void TestCompareProfilesDialog::okFollowsTexts()
{
    QFETCH(QString, baseline);
    QFETCH(QString, current);
    QFETCH(bool, enabled);
    CompareProfilesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Real key events go through the line edits, after the window is exposed. OK is checked once
    // both are filled, since the texts still differ while the second is being typed.
    QTest::keyClicks(edit(dialog, "mBaselineProfileLineEdit"), baseline);
    QTest::keyClicks(edit(dialog, "mCurrentProfileLineEdit"), current);
    QCOMPARE(okButton(dialog)->isEnabled(), enabled);
    QCOMPARE(dialog.getBaselineProfile(), baseline);
    QCOMPARE(dialog.getCurrentProfile(), current);
}

void TestCompareProfilesDialog::chooserFillsAndCancelEmpties()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("a.lum"));
    QFile file(chosen);
    // Creates an empty file so that the chooser has an existing one to accept.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    CompareProfilesDialog dialog;
    QString caption;
    // Set up before the click, which does not return until the chooser has closed; the captured
    // locals are therefore still alive when this runs. The cast is needed because accept() is
    // protected in QFileDialog but public in QDialog, and the virtual call still reaches the file
    // dialog's own version.
    answerNextModal<QFileDialog>(this, [&](QFileDialog *box) {
        caption = box->windowTitle();
        chooseFileInDialog(box, chosen);
        static_cast<QDialog *>(box)->accept();
    });
    dialog.findChild<QPushButton *>(QStringLiteral("mSelectBaselineProfileButton"))->click();
    QCOMPARE(caption, QStringLiteral("Load Profile Data"));
    QCOMPARE(dialog.getBaselineProfile(), chosen);

    // Text is put in first to show that cancelling empties the field rather than keeping what was
    // there. OK stays on because the baseline still holds the chosen path.
    edit(dialog, "mCurrentProfileLineEdit")->setText(QStringLiteral("/typed.lum"));
    answerNextModal<QFileDialog>(this, [](QFileDialog *box) { box->reject(); });
    dialog.findChild<QPushButton *>(QStringLiteral("mSelectCurrentProfileButton"))->click();
    QCOMPARE(dialog.getCurrentProfile(), QString());
    QVERIFY(okButton(dialog)->isEnabled());
}

void TestCompareProfilesDialog::helpKeepsDialogOpen()
{
    CompareProfilesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy asked(&dialog, &CompareProfilesDialog::launchAssistant);
    dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Help)
        ->click();
    // Help sends one signal naming the page and neither accepts nor rejects the dialog, so it is
    // still visible afterwards.
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(),
             QStringLiteral("lum/compare_lum_files/index.html#loading-two-profiles"));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestCompareProfilesDialog)
#include "tst_compareprofilesdialog.moc"
