/*
 * Checks that LUMWelcomePage and LUMOptionsDialog keep their debugging widgets hidden while the
 * profiler's own widgets stay available. Each test builds its page or dialog on the stack and puts
 * it through calls that could change what is shown. It then finds the widgets by object name or
 * button text. Every test gets a fresh configuration in a temporary directory, made in init() and
 * dropped in cleanup().
 */
#include "profiler/mainwindow/lumoptionsdialog.h"
#include "profiler/mainwindow/lumwelcomepage.h"

#include "common/config/kivconfig.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The profiler's variants of the start page and the options dialog.
class TestLUMWelcomePage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void debuggingButtonsStayHidden_data();
    void debuggingButtonsStayHidden();
    void profilerButtonsRemain();
    void debuggingRowsOfTheOptionsStayHidden();
    void picture();

private:
    // Declared before mConfig, so that it is destroyed after the configuration whose paths lie
    // inside it.
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestLUMWelcomePage::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    mConfig = std::make_unique<KIVConfig>(mDir->filePath(QStringLiteral("system")),
                                          mDir->filePath(QStringLiteral("user")));
}

void TestLUMWelcomePage::cleanup()
{
    mConfig.reset();
    mDir.reset();
}

void TestLUMWelcomePage::debuggingButtonsStayHidden_data()
{
    QTest::addColumn<int>("afterwards");
    QTest::newRow("as built") << 0;
    QTest::newRow("buttons enabled") << 1;
    QTest::newRow("buttons disabled then enabled") << 2;
    QTest::newRow("connection changed") << 3;
}

void TestLUMWelcomePage::debuggingButtonsStayHidden()
{
    QFETCH(int, afterwards);
    LUMWelcomePage page(nullptr);
    page.show();
    // The row's number picks the calls made after show(). Row 0 makes none and so checks the state
    // the constructor left.
    switch (afterwards) {
    case 1:
        page.enableButtons();
        break;
    case 2:
        page.disableButtons();
        page.enableButtons();
        break;
    case 3:
        page.connectionChanged();
        break;
    default:
        break;
    }
    for (const char *name : {"runButton", "attachButton", "coreButton", "manualLaunchButton"}) {
        auto *button = page.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(button, name);
        // A child widget counts as hidden only when it was hidden explicitly, so an invisible
        // parent could not make this pass.
        QVERIFY2(button->isHidden(), name);
    }
}

void TestLUMWelcomePage::profilerButtonsRemain()
{
    LUMWelcomePage page(nullptr);
    page.show();
    page.enableButtons();
    const QStringList texts {QStringLiteral("&PROFILE"), QStringLiteral("&LOAD PROFILE DATA FILE"),
                             QStringLiteral("COMP&ARE PROFILE DATA FILES"),
                             QStringLiteral("&OPTIONS"), QStringLiteral("&QUIT")};
    for (const QString &text : texts) {
        bool shown = false;
        for (QAbstractButton *button : page.findChildren<QAbstractButton *>()) {
            // text() keeps the mnemonic's ampersand, so the expected strings carry it too. If
            // several buttons match, the last one found decides.
            if (button->text() == text)
                shown = !button->isHidden();
        }
        QVERIFY2(shown, qPrintable(text));
    }
}

void TestLUMWelcomePage::debuggingRowsOfTheOptionsStayHidden()
{
    LUMOptionsDialog dialog;
    dialog.setCurrentValues();
    dialog.show();
    // Both transitions run before the check, so a row that either of them shows and leaves visible
    // fails the test.
    dialog.setRunning(true);
    dialog.setRunning(false);
    for (const char *name : {"mRootWorkersCheckBox", "groupsFileLbl", "groupsFile", "reqFileList",
                             "nodeFileLbl", "nodeListFile", "reqNodeFile"}) {
        auto *widget = dialog.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget, name);
        QVERIFY2(widget->isHidden(), name);
    }
    // The rest of the system page is the shared dialog's.
    auto *mpi = dialog.findChild<QWidget *>(QStringLiteral("MPIImplementation"));
    QVERIFY(mpi);
    QVERIFY(!mpi->isHidden());
}

void TestLUMWelcomePage::picture()
{
    // For a person to look at (STRIX_GRAB_DIR); never compared.
    LUMWelcomePage page(nullptr);
    page.resize(900, 600);
    page.show();
    page.enableButtons();
    QTRY_VERIFY(page.isVisible());
    const QImage picture = page.grab().toImage();
    QVERIFY(!picture.isNull());
    const QString dir = qEnvironmentVariable("STRIX_GRAB_DIR");
    // Without the variable nothing is written, and the test asks only that the grab gave an image.
    if (!dir.isEmpty())
        picture.save(dir + QStringLiteral("/lumwelcomepage.png"));
}

QTEST_MAIN(TestLUMWelcomePage)
#include "tst_lumwelcomepage.moc"
