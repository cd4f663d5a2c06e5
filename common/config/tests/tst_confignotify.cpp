/*
 * Checks how KIVConfig tells others that a setting changed: through the general changed signal and
 * through slots registered by name for one key. Setters do not call receivers but queue a
 * delivery, so a test sets values, lets deliver run the event loop and then compares what its
 * Listener objects recorded. Deliveries are folded together until the loop runs, which is why the
 * tests compare exact lists or counts. Where set-up could have queued something of its own, a
 * deliver call before the listeners are attached keeps it out of the count.
 */
#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"

#include "configblocktest.h"
#include "configstoretest.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using configblocktest::ScratchStore;

// Records what reaches it: "key" for each keyed delivery, "update" for each
// call without the key, "changed" for the general channel.
class Listener : public QObject
{
    Q_OBJECT

public:
    // Entries pile up in order of arrival over several deliveries and are not cleared, so counts
    // are totals for the whole test.
    QStringList heard;
    // Lets a test act from inside a delivery; when left empty, generalChanged just records.
    std::function<void()> onChanged;

public slots:
    // Registration names these slots as text through SLOT, so a changed name or parameter list
    // here breaks the tests at run time, not when compiling.
    void configChanged(const QString &key) { heard.append(key); }
    void update() { heard.append(QStringLiteral("update")); }
    void generalChanged()
    {
        heard.append(QStringLiteral("changed"));
        if (onChanged)
            onChanged();
    }
};

// Runs the event loop until nothing is left to deliver.
static void deliver()
{
    // More than one pass, because a receiver may change a setting while it is being told, and that
    // queues another delivery for a later pass.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class tst_ConfigNotify : public QObject
{
    Q_OBJECT

private slots:
    void tenSettersOneChanged();
    void receiverSettingAgainGetsAnother();
    void keyedListenersHearOnlyTheirKeys();
    void twoStopsOneDelivery();
    void doubleRegistration();
    void nobodyListenedNobodyHears();
    void lateRegistrationGetsQueuedDelivery();
    void onChangeOnly_data();
    void onChangeOnly();
    void memberWithoutArgument();
    void generalBeforeKeyed();
    void readingAFileTellsEveryone();
    void forwardedFromEditorAndProfiler();
};

void tst_ConfigNotify::tenSettersOneChanged()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    // Attached without a deliver call first, so a notification queued by set-up would have to
    // merge with the one from the setters for the count to be 1.
    QSignalSpy spy(&config, &KIVConfig::changed);
    config.setNumOpenMPThreads(4);
    config.setGroupsFile(QStringLiteral("g"));
    config.setQueueUsed(true);
    config.setQueueTemplateFile(QStringLiteral("t"));
    config.setQueueSubmitCommand(QStringLiteral("qsub"));
    config.setQueueDisplayCommand(QStringLiteral("qstat"));
    config.setQueueCancelCommand(QStringLiteral("qdel"));
    config.setQueueJobRegExp(QStringLiteral("(\\d+)"));
    config.setSpecifyNumProcs(true);
    config.setProcsPerNode(8);
    QCOMPARE(spy.count(), 0); // never inside the setter
    deliver();
    QCOMPARE(spy.count(), 1);
    // A second run of the loop proves that the delivery left nothing behind in the queue.
    deliver();
    QCOMPARE(spy.count(), 1);
}

void tst_ConfigNotify::receiverSettingAgainGetsAnother()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener listener;
    int calls = 0;
    listener.onChanged = [&] {
        // The new value is set on the first call alone; setting it on each call would queue
        // deliveries without end.
        if (++calls == 1)
            config.setProcsPerNode(2);
    };
    connect(&config, &KIVConfig::changed, &listener, &Listener::generalChanged);
    // These two calls fold into one delivery and the setter inside the receiver causes the second,
    // hence 2. The count would stay at 1 if a delivery still passed for pending while its
    // receivers run.
    config.setProcsPerNode(1);
    config.setProcsPerNode(3);
    deliver();
    QCOMPARE(calls, 2);
}

