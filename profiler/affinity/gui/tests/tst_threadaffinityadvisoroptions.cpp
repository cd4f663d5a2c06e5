/*
 * Drives the options dialog with simulated clicks and keys over a real KIVConfig in a temporary
 * directory, then checks the stored setting and the notices a registered listener hears. Each test
 * gets a fresh directory, store and listener, so a setting written by one cannot reach the next.
 * Notices are queued, so a test must call deliver() before it can conclude what was heard, or that
 * nothing was.
 */
#include "profiler/affinity/gui/threadaffinityadvisoroptions.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/widgets/tests/modalanswer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Hears the store's notice for one key, as the advisor does.
class Listener : public QObject
{
    Q_OBJECT

public:
    // Repeats are kept, so comparing with a one-entry list also fails when a notice arrives twice.
    QStringList heard;

public slots:
    void configChanged(const QString &key) { heard.append(key); }
};

// Runs the event loop until the queued notices are out.
void deliver()
{
    // Handling one event may post another, so a single pass need not be enough; the fixed count
    // ends the wait even if events keep coming.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The lookup is by object name, so renaming the widget in the dialog yields null here; form()
// checks for that.
QCheckBox *checkbox(QDialog *dialog)
{
    return dialog->findChild<QCheckBox *>(QStringLiteral("mDisplayLogicalIndexesCheckbox"));
}

// Null if the box is not found, or if it holds no such standard button.
QPushButton *button(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

} // namespace

// The advisor's options over a real configuration store.
class TestThreadAffinityAdvisorOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and around each row of a data-driven
    // one.
    void init();
    void cleanup();
    void form();
    void showsTheStoredSetting_data();
    void showsTheStoredSetting();
    void okWithoutChangeNotifiesNobody();
    void tickAndOkNotifiesFromTheEventLoop();
    void cancelKeepsTheSetting_data();
    void cancelKeepsTheSetting();
    void helpAsksForThePageAndStaysOpen();
    void runsModally();
    void withoutAStore();

private:
    // Borrowed from m_config, so it must not be called once that has been reset.
    LUMConfig *settings() const { return m_config->getLUMConfig(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KIVConfig> m_config;
    std::unique_ptr<Listener> m_listener;
};

void TestThreadAffinityAdvisorOptions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<KIVConfig>(m_dir->filePath("system"), m_dir->filePath("user"));
    m_listener = std::make_unique<Listener>();
    // The slot is named by string, so its signature must match Listener's exactly; a mismatch
    // shows up at run time, not when compiling.
    m_config->addConfigListener(LUMConfig::PROFILER_TAA_DIALOG, m_listener.get(),
                                SLOT(configChanged(QString)));
}

void TestThreadAffinityAdvisorOptions::cleanup()
{
    // Released in reverse order of creation. withoutAStore() has already emptied two of these, and
    // resetting an empty pointer does nothing.
    m_listener.reset();
    m_config.reset();
    m_dir.reset();
}

void TestThreadAffinityAdvisorOptions::form()
{
    QWidget parent;
    ThreadAffinityAdvisorOptions dialog(&parent);
    QCOMPARE(dialog.parent(), &parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("ThreadAffinityAdvisorOptions"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Thread Affinity Advisor Options"));
    QVERIFY(dialog.layout());
    QCOMPARE(dialog.layout()->objectName(), QStringLiteral("verticalLayout"));
    // With this constraint the dialog keeps its layout's size hint and cannot be resized by the
    // user.
    QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCheckBox *box = checkbox(&dialog);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Display Logical Indexes (default: OS Indexes)"));
    QCOMPARE(
        box->toolTip(),
        QStringLiteral("Display logical PU indexes in Thread Affinity Advisor, Thread Table and "
                       "Commentary.\nDefault: Display OS indexes from sched_getaffinity"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QCOMPARE(button(&dialog, QDialogButtonBox::Help)->toolTip(),
             QStringLiteral("Help on the Thread Affinity Advisor options"));
}

void TestThreadAffinityAdvisorOptions::showsTheStoredSetting_data()
{
    QTest::addColumn<bool>("logical");
    QTest::newRow("OS indexes") << false;
    QTest::newRow("logical indexes") << true;
}

void TestThreadAffinityAdvisorOptions::showsTheStoredSetting()
{
    QFETCH(bool, logical);
    // Stored before the dialog is built; running both values rules out a box that merely starts in
    // a fixed state.
    settings()->setTAADisplayLogicalIndexes(logical);
    ThreadAffinityAdvisorOptions dialog(nullptr);
    QCOMPARE(checkbox(&dialog)->isChecked(), logical);
}

void TestThreadAffinityAdvisorOptions::okWithoutChangeNotifiesNobody()
{
    ThreadAffinityAdvisorOptions dialog(nullptr);
    dialog.show();
    QTest::mouseClick(button(&dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // Without this an empty list would prove nothing, as a queued notice could still be waiting.
    deliver();
    QVERIFY(m_listener->heard.isEmpty());
    QVERIFY(!settings()->getTAADisplayLogicalIndexes());
}

void TestThreadAffinityAdvisorOptions::tickAndOkNotifiesFromTheEventLoop()
{
    ThreadAffinityAdvisorOptions dialog(nullptr);
    dialog.show();
    QTest::mouseClick(checkbox(&dialog), Qt::LeftButton);
    QTest::mouseClick(button(&dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // The new value is in the store before any notice goes out, so a listener that reads it on
    // being told sees the change.
    QVERIFY(settings()->getTAADisplayLogicalIndexes());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The notice is queued, not delivered from inside OK.
    QVERIFY(m_listener->heard.isEmpty());
    deliver();
    // The key is spelled out rather than taken from LUMConfig, so a change of the constant's value
    // fails here.
    QCOMPARE(m_listener->heard, QStringList {QStringLiteral("taa configuration")});
}

void TestThreadAffinityAdvisorOptions::cancelKeepsTheSetting_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void TestThreadAffinityAdvisorOptions::cancelKeepsTheSetting()
{
    QFETCH(bool, escape);
    ThreadAffinityAdvisorOptions dialog(nullptr);
    dialog.show();
    QTest::mouseClick(checkbox(&dialog), Qt::LeftButton);
    // Shows that the click reached the box; otherwise cancelling an untouched dialog would pass as
    // well.
    QVERIFY(checkbox(&dialog)->isChecked());
    if (escape)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(button(&dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A dialog's result is Rejected from the start, so this check is what shows that it really
    // closed.
    QVERIFY(!dialog.isVisible());
    deliver();
    QVERIFY(!settings()->getTAADisplayLogicalIndexes());
    QVERIFY(m_listener->heard.isEmpty());
}

void TestThreadAffinityAdvisorOptions::helpAsksForThePageAndStaysOpen()
{
    ThreadAffinityAdvisorOptions dialog(nullptr);
    QSignalSpy help(&dialog, &ThreadAffinityAdvisorOptions::launchAssistant);
    dialog.show();
    QTest::mouseClick(button(&dialog, QDialogButtonBox::Help), Qt::LeftButton);
    QCOMPARE(help.count(), 1);
    QCOMPARE(help.first().first().toString(),
             QStringLiteral("lum/thread_affinity_advisor/index.html#configuration"));
    QVERIFY(dialog.isVisible());
    deliver();
    QVERIFY(m_listener->heard.isEmpty());
}

void TestThreadAffinityAdvisorOptions::runsModally()
{
    QWidget parent;
    auto dialog = std::make_unique<ThreadAffinityAdvisorOptions>(&parent);
    // Arranged before exec(), which does not return until the dialog is closed.
    answerNextModal<ThreadAffinityAdvisorOptions>(this, [](ThreadAffinityAdvisorOptions *shown) {
        checkbox(shown)->setChecked(true);
        button(shown, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    // The dialog is gone before the queue is run, so the notice must not depend on it being alive.
    dialog.reset();
    deliver();
    QVERIFY(settings()->getTAADisplayLogicalIndexes());
    QCOMPARE(m_listener->heard, QStringList {QStringLiteral("taa configuration")});
}

void TestThreadAffinityAdvisorOptions::withoutAStore()
{
    // Once the store is destroyed getInstance() gives null, and the dialog has to open, take a
    // tick and accept OK without it.
    m_listener.reset();
    m_config.reset();
    QVERIFY(!KIVConfig::getInstance());
    ThreadAffinityAdvisorOptions dialog(nullptr);
    QVERIFY(!checkbox(&dialog)->isChecked());
    dialog.show();
    QTest::mouseClick(checkbox(&dialog), Qt::LeftButton);
    QTest::mouseClick(button(&dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The Q_OBJECT classes are declared in this source, so their moc output has to be included after
// them.
QTEST_MAIN(TestThreadAffinityAdvisorOptions)
#include "tst_threadaffinityadvisoroptions.moc"
