#pragma once

// Shared by the tests of the debugger's configuration blocks: a store over
// files in a scratch directory, the block readers by block name, every block
// writer at once, and the warnings logged meanwhile.

#include "common/config/kivconfig.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace configblocktest {

using Reader = void (KIVConfig::*)(KIVConfig::Level::Type, const QString &, const QString &);

inline const QMap<QString, Reader> &readers()
{
    static const QMap<QString, Reader> table = {
        {"install", &KIVConfig::eatInstallCouple},
        {"groups", &KIVConfig::eatGroupsCouple},
        {"startup", &KIVConfig::eatStartupCouple},
        {"mpi", &KIVConfig::eatMPIVersionCouple},
        {"arguments", &KIVConfig::eatArgumentsCouple},
        {"queue", &KIVConfig::eatQueueCouple},
        {"attach", &KIVConfig::eatAttachCouple},
        {"memory debugging", &KIVConfig::eatMemoryDebuggingCouple},
        {"parallel stack view", &KIVConfig::eatParallelStackViewCouple},
        {"cpc", &KIVConfig::eatCPCCouple},
        {"thread manager", &KIVConfig::eatThreadManagerCouple},
        {"messages", &KIVConfig::eatMessagesCouple},
        {"default breakpoints", &KIVConfig::eatDefaultBreakpointsCouple},
        {"node info", &KIVConfig::eatNodeInfoCouple},
        {"window layout", &KIVConfig::eatWindowLayoutCouple},
        {"appearance", &KIVConfig::eatAppearanceCouple},
        {"template variables", &KIVConfig::eatTemplateVariablesCouple},
        {"checkpointing", &KIVConfig::eatCheckpointingCouple},
        {"directories", &KIVConfig::eatDirectoriesCouple},
        {"local directories", &KIVConfig::eatLocalDirectoriesCouple},
        {"remote directories", &KIVConfig::eatRemoteDirectoriesCouple},
        {"variables", &KIVConfig::eatVariablesCouple},
        {"visit", &KIVConfig::eatLegacyVisItCouple},
        {"signal dispositions", &KIVConfig::eatSignalDispositionsCouple},
        {"file index", &KIVConfig::eatFileIndexCouple},
        {"version control", &KIVConfig::eatVersionControlCouple},
    };
    return table;
}

// Couples written "block|key|value"; a missing "|value" is an absent value.
inline void eat(KIVConfig &config, const QStringList &triplets,
                KIVConfig::Level::Type level = KIVConfig::Level::System)
{
    for (const QString &triplet : triplets) {
        const QStringList parts = triplet.split(QLatin1Char('|'));
        const Reader reader = readers().value(parts.at(0));
        QVERIFY2(reader, qPrintable(parts.at(0)));
        const QString value = parts.size() > 2 ? parts.mid(2).join(QLatin1Char('|')) : QString();
        (config.*reader)(level, parts.value(1), value);
    }
}

// Every key the debugger's block writers produce, whatever the level.
inline ConfigMap writeAll(const KIVConfig &config)
{
    ConfigMap map;
    config.writeInstallKeys(map);
    config.writeFileIndexKeys(map);
    config.writeStartupCountKeys(map);
    config.writeGroupsKeys(map);
    config.writeStartupLaunchKeys(map);
    config.writeStartupSharedKeys(map);
    config.writeStartupWorkingDirectoryKeys(map);
    config.writeStartupHostKeys(map);
    config.writeMessagesKeys(map);
    config.writeDefaultBreakpointsKeys(map);
    config.writeQueueKeys(map);
    config.writeAttachKeys(map);
    config.writeNodeInfoKeys(map);
    config.writeMemoryDebuggingKeys(map);
    config.writeParallelStackViewKeys(map);
    config.writeCPCKeys(map);
    config.writeThreadManagerKeys(map);
    config.writeWindowLayoutKeys(map);
    config.writeAppearanceKeys(map);
    config.writeTemplateVariablesKeys(map);
    config.writeSignalDispositionsKeys(map);
    config.writeCheckpointingKeys(map);
    config.writeVariablesKeys(map);
    config.writeRemoteDirectoriesKeys(map);
    config.writeLocalDirectoriesKeys(map);
    config.writeVersionControlKeys(map);
    return map;
}

