/*
 * Turns the current settings into the text of one level's file and replaces that file with it.
 * updateConfigMap rebuilds the level's couples from the members, writeToTextStream swaps or drops
 * values the format refuses, and writeFile picks the route: the portal for the system level,
 * QSaveFile on this machine for the others. Both routes fill a temporary file first and rename it
 * over the target last. The Level is passed by reference and comes back with the rebuilt couples,
 * so a caller that needs the old ones must copy it first.
 */
#include "common/config/kivconfig.h"

#include "common/config/configfile.h"
#include "common/config/editorconfig.h"
#include "common/config/lumconfig.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "common/startup/argparser.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QUuid>

#include <unistd.h>

namespace {

void warnRefused(const QString &fileName, const QStringList &refused)
{
    for (const QString &why : refused)
        qWarning("Not writing to %s: %s", qPrintable(fileName), qPrintable(why));
}

// A name beside the target that no other writer uses.
QString uniqueTemporaryName(const QString &target)
{
    // The name stays in the target's directory, so the later rename does not cross file systems.
    // Id128 gives 32 hex digits without braces or dashes, of which 12 are kept: "nodes" becomes
    // something like "nodes.1f2e3d4c5b6a.tmp".
    return target + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12)
        + QLatin1String(".tmp");
}

} // namespace

// Which steps write at which level; the order decides only which step wins
// when two write the same key.
void KIVConfig::updateConfigMap(Level &level) const
{
    // A level read from a newer format keeps its couples and its version number, so keys unknown
    // here survive the rewrite and the steps below replace just the keys they write. A
    // clean-config run gives that up. Without a parsed command line the run counts as not clean.
    const bool keep = level.version > CurrentVersion
        && !(ArgParser::commandLine && ArgParser::commandLine->isCleanConfig());
    ConfigMap &map = level.couples;
    const QString versionBlock = QStringLiteral("version");
    if (keep) {
        map[versionBlock].insert(QStringLiteral("version"), QString::number(level.version));
    } else {
        // Starting empty sheds keys that no step writes any more; the retired ones worth keeping
        // return through putBack at the end.
        map.clear();
        map[versionBlock].insert(QStringLiteral("version"), QString::number(CurrentVersion));
    }
    // Set in both cases, because a kept map may still name another type, as when a session is made
    // from a copy of the all level.
    map[versionBlock].insert(QStringLiteral("type"), Level::toString(level.type));

    const Level::Type type = level.type;
    const bool all = type == Level::All;
    const bool user = all || type == Level::User;
    const bool system = all || type == Level::System;
    // System implies the session steps, but not the reverse: All switches on every group, System
    // the system and session groups, User and Session just their own.
    const bool session = all || type == Level::Session || type == Level::System;

    if (user) {
        writeInstallKeys(map);
        writeFileIndexKeys(map);
        if (mEditorConfig)
            mEditorConfig->writeToConfigMap(map);
        if (mLumConfig)
            mLumConfig->writeToUserConfigMap(map);
    }
    if (session)
        writeStartupCountKeys(map);
    if (system)
        writeGroupsKeys(map);
    if (session)
        writeStartupLaunchKeys(map);
    if (system)
        writeStartupSharedKeys(map);
    if (session)
        writeStartupWorkingDirectoryKeys(map);
    if (system) {
        writeStartupHostKeys(map);
        if (mLumConfig)
            mLumConfig->writeToSystemConfigMap(map);
    }
    if (session) {
        writeMessagesKeys(map);
        writeDefaultBreakpointsKeys(map);
    }
    if (system)
        writeMPIKeys(map);
    if (session)
        writeQueueKeys(map);
    if (system) {
        writeAttachKeys(map);
        writeNodeInfoKeys(map);
    }
    if (session)
        writeMemoryDebuggingKeys(map);
    if (user) {
        writeParallelStackViewKeys(map);
        writeCPCKeys(map);
        writeThreadManagerKeys(map);
        writeWindowLayoutKeys(map);
        writeAppearanceKeys(map);
        writeRemoteLaunchKeys(map);
        writeRemoteLaunchHostSettingsKeys(map);
        writeRemoteHostsKeys(map);
    }
    if (session) {
        writeTemplateVariablesKeys(map);
        writeSignalDispositionsKeys(map);
        writeCheckpointingKeys(map);
    }
    if (user)
        writeVariablesKeys(map);
    if (system) {
        writeRemoteDirectoriesKeys(map);
        writeHistoryKeys(map);
    }
    if (user) {
        writeLocalDirectoriesKeys(map);
        writeVersionControlKeys(map);
    }

    // Retired couples: those of every file first, then the level's own.
    auto putBack = [&map](const ConfigMap &couples) {
        // insert replaces an existing value, so a retired couple wins over what a step wrote under
        // the same key. This is why it runs after all the steps.
        for (auto block = couples.cbegin(); block != couples.cend(); ++block) {
            ConfigCouples &target = map[block.key()];
            for (auto couple = block.value().cbegin(); couple != block.value().cend(); ++couple)
                target.insert(couple.key(), couple.value());
        }
    };
    if (all) {
        for (auto it = mBackedUpCouples.cbegin(); it != mBackedUpCouples.cend(); ++it)
            putBack(it.value());
    } else {
        // Couples backed up under All go into every level. value() yields an empty map for a level
        // without backups, and nothing is added then.
        putBack(mBackedUpCouples.value(Level::All));
        putBack(mBackedUpCouples.value(type));
    }
}