void tst_ConfigNotify::keyedListenersHearOnlyTheirKeys()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener stops, messages, memdebug;
    config.addConfigListener(QStringLiteral("stops"), &stops, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("messages"), &messages, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("memdebug"), &memdebug, SLOT(configChanged(QString)));
    // Flipping the current value guarantees a real change, which "stops" needs; "messages" is
    // announced even for an unchanged value, so a fixed one will do.
    config.setStopOnFork(!config.stopOnFork());
    config.setShowSignalMessages(false);
    deliver();
    QCOMPARE(stops.heard, QStringList {QStringLiteral("stops")});
    QCOMPARE(messages.heard, QStringList {QStringLiteral("messages")});
    // No setter touched this key, so its listener must stay silent although others were told in
    // the same pass.
    QCOMPARE(memdebug.heard, QStringList());
}

void tst_ConfigNotify::twoStopsOneDelivery()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener one, two;
    config.addConfigListener(QStringLiteral("stops"), &one, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("stops"), &two, SLOT(configChanged(QString)));
    // Two different settings share the key "stops", and their changes reach each listener as one
    // call.
    config.setStopOnFork(!config.stopOnFork());
    config.setStopAtExit(!config.stopAtExit());
    deliver();
    QCOMPARE(one.heard, QStringList {QStringLiteral("stops")});
    QCOMPARE(two.heard, QStringList {QStringLiteral("stops")});
}

void tst_ConfigNotify::doubleRegistration()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener listener;
    // Registrations are not checked for duplicates: the same slot registered twice is called twice
    // for one change.
    config.addConfigListener(QStringLiteral("messages"), &listener, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("messages"), &listener, SLOT(configChanged(QString)));
    config.setShowSignalMessages(true);
    deliver();
    QCOMPARE(listener.heard.size(), 2);
    // One removal takes away both registrations. Had one been left, the next change would raise
    // the count from 2 to 3.
    config.removeConfigListener(QStringLiteral("messages"), &listener,
                                SLOT(configChanged(QString)));
    config.setShowSignalMessages(true);
    deliver();
    QCOMPARE(listener.heard.size(), 2);
    // Removing what was never there changes nothing.
    config.removeConfigListener(QStringLiteral("nothing"), &listener, SLOT(update()));
}

void tst_ConfigNotify::nobodyListenedNobodyHears()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener listener;
    // With no listener for the key at this moment, nothing is queued for it, and registering
    // afterwards does not bring the change back.
    config.setShowSignalMessages(true);
    config.addConfigListener(QStringLiteral("messages"), &listener, SLOT(configChanged(QString)));
    deliver();
    QCOMPARE(listener.heard, QStringList());
}

void tst_ConfigNotify::lateRegistrationGetsQueuedDelivery()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener early, late;
    config.addConfigListener(QStringLiteral("messages"), &early, SLOT(configChanged(QString)));
    config.setShowSignalMessages(true);
    // Unlike in the test before, a listener existed when the value was set, so the key is already
    // queued. Receivers are looked up at delivery, which is why this one hears of a change older
    // than its registration.
    config.addConfigListener(QStringLiteral("messages"), &late, SLOT(configChanged(QString)));
    deliver();
    QCOMPARE(early.heard, QStringList {QStringLiteral("messages")});
    QCOMPARE(late.heard, QStringList {QStringLiteral("messages")});
}

void tst_ConfigNotify::onChangeOnly_data()
{
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("stopsHeard");
    QTest::addColumn<int>("messagesHeard");
    QTest::newRow("same value") << false << 0 << 1;
    QTest::newRow("new value") << true << 1 << 1;
}

