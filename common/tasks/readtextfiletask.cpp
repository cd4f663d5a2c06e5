/*
 * Reads the whole file first, then emits its text in slices; a cancel stops the slices, yet the
 * value returned is still the full length.
 */
#include "common/tasks/readtextfiletask.h"

#include "common/launch/portalutilsimpl.h"
#include "common/portal/fileoperation.h"

QVariant ReadTextFileTask::doTask()
{
    const FileOperation read
        = portal::internal::PortalUtilsImpl::readFileOnThisHost(mFilePath, true);
    if (read.code() != FileSystemError::Success)
        return QVariant::fromValue(read);
    const QString text = read.data().toString();
    for (int at = 0; at < text.size() && !isCancelled(); at += PieceSize)
        emit partialResult(QVariant(text.mid(at, PieceSize)));
    return QVariant::fromValue(FileOperation(QVariant(text.size())));
}
