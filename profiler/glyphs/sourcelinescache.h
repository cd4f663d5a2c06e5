#pragma once

#include "common/utils/fileandlineencoding.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class ProfilerData;

// The texts of the sampled source lines of a profile, read once in the
// background so that the stack views never open a source file. A value:
// every member is implicitly shared, so receivers keep copies cheaply.
// Until it is filled from a task result every lookup answers that the
// files are being read.
class SourceLinesCache
{
public:
    SourceLinesCache() = default;
    // From the result of the task that read the lines: the file list the
    // positions were encoded over, the encoded positions and the line
    // texts, pairwise in order. A repeated position keeps the later text.
    SourceLinesCache(const QStringList &fileList, const QList<QVariant> &encodedPositions,
                     const QStringList &sourceLines);

    void clear();
    // The text of a line; or "Reading source files, please wait..." before
    // the cache is filled, the request to regenerate it for a file it does
    // not know, "invalid line number" for a line of 0 or less; empty for a
    // line that was never sampled.
    QString getSourceLine(const QString &file, int line) const;

    bool filled = false;
    QHash<qint64, QString> linesByPosition;
    FileAndLineEncoding encoding;
};

Q_DECLARE_METATYPE(SourceLinesCache)

// Whoever wants a profile's finished cache: the profile calls the slot with
// the cache and itself once its background read has succeeded, and only
// while the receiver still exists.
class SourceLinesCacheReceiver : public QObject
{
    Q_OBJECT

public:
    explicit SourceLinesCacheReceiver(QObject *parent = nullptr);

public slots:
    virtual void setSourceLinesCache(const SourceLinesCache &cache,
                                     const ProfilerData *source) = 0;
};
