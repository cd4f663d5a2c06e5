#pragma once

#include "common/utils/fileandlineencoding.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <unordered_map>
#include <vector>

class ProfilerData;

// The line texts of a cache by encoded position (line * 1000000 + file
// index), with the reading side of a hash from position to text. Held per
// file, so that a lookup is an index into the file's lines rather than a
// search of one hash over all of them: an array indexed by line where the
// file's sampled lines lie close together, and for the lines of files where
// they are sparse one flat table by key, so nothing is much larger than the
// lines it holds. Keys that name no line of a listed file (line 0 or less,
// an index past the list) go to a hash beside them. Implicitly shared.
class SourceLinesByPosition
{
public:
    SourceLinesByPosition();
    // Pairwise in order, over a file list of the given size; a repeated key
    // keeps the later text. Keys beyond the end of the shorter list are left
    // out.
    SourceLinesByPosition(int fileCount, const std::vector<qint64> &keys,
                          const QStringList &texts);
    SourceLinesByPosition(const SourceLinesByPosition &other);
    SourceLinesByPosition &operator=(const SourceLinesByPosition &other);
    ~SourceLinesByPosition();

    // Stores the text under the key, replacing the text of a key that is
    // there.
    void insert(qint64 key, const QString &text);
    // A null string for a key that is not there.
    QString value(qint64 key) const;
    int size() const;
    bool isEmpty() const { return size() == 0; }
    void clear();

    // The text of a line of the file at that index of the list; nullptr or
    // a null string when none is stored. Valid while this table is neither
    // changed nor destroyed.
    const QString *find(int fileIndex, int line) const;

private:
    struct Data;
    QSharedDataPointer<Data> d;
};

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
    // not know, "invalid line number" for a line of 0 or less; null for a
    // line that was never sampled.
    QString getSourceLine(const QString &file, int line) const;

    // Looks up the lines of many positions in a row, as a walk over a call
    // tree does, with the answers of getSourceLine. A file is found in the
    // list once and then known by its string's identity (positions share
    // their interned file names), and each message is made once. The
    // answers are references that stay valid while the reader and the
    // cache live and the cache is not changed.
    class Reader
    {
    public:
        explicit Reader(const SourceLinesCache &cache);
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

        const QString &sourceLine(const QString &file, int line);

    private:
        struct Known
        {
            QString file;
            bool set = false;
            // In the file list, or -1 when the list does not hold it or holds
            // it past what the encoding can number.
            int index = -1;
            // The answer for every line of a file the list does not hold.
            const QString *message = nullptr;
        };
        struct FileHash
        {
            size_t operator()(const QString &file) const { return qHash(file); }
        };
        const Known &known(const QString &file);

        const SourceLinesCache &m_cache;
        QString m_waiting;
        QString m_invalidLine;
        // Files seen, by the address of their text: a direct-mapped table
        // whose entries hold their file, so that an address cannot be taken
        // by another text while it is in the table.
        std::vector<Known> m_known;
        // The message of each file that is not in the list; its entries
        // stay where they are as it grows.
        std::unordered_map<QString, QString, FileHash> m_notFound;
    };

    bool filled = false;
    SourceLinesByPosition linesByPosition;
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