// A value the file cannot hold (one with a line break) is not written; the
// file keeps the value it had for that key, if it had a writable one.
void KIVConfig::writeToTextStream(Level &level, QTextStream &stream) const
{
    // Must be taken before updateConfigMap, which may clear the couples; these are the values to
    // fall back on.
    const ConfigMap previous = level.couples;
    updateConfigMap(level);
    QStringList refused;
    for (auto block = level.couples.begin(); block != level.couples.end(); ++block) {
        // No increment in the header: erase already returns the next couple, so each branch
        // advances the iterator itself.
        for (auto couple = block.value().begin(); couple != block.value().end();) {
            const QString why = ConfigFile::refusal(block.key(), couple.key(), couple.value());
            if (why.isEmpty()) {
                ++couple;
                continue;
            }
            refused.append(why);
            // A named copy, since kept points into it and must outlive the lookup.
            const ConfigCouples old = previous.value(block.key());
            const auto kept = old.constFind(couple.key());
            // The old value is tested too, as it may be just as unwritable. With "a" before and a
            // two-line value now, the file keeps "a"; with no usable old value the key is left
            // out.
            if (kept != old.cend()
                && ConfigFile::refusal(block.key(), couple.key(), kept.value()).isEmpty()) {
                couple.value() = kept.value();
                ++couple;
            } else {
                couple = block.value().erase(couple);
            }
        }
    }
    ConfigFile::write(stream, level.couples, &refused);
    warnRefused(level.fileName, refused);
}

QString KIVConfig::levelText(Level &level) const
{
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    writeToTextStream(level, stream);
    stream.flush();
    return text;
}

bool KIVConfig::mayWriteFiles() const
{
    // Without a parser writing is allowed. With one, a run that is neither interactive,
    // clean-config nor automatic-config leaves the files alone.
    const ArgParser *parser = ArgParser::commandLine;
    if (!parser)
        return true;
    return parser->isInteractive() || parser->isCleanConfig() || parser->isAutomaticConfig();
}

bool KIVConfig::writeFile(Level &level)
{
    // A run that may not write reports success, so true does not prove that a file was written.
    if (!mayWriteFiles())
        return true;
    if (level.type == Level::System)
        return writeSystemFile(level);
    return writeLocalFile(level);
}

