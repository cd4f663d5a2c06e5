// Application and external code: which directories hold the program's own
// sources, the include paths, the suite's own files and the tags file name.
#include "common/projectfiles/projectfilesindex.h"

#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/utils/singleton.h"
#include "common/utils/version.h"
#include "common/utils/zorvaneglobals.h"
#include "platform/kiv-util/pathstring.h"

#include <QDebug>

namespace {

// Whether the directory's components lead the path's.
bool containsPath(const QString &dir, const QStringList &pathComponents)
{
    if (dir.isEmpty())
        return false;
    const QStringList dirComponents = PathString::splitPath(dir);
    if (dirComponents.isEmpty() || pathComponents.size() < dirComponents.size())
        return false;
    // Whole components are compared, so /a/b leads /a/b/c.cpp but not /a/bc/d.cpp, which a plain
    // string prefix test would accept.
    for (int i = 0; i < dirComponents.size(); ++i) {
        if (dirComponents.at(i) != pathComponents.at(i))
            return false;
    }
    return true;
}

} // namespace

int ProjectFilesIndex::internalDirsMode() const
{
    // Without a configuration object the mode is InternalDirsAuto, so the callers need no null
    // check of their own.
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? int(config->getInternalDirsMode()) : int(KIVConfig::InternalDirsAuto);
}

QString ProjectFilesIndex::homeDirOfSourceHost() const
{
    Portal *portal = Portal::getSourceCodeReaderInstance();
    return portal ? portal->info().homeDir() : QString();
}

// Collects the directories of the known files in a fresh tree, picks the automatic set from it by
// mode, then adopts that set unless the directories were chosen by hand. The tree is rebuilt and
// the signals are sent only if the adopted set really changes.
void ProjectFilesIndex::updateInternalCodeDirs(bool rebuildTree)
{
    const int mode = internalDirsMode();
    // Sent before the old root is destroyed, because a model may still hold pointers to its nodes;
    // the matching end signal comes before the early return below, so the two stay paired.
    emit beginChangingInternalDirsModel();
    mInternalDirsRoot = std::make_unique<MutableProjectFilesNode>(this);

    auto addDirOf = [this](const QString &path) {
        if (isZorvaneFileOrDirectory(path) || PathString::isRelative(path))
            return;
        mInternalDirsRoot->absDir(PathString::cleanPath(PathString(path).path()));
    };
    // A debug file with no local file counts under its debugger path, provided that path is
    // absolute.
    for (const QString &debugPath : qAsConst(mDebugFiles))
        addDirOf(mDebuggerToLocal.value(debugPath, debugPath));
    for (const QString &file : qAsConst(mAdditionalLocalFiles))
        addDirOf(file);

    QSet<QString> automatic;
    switch (mode) {
    case KIVConfig::InternalDirsNone:
        break;
    case KIVConfig::InternalDirsAuto:
    case KIVConfig::InternalDirsAutoNone: {
        // The seeds are the targets' folders and the folders of those entry point files that have
        // a local path, each of the latter added once.
        QStringList seeds = mTargetDirs;
        for (const QString &entryPoint : qAsConst(mEntryPointFiles)) {
            if (entryPoint.isEmpty() || !mDebuggerToLocal.contains(entryPoint))
                continue;
            const QString dir = PathString(mDebuggerToLocal.value(entryPoint)).path();
            if (!seeds.contains(dir))
                seeds.append(dir);
        }
        const QString home = homeDirOfSourceHost();
        for (const QString &seed : qAsConst(seeds)) {
            if (mInternalDirsRoot->hasAbsDir(seed))
                automatic.insert(seed);
            // Starts at the seed's parent and climbs at most two levels more, stopping below the
            // home directory or the root. With home /home/u, the seed /home/u/proj/build/bin gives
            // /home/u/proj/build, then /home/u/proj, and stops there as the next step up is home.
            QString candidate = PathString(seed).path();
            for (int step = 0; step < 2; ++step) {
                const QString up = PathString(candidate).path();
                if (up == home || PathString::isRoot(up) || up.isEmpty())
                    break;
                candidate = up;
            }
            // Only a directory already in the tree is taken, with all those below it, so a climb
            // that ends where no known file lives adds nothing.
            if (!candidate.isEmpty() && mInternalDirsRoot->hasAbsDir(candidate)) {
                automatic.insert(candidate);
                mInternalDirsRoot->absDir(candidate)->allDescendantDirs(automatic);
            }
        }
        // Source directories count even when no known file lies in them, unlike the seeds.
        for (const QString &dir : qAsConst(mSourceDirs))
            automatic.insert(dir);
        // The one difference between the two automatic modes: InternalDirsAuto falls back to every
        // directory when nothing was found. This has to precede the additional files, since a
        // single one of them would make the set non-empty and suppress the fallback.
        if (mode == KIVConfig::InternalDirsAuto && automatic.isEmpty())
            automatic = mInternalDirsRoot->allDescendantDirs();
        for (const QString &file : qAsConst(mAdditionalLocalFiles))
            automatic.insert(PathString::cleanPath(PathString(file).path()));
        break;
    }
    default:
        if (mode != KIVConfig::InternalDirsAll)
            qWarning() << "void ProjectFilesIndex::updateInternalCodeDirs(bool)"
                       << "Unhandled internalDirsMode:" << mode;
        automatic = mInternalDirsRoot->allDescendantDirs();
        break;
    }
    // Stored even when the choice is made by hand, so getUseAutomaticInternalDirs being false does
    // not leave the automatic set outdated.
    mAutomaticInternalDirs = automatic;
    emit endChangingInternalDirsModel();

    if (!mUseAutomaticInternalDirs || automatic == mInternalDirs)
        return;
    mInternalDirs = automatic;
    if (rebuildTree)
        rebuildTreeModel();
    emit internalDirsChanged();
    emit autoSaveSession();
}