// "stops" only on change; "messages" always.
void tst_ConfigNotify::onChangeOnly()
{
    QFETCH(bool, change);
    QFETCH(int, stopsHeard);
    QFETCH(int, messagesHeard);
    ScratchStore store;
    KIVConfig &config = *store.config;
    // Clears whatever set-up queued, so the expected 0 for "stops" is not upset by it.
    deliver();
    Listener stops, messages;
    config.addConfigListener(QStringLiteral("stops"), &stops, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("messages"), &messages, SLOT(configChanged(QString)));
    config.setStopOnFork(change ? !config.stopOnFork() : config.stopOnFork());
    // The value is set to itself on purpose: "messages" must be announced all the same.
    config.setShowSignalMessages(config.showSignalMessages());
    deliver();
    QCOMPARE(stops.heard.size(), stopsHeard);
    QCOMPARE(messages.heard.size(), messagesHeard);
}

void tst_ConfigNotify::memberWithoutArgument()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener listener;
    // A registered slot need not take the key; one without parameters is called as well.
    config.addConfigListener(QStringLiteral("stops"), &listener, SLOT(update()));
    config.setStopAtExit(!config.stopAtExit());
    deliver();
    QCOMPARE(listener.heard, QStringList {QStringLiteral("update")});
}

// The general channel was scheduled first, so its receivers run first.
void tst_ConfigNotify::generalBeforeKeyed()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    deliver();
    Listener listener;
    // One object listens on both channels, so a single list shows their order.
    connect(&config, &KIVConfig::changed, &listener, &Listener::generalChanged);
    config.addConfigListener(QStringLiteral("mpi"), &listener, SLOT(configChanged(QString)));
    config.setMPIName(QStringLiteral("generic"));
    deliver();
    // The outer parentheses keep the comma inside the list from being taken as a macro argument
    // separator.
    QCOMPARE(listener.heard, (QStringList {QStringLiteral("changed"), QStringLiteral("mpi")}));
}

void tst_ConfigNotify::readingAFileTellsEveryone()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.config"));
    // The file holds just an empty block and mentions neither key used below, so what the
    // listeners hear comes from the act of reading, not from changed values.
    QVERIFY(configstoretest::writeText(user, QStringLiteral("Config File\n[cpc]\n")));
    KIVConfig config(dir.filePath(QStringLiteral("system.config")), user);
    deliver();
    Listener stops, memdebug, general;
    config.addConfigListener(QStringLiteral("stops"), &stops, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("memdebug"), &memdebug, SLOT(configChanged(QString)));
    connect(&config, &KIVConfig::changed, &general, &Listener::generalChanged);
    // The result is false for want of a system file, yet the user file was read and the
    // notifications must still go out.
    QVERIFY(config.read() == false); // no system file
    deliver();
    QCOMPARE(general.heard, QStringList {QStringLiteral("changed")});
    QCOMPARE(stops.heard, QStringList {QStringLiteral("stops")});
    QCOMPARE(memdebug.heard, QStringList {QStringLiteral("memdebug")});
}

void tst_ConfigNotify::forwardedFromEditorAndProfiler()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    deliver();
    Listener editor, profiler, general;
    config.addConfigListener(QStringLiteral("editor key"), &editor, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("lum key"), &profiler, SLOT(configChanged(QString)));
    connect(&config, &KIVConfig::changed, &general, &Listener::generalChanged);
    // Signals of the two sub-configurations are raised directly. A key is passed on to the
    // listeners of that key; the form without one reaches no keyed listener, so the editor
    // listener hears one call, not two.
    emit config.getEditorConfig()->editorConfigChanged(QStringLiteral("editor key"));
    emit config.getEditorConfig()->editorConfigChanged();
    emit config.getLUMConfig()->lumConfigChanged(QStringLiteral("lum key"));
    deliver();
    QCOMPARE(editor.heard, QStringList {QStringLiteral("editor key")});
    QCOMPARE(profiler.heard, QStringList {QStringLiteral("lum key")});
    // Three signals were raised before the loop ran, and they end in one general notification.
    QCOMPARE(general.heard, QStringList {QStringLiteral("changed")});
}

QTEST_GUILESS_MAIN(tst_ConfigNotify)
#include "tst_confignotify.moc"
