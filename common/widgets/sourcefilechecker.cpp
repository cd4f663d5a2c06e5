/*
 * Answers from the map last taken from a files response, treating a missing portal, file or valid
 * time as no proof that the source is newer.
 */
#include "common/widgets/sourcefilechecker.h"

#include "common/portal/portal.h"
#include "common/portal/remotefileinfo.h"
#include "debugger/responses/filesresponse.h"

void SourceFileChecker::updateSourceFiles(const FilesResponse *files)
{
    if (files)
        sourcesByBinary = files->sourcesByBinary();
}

bool SourceFileChecker::isSourceFileNewerThanBinary(const QString &source,
                                                    QString &binaryName) const
{
    if (sourcesByBinary.isEmpty())
        return false;
    // Both times come from the host that holds the sources.
    Portal *portal = Portal::getSourceCodeReaderInstance();
    if (!portal)
        return false;
    const RemoteFileInfo sourceInfo = portal->getFileInfo(source);
    if (!sourceInfo.exists || !sourceInfo.lastModified.isValid())
        return false;
    for (auto it = sourcesByBinary.cbegin(); it != sourcesByBinary.cend(); ++it) {
        if (!it.value().contains(source, Qt::CaseSensitive))
            continue;
        const RemoteFileInfo binaryInfo = portal->getFileInfo(it.key());
        // Strictly older: equal times do not count, and the search goes on to the next binary.
        if (binaryInfo.exists && binaryInfo.lastModified.isValid()
            && binaryInfo.lastModified < sourceInfo.lastModified) {
            const QString &path = it.key();
            // With no slash lastIndexOf gives -1, so mid(0) keeps the whole path; "/opt/app/tool"
            // gives "tool".
            binaryName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            return true;
        }
    }
    // On false, binaryName keeps the caller's value.
    return false;
}