bool ProjectFilesIndex::allDirsInternal() const
{
    return mUseAutomaticInternalDirs && internalDirsMode() == KIVConfig::InternalDirsAll;
}

bool ProjectFilesIndex::isInternal(const QString &fileName, const QString &dir) const
{
    return ProjectFilesLookups::isInternal(mInternalDirs, allDirsInternal(), fileName, dir);
}

bool ProjectFilesIndex::isInternalFile(const QString &path) const
{
    return ProjectFilesLookups::isInternalFile(mInternalDirs, allDirsInternal(), path);
}

bool ProjectFilesIndex::isInternalDir(const QString &dir) const
{
    return isInternal(QString(), dir);
}

bool ProjectFilesIndex::hasInternalFiles() const
{
    // Answers from the nodes of the files tree rather than from mInternalDirs, so it reflects the
    // tree as last built.
    return mApplicationHeadersNode->childCount() > 0 || mApplicationSourcesNode->childCount() > 0;
}

QStringList ProjectFilesIndex::getInternalIncludePaths() const
{
    QSet<QString> dirs;
    for (const QString &path : qAsConst(mLocalPaths)) {
        const QString dir = PathString(path).path();
        // The directory itself must be in the set; being below a member is not enough. The set
        // also drops duplicates and leaves the result in no particular order.
        if (mInternalDirs.contains(dir))
            dirs.insert(dir);
    }
    return QStringList(dirs.cbegin(), dirs.cend());
}

QStringList ProjectFilesIndex::getAllIncludePaths() const
{
    QSet<QString> dirs;
    for (const QString &path : qAsConst(mLocalPaths))
        dirs.insert(PathString(path).path());
    return QStringList(dirs.cbegin(), dirs.cend());
}

bool ProjectFilesIndex::isZorvaneFileOrDirectory(const QString &path)
{
    const QStringList components = PathString::splitPath(path);
    if (Portal *portal = Portal::getInstance()) {
        if (containsPath(portal->info().configDir(), components))
            return true;
    }
    if (KIVConfig *config = KIVConfig::getInstance()) {
        const QString shared = config->getSharedDirectory(true);
        const QString dotDir = Singleton<ZorvaneGlobals>::instance()->localConfigDir();
        if (!shared.isEmpty() && containsPath(PathString::filePath(shared, dotDir), components))
            return true;
    }
    if (PathString(path).fileName().startsWith(QLatin1String("liblum-")))
        return true;
    // A null PRODUCT_SOURCE_DIR becomes an empty string, which matches no path.
    const QString sourceDir = QString::fromUtf8(Version::PRODUCT_SOURCE_DIR ? Version::PRODUCT_SOURCE_DIR : "");
    return !sourceDir.isEmpty() && containsPath(sourceDir, components);
}

QString ProjectFilesIndex::getTagsFileName()
{
    if (!mTagsFileName.isEmpty())
        return mTagsFileName;
    if (mTargets.isEmpty())
        return mTagsFileName;
    Portal *portal = Portal::getSourceCodeReaderInstance();
    PortalUtils *utils = portal ? portal->utils() : nullptr;
    // Failures here and below leave mTagsFileName empty, so the next call tries again.
    if (!utils)
        return QString();
    const Maybe<QString> dir = utils->ensureConfigDirectorySubdir(QStringLiteral("tags"));
    if (!dir.isValid() || dir.value().isEmpty())
        return QString();
    const QString target = mTargets.first();
    // The hash of the full target path tells apart targets that share a file name. Its seed is
    // fixed at 0 because Qt's default seed varies between processes, and the name must be found
    // again in a later session.
    const QString name = portal->getFileInfo(target).fileName + QLatin1Char('-')
            + QString::number(qHash(target, 0), 36);
    mTagsFileName = PathString::filePath(dir.value(), name);
    return mTagsFileName;
}
