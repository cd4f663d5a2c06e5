/*
 * Routes each couple of a settings file to the code that understands its block. The table leads to
 * a reader method of KIVConfig; what it lacks is offered in turn to the editor settings, the
 * profiler settings and the histories, and whatever remains is reported through unrecognised.
 * Properties given as "block|key" enter by the same route, so they follow the same rules as a
 * file.
 */
#include "common/config/kivconfig.h"

#include "common/config/editorconfig.h"
#include "common/config/lumconfig.h"

#include <QHash>

namespace {

using Reader = void (KIVConfig::*)(KIVConfig::Level::Type, const QString &, const QString &);

// Block name -> reader of its couples.
const QHash<QString, Reader> &blockReaders()
{
    // Built once, on the first call. Names are compared exactly, case included, and a block added
    // to the file format needs its entry here, or its couples fall through to the later stages of
    // eatTriplet.
    static const QHash<QString, Reader> readers = {
        {QStringLiteral("version"), &KIVConfig::eatVersionCouple},
        {QStringLiteral("install"), &KIVConfig::eatInstallCouple},
        {QStringLiteral("groups"), &KIVConfig::eatGroupsCouple},
        {QStringLiteral("startup"), &KIVConfig::eatStartupCouple},
        {QStringLiteral("mpi"), &KIVConfig::eatMPIVersionCouple},
        {QStringLiteral("arguments"), &KIVConfig::eatArgumentsCouple},
        {QStringLiteral("queue"), &KIVConfig::eatQueueCouple},
        {QStringLiteral("attach"), &KIVConfig::eatAttachCouple},
        {QStringLiteral("memory debugging"), &KIVConfig::eatMemoryDebuggingCouple},
        {QStringLiteral("parallel stack view"), &KIVConfig::eatParallelStackViewCouple},
        {QStringLiteral("cpc"), &KIVConfig::eatCPCCouple},
        {QStringLiteral("thread manager"), &KIVConfig::eatThreadManagerCouple},
        {QStringLiteral("messages"), &KIVConfig::eatMessagesCouple},
        {QStringLiteral("default breakpoints"), &KIVConfig::eatDefaultBreakpointsCouple},
        {QStringLiteral("node info"), &KIVConfig::eatNodeInfoCouple},
        {QStringLiteral("window layout"), &KIVConfig::eatWindowLayoutCouple},
        {QStringLiteral("remote launch"), &KIVConfig::eatRemoteLaunchCouple},
        {QStringLiteral("remote launch host settings"),
         &KIVConfig::eatRemoteLaunchHostSettingsCouple},
        {QStringLiteral("remote hosts"), &KIVConfig::eatRemoteHostsCouple},
        {QStringLiteral("appearance"), &KIVConfig::eatAppearanceCouple},
        {QStringLiteral("template variables"), &KIVConfig::eatTemplateVariablesCouple},
        {QStringLiteral("checkpointing"), &KIVConfig::eatCheckpointingCouple},
        {QStringLiteral("directories"), &KIVConfig::eatDirectoriesCouple},
        {QStringLiteral("local directories"), &KIVConfig::eatLocalDirectoriesCouple},
        {QStringLiteral("remote directories"), &KIVConfig::eatRemoteDirectoriesCouple},
        {QStringLiteral("variables"), &KIVConfig::eatVariablesCouple},
        {QStringLiteral("visit"), &KIVConfig::eatLegacyVisItCouple},
        {QStringLiteral("signal dispositions"), &KIVConfig::eatSignalDispositionsCouple},
        {QStringLiteral("file index"), &KIVConfig::eatFileIndexCouple},
        {QStringLiteral("version control"), &KIVConfig::eatVersionControlCouple},
    };
    return readers;
}

} // namespace

// The block's reader; else the code editor's, then the profiler's settings;
// else the histories; blocks that are no longer used are ignored silently.
void KIVConfig::eatTriplet(Level::Type level, const QString &block, const QString &key,
                           const QString &value)
{
    const auto &readers = blockReaders();
    const auto reader = readers.constFind(block);
    // A block found in the table belongs to its reader alone. A key that reader does not know is
    // not offered to the stages below.
    if (reader != readers.cend()) {
        (this->*reader.value())(level, key, value);
        return;
    }
    if (mEditorConfig && mEditorConfig->eatTriplet(block, key, value))
        return;
    if (mLumConfig && mLumConfig->eatTriplet(block, key, value))
        return;
    if (eatHistoryCouple(block, key, value))
        return;
    // The first two tests ignore a whole block, while "set advanceoff" is ignored by key, in
    // whichever block got this far.
    if (block == QLatin1String("recently used gdbserver hosts")
        || block == QLatin1String("attach list") || key == QLatin1String("set advanceoff"))
        return;
    unrecognised(block, key, value);
}

void KIVConfig::eatVersionCouple(Level::Type level, const QString &key, const QString &value)
{
    Q_UNUSED(level)
    // Read by the store before any couple is dispatched.
    if (key == QLatin1String("version") || key == QLatin1String("type"))
        return;
    unrecognised(QStringLiteral("version"), key, value);
}

bool KIVConfig::eatHistoryCouple(const QString &block, const QString &key, const QString &value)
{
    // Null means that the block is not a history, and eatTriplet goes on with its own last checks.
    RecentlyUsedItemsModel *history = historyForBlock(block);
    if (!history)
        return false;
    if (!history->readConfigProperty(key, value))
        unrecognised(block, key, value);
    // True says that the block was a history's, not that the key was understood. Returning false
    // after a bad key would make eatTriplet report the same couple a second time.
    return true;
}

void KIVConfig::writeHistoryKeys(ConfigMap &map) const
{
    // Block names and models are paired by historyForBlock here as in eatHistoryCouple, so what is
    // written returns to the same history.
    for (const QString &block : historyBlocks()) {
        if (const RecentlyUsedItemsModel *history = historyForBlock(block))
            map.insert(block, history->getProperties());
    }
}

void KIVConfig::readFromProperties(const QMap<QString, QString> &properties)
{
    // QMap runs in ascending key order, whatever order the properties were set in. With both
    // "startup|cuda disabled" and "startup|cuda enabled" present, the second is applied last and
    // wins.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Exactly two parts are needed: "startup|mpirun" is taken, while "mpirun" and "a|b|c" are
        // passed over without a message.
        const QStringList parts = it.key().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        // Spaces around the names are dropped, so "startup | mpirun" works too. Their case is not
        // changed, though, and must already match the readers' keys; the value is passed on as it
        // is.
        eatTriplet(Level::User, parts.at(0).trimmed(), parts.at(1).trimmed(), it.value());
    }
}
