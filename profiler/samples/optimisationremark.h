#pragma once

#include <QMetaType>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVector>

class QDataStream;
class QDebug;

// How a compiler optimisation remark came out. Stored in files and profiles
// as its number: only grows at the end.
enum class RemarkKind : qint32 {
    Failed = 0,
    Success = 1,
    Information = 2,
    // A name that is none of the above; also the kind of a new remark.
    Undefined = 3,
};

// A place in the source as the compiler's report names it.
struct Location
{
    QString file;
    // -1 when absent.
    qint32 line = -1;
    qint32 column = -1;

    bool operator==(const Location &other) const
    {
        return line == other.line && column == other.column && file == other.file;
    }
    bool operator!=(const Location &other) const { return !(*this == other); }
};

// One message of the compiler's optimisation report about a place in the
// source: its kind, where it applies, the message as text parts and
// locations it refers to, the passes that reported it and the identifiers
// it names. Built on a background task's thread and handed on in variants.
class OptimisationRemark
{
public:
    OptimisationRemark();

    // "Failed", "Success" or "Information"; a null string for any other value.
    static QString remarkKindToString(const RemarkKind &kind);
    // The image tag of the kind's picture; empty for other values.
    static QString remarkKindToImage(const RemarkKind &kind);
    // The kind whose name equals the text exactly (case-sensitive, no
    // trimming), else Undefined.
    static RemarkKind stringToRemarkKind(const QString &text);
    // Every kind that has a name, in the order menus list them.
    static QVector<RemarkKind> remarkTypes();
    // RemarkKind, Location, OptimisationRemark and OptimisationRemarksMap
    // with their stream operators, once per process; safe from any thread.
    static void registerMetaTypes();
    // The link of a location as messages and tooltips show it: a blank, an
    // "a" element to "file:line:column" (negative numbers as 0) showing
    // "file:line" (the file alone without a line), a blank. Escaped for
    // rich text when escaped is set.
    static QString locationLink(const Location &location, bool escaped);

    // The message as stored in profiles: text parts as they are, locations
    // as links " <a href="file:line:column">file:line</a> ", white space
    // collapsed. Text parts are not escaped, so that stored remarks read
    // the same in every version.
    QString messageHtml() const;
    // The message for showing as rich text: as messageHtml, but text parts
    // and link texts are escaped, so that "std::vector<int>" shows as it is.
    QString messageRichText() const;

    bool operator==(const OptimisationRemark &other) const;
    bool operator!=(const OptimisationRemark &other) const { return !(*this == other); }

    RemarkKind kind = RemarkKind::Undefined;
    Location location;
    // Text parts (anything that converts to a string) and Locations.
    QVariantList message;
    QSet<QString> passes;
    QSet<QString> identifiers;

private:
    QString buildMessage(bool escaped) const;
};

using OptimisationRemarksMap = QMultiHash<int, OptimisationRemark>;

QDebug operator<<(QDebug debug, const RemarkKind &kind);
QStringList &operator<<(QStringList &list, const RemarkKind &kind);

// file, line, column
QDataStream &operator<<(QDataStream &stream, const Location &location);
QDataStream &operator>>(QDataStream &stream, Location &location);
// kind, location, counted message parts (variants), passes, identifiers.
// Counts come from the stream: reading stops at the first part the stream
// cannot give.
QDataStream &operator<<(QDataStream &stream, const OptimisationRemark &remark);
QDataStream &operator>>(QDataStream &stream, OptimisationRemark &remark);
// The entry count, then key and remark per entry, each key's run in reverse
// order so that inserting them one by one restores it.
QDataStream &operator<<(QDataStream &stream, const OptimisationRemarksMap &map);
QDataStream &operator>>(QDataStream &stream, OptimisationRemarksMap &map);

Q_DECLARE_METATYPE(RemarkKind)
Q_DECLARE_METATYPE(Location)
Q_DECLARE_METATYPE(OptimisationRemark)
Q_DECLARE_METATYPE(OptimisationRemarksMap)
