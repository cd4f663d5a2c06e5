#include "common/tasks/readsourcelinestask.h"

#include <QCoreApplication>
#include <QFile>

namespace {
qint64 positionCode(const QVariant &value)
{
    if (value.userType() == QMetaType::LongLong)
        return value.toLongLong();
    bool ok = false;
    const qint64 code = value.toLongLong(&ok);
    return ok ? code : 0;
}
} // namespace

const ReadSourceLinesTask::Lines &ReadSourceLinesTask::linesOf(const QString &file)
{
    auto it = mCache.find(file);
    if (it != mCache.end())
        return it.value();
    Lines lines;
    QFile source(file);
    if (source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ++mFilesRead;
        lines.readable = true;
        const QByteArray content = source.readAll();
        int start = 0;
        while (start < content.size()) {
            int end = content.indexOf('\n', start);
            if (end < 0)
                end = content.size();
            lines.lines << QString::fromUtf8(content.constData() + start, end - start)
                               .simplified();
            start = end + 1;
        }
    }
    return mCache.insert(file, lines).value();
}

QVariant ReadSourceLinesTask::doTask()
{
    mCache.clear();
    mLinesOfIndex.fill(nullptr, mEncoding.getFileList().size());
    mFilesRead = 0;
    const QString invalidLine
        = QCoreApplication::translate("ReadSourceLinesTask", "invalid line number: %0");
    // A file that cannot be read says so, not that its lines are invalid:
    // the editor may well show them from a file it found elsewhere.
    const QString unreadable
        = QCoreApplication::translate("ReadSourceLinesTask", "cannot read the source file %0");
    QStringList texts;
    texts.reserve(mEncodedPositions.size());
    for (const QVariant &value : qAsConst(mEncodedPositions)) {
        const qint64 code = positionCode(value);
        const qint64 index = code < 0 ? -1 : code % FileAndLineEncoding::ENCODING_CONST;
        if (index < 0 || index >= mLinesOfIndex.size()) {
            texts << QString();
            continue;
        }
        const Lines *&lines = mLinesOfIndex[int(index)];
        if (!lines) {
            const QString file = mEncoding.decodeFile(code);
            if (file.isEmpty()) {
                texts << QString();
                continue;
            }
            lines = &linesOf(file);
        }
        const int line = FileAndLineEncoding::decodeLine(code);
        if (!lines->readable)
            texts << unreadable.arg(mEncoding.decodeFile(code));
        else if (line <= 0 || line > lines->lines.size())
            texts << invalidLine.arg(line);
        else
            texts << lines->lines.at(line - 1);
    }
    QVariantMap result;
    result.insert(QStringLiteral("fileList"), mDebugFileList);
    result.insert(QStringLiteral("encodedPositions"), mEncodedPositions);
    result.insert(QStringLiteral("sourceLines"), texts);
    return result;
}
