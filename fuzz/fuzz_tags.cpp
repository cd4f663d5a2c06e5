// A tags file, which the source index loads; the file is written by ctags
// from sources the user may not control, or copied from anywhere. Whatever
// its bytes, the load ends and every entry it gives lies in a file the
// index lists.
//
// Input: the contents of the tags file.

#include "fuzzsupport.h"

#include "common/streams/logger.h"
#include "common/tasks/loadtagsindextask.h"
#include "common/utils/indexentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The tags file, rewritten for each input; in memory where there is such a
// file system.
const QString &tagsPath()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/strix-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/strix-fuzz-XXXXXX"));
    if (!dir.isValid())
        fuzz::fail(QStringLiteral("a temporary folder for the tags file"));
    static const QString path = dir.filePath(QStringLiteral("tags"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(tagsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(fuzz::bytes(data, size)) != qint64(size))
        fuzz::fail(QStringLiteral("the input is written to the tags file"));
    file.close();

    LoadTagsIndexTask task;
    task.setTagsFilename(tagsPath());
    QStringList withEntries;
    QObject::connect(&task, &BackgroundTask::partialResult, [&](const QVariant &batch) {
        const QVariantMultiMap entries = batch.value<QVariantMultiMap>();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.value().canConvert<IndexEntry>())
                withEntries.append(it.key());
        }
    });
    const QVariantMultiMap result = task.doTask().value<QVariantMultiMap>();
    const QStringList files = result.value(QStringLiteral("filesInTagsIndex")).toStringList();
    for (const QString &path : qAsConst(withEntries))
        fuzz::check(files.contains(path), "an entry's file is listed", QString(), path);
    return 0;
}