// Through the portal of the file's host: the text goes to a name of its own
// beside the file (a copy of the file first, so the new text keeps its mode),
// which then replaces the file. A failure leaves the file as it was.
bool KIVConfig::writeSystemFile(Level &level)
{
    Portal *portal = Portal::getInstance();
    const QString target = level.fileName;
    const QString text = levelText(level);
    QString error;
    // With no portal this value stands, and the report below ends in "Connection lost."
    int result = FileSystemError::NoAnswer;
    QString temporary;
    if (portal) {
        // Through a link the linked file is replaced and the link kept.
        const RemoteFileInfo info = portal->getFileInfo(target);
        const QString file
            = info.isLink && !info.symLinkTarget.isEmpty() ? info.symLinkTarget : target;
        const bool exists = info.exists;
        // Only a name clash is worth another try, each with a fresh name. A file that does not
        // exist yet needs no copy, so the first pass ends the loop.
        for (int attempt = 0; attempt < 3; ++attempt) {
            temporary = uniqueTemporaryName(file);
            result = exists ? portal->copyFile(file, temporary) : FileSystemError::Success;
            if (result != FileSystemError::TargetExists)
                break;
        }
        // NoAnswer is left out so that error stays empty and the lost connection is reported
        // instead.
        if (result != FileSystemError::Success && result != FileSystemError::NoAnswer)
            error = tr("Unable to copy %1 to %2.").arg(file, temporary);
        if (result == FileSystemError::Success)
            result = portal->writeTextFile(temporary, text, &error);
        if (result == FileSystemError::Success) {
            result = portal->renameFile(temporary, file, true);
            if (result != FileSystemError::Success && error.isEmpty())
                error = tr("Unable to rename %1 to %2.").arg(temporary, file);
        }
        if (result != FileSystemError::Success)
            portal->removeFile(temporary);
    }
    if (result == FileSystemError::Success)
        return true;

    QString message = tr("Unable to write system settings to %1").arg(target);
    if (Portal::getLocation() == Portal::Remote && portal)
        message += tr(" on host %1").arg(portal->hostInfo());
    if (error.isEmpty() && result == FileSystemError::NoAnswer)
        error = tr("Connection lost.");
    message += tr(": %1").arg(error);
    qWarning("%s", qPrintable(message));
    return false;
}

// A private temporary file beside the target, flushed and synced, then
// renamed over it (QSaveFile); the target keeps its mode, and a failure
// leaves it untouched.
bool KIVConfig::writeLocalFile(Level &level)
{
    const QByteArray name = level.fileName.toLocal8Bit();
    // Through a link the linked file is replaced and the link kept.
    const QFileInfo given(level.fileName);
    QSaveFile file(given.isSymLink() ? given.symLinkTarget() : level.fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("Unable to write (open) settings to %s: %s", name.constData(),
                 qPrintable(file.errorString()));
        return false;
    }
    bool written;
    {
        QTextStream stream(&file);
        writeToTextStream(level, stream);
        stream.flush();
        // The order matters: stream.flush() hands the text to the file, file.flush() to the
        // system, and fsync to the disk, all before the rename. Otherwise a crash could leave the
        // new name on incomplete contents.
        written = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError
            && file.flush() && ::fsync(file.handle()) == 0;
    }
    if (!written) {
        // The stream or fsync can fail while the file itself records no error, hence the general
        // text.
        const QString error = file.error() != QFileDevice::NoError
            ? file.errorString()
            : tr("The text could not be written.");
        qWarning("Unable to write settings to %s: %s", name.constData(), qPrintable(error));
        // The temporary file goes with the QSaveFile; the target is untouched.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning("Unable to write (rename) settings to %s: %s", name.constData(),
                 qPrintable(file.errorString()));
        return false;
    }
    return true;
}

bool KIVConfig::writeSystemSettings()
{
    return writeFile(mSystemLevel);
}

bool KIVConfig::writeSettings()
{
    // A failed system file does not stop the user file; it shows in the warning alone, as the
    // result is the user file's.
    writeFile(mSystemLevel);
    return writeFile(mUserLevel);
}

bool KIVConfig::writeSettings(const QString &path)
{
    mAllLevel.fileName = path;
    return writeFile(mAllLevel);
}

QTextStream &operator<<(QTextStream &stream, const KIVConfig &config)
{
    // Works on a copy, so the const config keeps its all level, and mayWriteFiles is not
    // consulted.
    KIVConfig::Level all = config.allLevel();
    config.writeToTextStream(all, stream);
    return stream;
}
