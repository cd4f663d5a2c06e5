#include "profiler/glyphs/sourcelinescache.h"

#include <QCoreApplication>

SourceLinesCache::SourceLinesCache(const QStringList &fileList,
                                   const QList<QVariant> &encodedPositions,
                                   const QStringList &sourceLines)
    : filled(true)
{
    encoding.setFileList(fileList);
    // The two lists come pairwise from one task; should they ever differ in
    // length, the positions without a text are left out rather than read
    // past the end.
    const int count = qMin(encodedPositions.size(), sourceLines.size());
    linesByPosition.reserve(count);
    for (int index = 0; index < count; ++index) {
        const QVariant &position = encodedPositions.at(index);
        qint64 key = 0;
        if (position.userType() == QMetaType::LongLong) {
            // Read in place: the task's positions are all of this type, and
            // a conversion per position would double the cost of the fill.
            key = *static_cast<const qlonglong *>(position.constData());
        } else {
            bool ok = false;
            key = position.toLongLong(&ok);
            if (!ok)
                key = 0;
        }
        linesByPosition.insert(key, sourceLines.at(index));
    }
}

void SourceLinesCache::clear()
{
    filled = false;
    encoding.setFileList(QStringList());
    linesByPosition.clear();
}

QString SourceLinesCache::getSourceLine(const QString &file, int line) const
{
    if (!filled)
        return QCoreApplication::translate("QObject", "Reading source files, please wait...");
    // One look-up of the file on the common path: the encoding finds it
    // while it packs the position.
    const qint64 key = encoding.encodeFileAndLine(file, line);
    if (key >= 0)
        return linesByPosition.value(key);
    if (!encoding.containsFile(file)) {
        return QCoreApplication::translate(
                   "QObject", "Cache of source file lines needs regenerating: %0 not found.")
            .arg(file);
    }
    if (line <= 0)
        return QCoreApplication::translate("QObject", "invalid line number");
    // A file listed beyond what the packing can number: nothing was read
    // for it.
    return QString();
}

SourceLinesCacheReceiver::SourceLinesCacheReceiver(QObject *parent)
    : QObject(parent)
{
    // So that the cache can also reach a receiver by a queued call.
    qRegisterMetaType<SourceLinesCache>("SourceLinesCache");
}
