// Paired files (header and source of one name) and the cache of file
// contents read through the source-code portal.

#include "common/projectfiles/projectfilesindex.h"

#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/projectfiles/filetypes.h"
#include "platform/kiv-util/pathstring.h"

namespace {

// The file name without its last suffix, and that suffix.
QString completeBaseName(const QString &path)
{
    const QString name = PathString(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString suffix(const QString &path)
{
    const QString name = PathString(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

bool isFortran(int type)
{
    return type == FileTypes::FixedFormFortran || type == FileTypes::FreeFormFortran
        || type == FileTypes::FixedFormCoarrayFortran || type == FileTypes::FreeFormCoarrayFortran;
}

bool neverPaired(int type)
{
    return type == FileTypes::JavaLikeSource || type == FileTypes::AssemblerSource
        || type == FileTypes::PlainText || type == FileTypes::PythonSource;
}

// Narrows the candidates only while more than one remains: a filter that
// removes every candidate leaves the answer of the stage before it.
template<typename Keep> void narrow(QStringList &candidates, QString &answer, Keep keep)
{
    if (candidates.size() < 2)
        return;
    QStringList kept;
    for (const QString &candidate : qAsConst(candidates)) {
        if (keep(candidate))
            kept.append(candidate);
    }
    candidates = kept;
    if (!candidates.isEmpty())
        answer = candidates.first();
}

} // namespace

QString ProjectFilesIndex::findPairedFile(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString local = mLocalToDebugger.contains(path)
        ? path
        : getLocalPath(path, DoNotAdd, SearchFilesystem);
    if (local.isEmpty())
        return QString();
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal)
        return QString();
    const RemoteFileInfo info = portal->getFileInfo(local);
    const QString base = completeBaseName(info.absoluteFilePath);
    const QString ownSuffix = suffix(info.absoluteFilePath);
    const bool header = FileTypes::isHeader(local);

    QStringList found;
    if (PortalUtils *utils = portal->utils()) {
        const Maybe<QStringList> listed = utils->filesInDir(info.absolutePath, base);
        if (listed.isValid())
            found = listed.value();
    }
    QStringList candidates;
    for (const QString &candidate : qAsConst(found)) {
        if (suffix(candidate) != ownSuffix && FileTypes::isHeader(candidate) != header)
            candidates.append(candidate);
    }
    QString answer;
    if (!candidates.isEmpty())
        answer = candidates.first();

    narrow(candidates, answer, [header](const QString &candidate) {
        const int type = FileTypes::checkFileType(candidate, true);
        return !neverPaired(type) && !(header && type == FileTypes::OtherFile);
    });

    if (candidates.size() >= 2) {
        const int ownType = FileTypes::checkFileType(local, false);
        QStringList kept;
        for (const QString &candidate : qAsConst(candidates)) {
            const int type = FileTypes::checkFileType(candidate, false);
            if (ownType != FileTypes::OtherFile && type == ownType)
                return mLocalToDebugger.value(candidate, candidate);
            if (isFortran(ownType) == isFortran(type))
                kept.append(candidate);
        }
        candidates = kept;
        if (!candidates.isEmpty())
            answer = candidates.first();
    }

    narrow(candidates, answer,
           [this](const QString &candidate) { return mLocalPaths.contains(candidate); });

    if (answer.isNull())
        return QString();
    return mLocalToDebugger.value(answer, answer);
}

bool ProjectFilesIndex::isFileCached(const QString &path) const
{
    return mFileContentCache.contains(path);
}

bool ProjectFilesIndex::readAndCacheFile(const QString &path)
{
    if (mFileContentCache.contains(path))
        return true;
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal)
        return false;
    QString text;
    QString error;
    if (portal->readTextFile(path, text, &error) != 0)
        return false;
    mFileContentCache.insert(path, text.split(QLatin1Char('\n')));
    return true;
}

QStringList ProjectFilesIndex::getCachedFileContent(const QString &path) const
{
    return mFileContentCache.value(path);
}
