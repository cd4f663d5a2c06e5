#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <memory>
#include <vector>

namespace findtool {

// One matching line: its number from 1 and its text without the line end.
struct Hit
{
    int line;
    QString text;
};

// What a search looks for, prepared once and from then on only read, by
// the owner's thread and the pool threads alike.
//
// Lines are compared as the locale's decoding of each line, matched by
// QString::indexOf or the compiled pattern. A plain text in a UTF-8 locale
// is searched in the bytes instead, which finds exactly the same lines: a
// UTF-8 text is found in the bytes exactly where its decoding is found in
// the decoded text, and without regard to case every line of ASCII only is
// compared byte by byte, with ASCII case folding, while the rare lines that
// hold other bytes are decoded and compared as text.
class Matcher
{
public:
    Matcher(const QString &expression, bool regularExpression, Qt::CaseSensitivity cs);

    // Searches whole lines in data (the last one may lack its line feed
    // only at the end of the file); linesBefore lines of the file come
    // before them. Appends the hits and returns the number of lines.
    int search(const char *data, qint64 size, int linesBefore, std::vector<Hit> &hits) const;

private:
    enum class Kind {
        Nothing, // a line holds no line end, so such a text matches nothing
        EveryLine, // the empty text
        Bytes, // the text's UTF-8 bytes, case-sensitive
        CaselessBytes, // ASCII lines in bytes, the others decoded
        Text, // decoded text, QString::indexOf
        Pattern, // decoded text, regular expression
    };

    // A byte string found with or without ASCII case: two bytes of it,
    // the least common ones, are compared first at every position.
    struct BytePattern
    {
        QByteArray bytes; // lower case where caseless
        QByteArray foldBits; // per byte: 0x20 for a caseless letter, else 0
        bool caseless = false;
        int first = 0;
        int second = 0;

        void prepare(const QByteArray &text, bool caseless);
        const char *find(const char *from, const char *end) const;
        bool matchesAt(const char *at) const;
    };

    // Lines of the kinds that search the decoded text.
    void searchDecoded(const QString &text, int linesBefore, std::vector<Hit> &hits) const;
    void searchLines(const QString &text, int from, int lineNo, std::vector<Hit> &hits) const;
    void addIfLineMatches(const QString &text, int start, int end, int lineNo,
                          std::vector<Hit> &hits) const;
    // Lines of the byte kinds, from line start to line start.
    void searchBytes(const char *data, qint64 size, int linesBefore, std::vector<Hit> &hits) const;
    void searchCaseless(const char *data, qint64 size, int linesBefore,
                        std::vector<Hit> &hits) const;
    // Without regard to case: false when the line [begin, end) lacks a byte
    // that every match holds, so it need not be decoded.
    bool lineMayMatch(const char *begin, const char *end) const;

    Kind m_kind = Kind::Nothing;
    QString m_expression;
    Qt::CaseSensitivity m_caseSensitivity = Qt::CaseSensitive;
    QRegularExpression m_compiled;
    // FindToolImpl::chunkPattern() compiled; invalid when lines are
    // searched one by one.
    QRegularExpression m_chunkCompiled;
    BytePattern m_bytes;
    // Without regard to case: whether every character of the text folds to
    // ASCII, so that lines of ASCII only can match at all.
    bool m_asciiFoldable = false;
    // A byte that every matching line holds in one of its two cases, or 0.
    char m_lineByte = 0;
};

// The storage of the bytes read from a file, kept from file to file.
struct ScanBuffer
{
    std::unique_ptr<char[]> data;
    qint64 capacity = 0;
};

// A file searched block by block: each block holds the whole lines read so
// far, and a line longer than a read grows in place, with only the new bytes
// looked at for its end.
class FileScan
{
public:
    static constexpr qint64 DefaultReadSize = 256 * 1024;

    // Both must outlive the scan. The blocks come out the same for every
    // read size: a smaller one only makes each block cheaper.
    FileScan(const Matcher &matcher, ScanBuffer &buffer, qint64 readSize = DefaultReadSize);

    bool open(const QString &path);
    // A regular file no larger than limit bytes (at the time it is opened).
    bool isRegularFileUpTo(qint64 limit) const;
    // Reads and searches one more block; false once the whole file is done.
    bool next(std::vector<Hit> &hits);
    int lines() const { return m_lines; }

private:
    const Matcher &m_matcher;
    ScanBuffer &m_buffer;
    const qint64 m_readSize;
    QFile m_file;
    // Bytes at the start of the buffer that wait for their line end.
    qint64 m_kept = 0;
    int m_lines = 0;
    bool m_done = false;
};

} // namespace findtool
