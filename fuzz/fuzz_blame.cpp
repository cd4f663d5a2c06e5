// The output of "git blame -p", which the Git back end reads into the
// annotation of a file. Whatever the text, the reading ends in time linear
// in its size, gives either an error and an empty record or one revision
// index per line that the output holds, each naming a revision it read.
//
// Input: the output, as UTF-8.

#include "fuzzsupport.h"

#include "common/vcs/gitimpl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    version_control::Info info;
    const QString error = version_control::GitImpl::parseBlame(output, info);
    if (!error.isEmpty()) {
        fuzz::check(info == version_control::Info(), "a failed reading leaves an empty record");
        return 0;
    }
    // Every line of the annotation stands on a content line of its own.
    const int contentLines = output.count(QLatin1String("\n\t")) + (output.startsWith('\t') ? 1 : 0);
    fuzz::check(info.lineRevisions.size() <= contentLines,
                "no more annotated lines than content lines",
                QString::number(contentLines), QString::number(info.lineRevisions.size()));
    for (const int index : qAsConst(info.lineRevisions))
        fuzz::check(index >= -1 && index < info.revisions.size(), "each line names a revision read");
    return 0;
}
