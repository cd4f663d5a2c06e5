/*
 * Tests a checkable menu entry bound to one boolean setting through a getter and a setter of
 * KIVConfig. Each test gets a fresh store in a temporary directory. The entry is not handed the
 * store, which is why init() must make one first and why destroying it gives the case without a
 * store. Writes reach the store at once, while check marks follow its later announcement, so tests
 * read the store directly and wait for the marks.
 */
#include "common/config/kivconfig.h"
#include "debugger/variables/configaction.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_ConfigAction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheSetting();
    void triggeringWritesTheSetting();
    void toggleWritesTheOpposite();
    void followsChangesMadeElsewhere();
    void withoutStoreChangesNothing();

private:
    ConfigAction *newSortAction(QObject *parent);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KIVConfig> m_config;
};

// The parent owns the action, so each test's local QObject removes its entries before cleanup()
// takes the store away.
ConfigAction *tst_ConfigAction::newSortAction(QObject *parent)
{
    return new ConfigAction(QStringLiteral("Sort &Members Alphabetically"),
                            QStringLiteral("sort members alphabetically"),
                            &KIVConfig::getSortMembersAlphabetically,
                            &KIVConfig::setSortMembersAlphabetically, parent);
}

void tst_ConfigAction::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<KIVConfig>(m_dir->filePath("system"), m_dir->filePath("user"));
}

void tst_ConfigAction::cleanup()
{
    // The store goes before the directory that holds its files.
    m_config.reset();
    m_dir.reset();
}

void tst_ConfigAction::showsTheSetting()
{
    // Set before the action exists, so the mark must come from reading the setting at
    // construction.
    m_config->setSortMembersAlphabetically(true);
    QObject owner;
    ConfigAction *action = newSortAction(&owner);
    QVERIFY(action->isCheckable());
    QVERIFY(action->isChecked());
    QCOMPARE(action->text(), QStringLiteral("Sort &Members Alphabetically"));
}

void tst_ConfigAction::triggeringWritesTheSetting()
{
    QObject owner;
    ConfigAction *action = newSortAction(&owner);
    QVERIFY(!action->isChecked());
    action->trigger();
    QVERIFY(m_config->getSortMembersAlphabetically());
    QVERIFY(action->isChecked());
    action->trigger();
    QVERIFY(!m_config->getSortMembersAlphabetically());
    QTRY_VERIFY(!action->isChecked());
}

void tst_ConfigAction::toggleWritesTheOpposite()
{
    QObject owner;
    ConfigAction *action = newSortAction(&owner);
    // Unlike trigger(), this does not go through the action's own checking: it writes the opposite
    // of the stored value.
    action->toggleAction();
    QVERIFY(m_config->getSortMembersAlphabetically());
    // The entry follows the store's announcement, which comes later.
    QTRY_VERIFY(action->isChecked());
    action->toggleAction();
    QVERIFY(!m_config->getSortMembersAlphabetically());
    QTRY_VERIFY(!action->isChecked());
}

void tst_ConfigAction::followsChangesMadeElsewhere()
{
    QObject owner;
    ConfigAction *first = newSortAction(&owner);
    ConfigAction *second = newSortAction(&owner);
    first->trigger();
    QTRY_VERIFY(second->isChecked());
    m_config->setSortMembersAlphabetically(false);
    QTRY_VERIFY(!first->isChecked());
    // No wait is needed: once the first entry has followed the announcement, the second has too.
    QVERIFY(!second->isChecked());
}

void tst_ConfigAction::withoutStoreChangesNothing()
{
    m_config.reset();
    QVERIFY(!KIVConfig::getInstance());
    QObject owner;
    ConfigAction *action = newSortAction(&owner);
    // Without a store the setting reads as off.
    QVERIFY(!action->isChecked());
    action->toggleAction();
    QVERIFY(!action->isChecked());
    action->trigger();
    // Only the click itself checks it; nothing is stored or announced.
    action->onOptionChanged();
    QVERIFY(!action->isChecked());
}

QTEST_MAIN(tst_ConfigAction)
#include "tst_configaction.moc"