// The blocks the store writes for a level of that type.
inline ConfigMap levelMap(const KIVConfig &config, KIVConfig::Level::Type type)
{
    KIVConfig::Level level;
    level.type = type;
    config.updateConfigMap(level);
    return level.couples;
}

// Rows of a levels table: where a key (or, with an empty key, a whole block)
// is written. Each row gives the session, user and system answers.
inline void addLevelColumns()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("user");
    QTest::addColumn<bool>("system");
}

inline void checkLevels(const KIVConfig &config)
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(bool, session);
    QFETCH(bool, user);
    QFETCH(bool, system);

    const struct
    {
        KIVConfig::Level::Type type;
        bool expected;
    } levels[] = {{KIVConfig::Level::Session, session},
                  {KIVConfig::Level::User, user},
                  {KIVConfig::Level::System, system},
                  {KIVConfig::Level::All, session || user || system}};
    for (const auto &level : levels) {
        const ConfigMap map = levelMap(config, level.type);
        const bool present = key.isEmpty() ? map.contains(block) : map.value(block).contains(key);
        QVERIFY2(present == level.expected,
                 qPrintable(QStringLiteral("%1/%2 at level %3")
                                .arg(block, key, KIVConfig::Level::toString(level.type))));
    }
}

// Collects the warnings logged while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        messages().clear();
        mPrevious = qInstallMessageHandler(&WarningLog::handler);
    }
    ~WarningLog() { qInstallMessageHandler(mPrevious); }

    QStringList take()
    {
        const QStringList list = messages();
        messages().clear();
        return list;
    }

private:
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            messages().append(message);
    }

    QtMessageHandler mPrevious;
};

inline QString unrecognisedKey(const QString &block, const QString &key)
{
    return QStringLiteral("Warning: Configuration key \"%1\" in block \"%2\" is not recognised.")
        .arg(key, block);
}

// A store over two files in a scratch directory that do not exist yet.
struct ScratchStore
{
    QTemporaryDir dir;
    std::unique_ptr<KIVConfig> config;

    ScratchStore()
    {
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        // Names that need no portal to describe them.
        config->mpiName = QStringLiteral("generic");
    }
};

// The bodies of the tables every block test has, over its current row.

// Columns block, key, written: the key's default as written.
inline void checkDefaultWritten()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, written);

    ScratchStore store;
    const ConfigMap map = writeAll(*store.config);
    QVERIFY2(map.value(block).contains(key), qPrintable(key));
    QCOMPARE(map.value(block).value(key), written);
}

// Columns read (couples), block, key, written, warnings: what the couples
// read leave written under the key, and the warnings they give.
inline void checkCodec()
{
    QFETCH(QStringList, read);
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(QString, written);
    QFETCH(QStringList, warnings);

    ScratchStore store;
    WarningLog log;
    eat(*store.config, read);
    QCOMPARE(log.take(), warnings);
    const ConfigMap map = writeAll(*store.config);
    QVERIFY2(map.value(block).contains(key), qPrintable(key));
    QCOMPARE(map.value(block).value(key), written);
}

// Columns block, key, reported: whether an unknown key is warned about.
inline void checkUnrecognised()
{
    QFETCH(QString, block);
    QFETCH(QString, key);
    QFETCH(bool, reported);

    ScratchStore store;
    WarningLog warnings;
    eat(*store.config, {block + "|" + key + "|x"});
    const QStringList expected
        = reported ? QStringList {unrecognisedKey(block, key)} : QStringList();
    QCOMPARE(warnings.take(), expected);
}

} // namespace configblocktest
