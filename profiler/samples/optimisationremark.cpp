/*
 * Turns compiler optimisation remarks into display text and moves them to and from data streams.
 * For display, locations become links and other message parts become text, with one flag deciding
 * whether both are escaped. The stream operators nest: the map writes remarks, and a remark writes
 * its location and then three counted containers, so reading must take the fields in the same
 * order. Failure shows only in the stream's status, which the reading loops watch. Message parts
 * travel as variants, so a Location inside one needs its metatype registered first; constructing a
 * remark sees to that.
 */
#include "profiler/samples/optimisationremark.h"

#include "common/utils/htmlutil.h"

#include <QDataStream>
#include <QDebug>
#include <QStringList>

#include <mutex>

namespace {

Location toLocation(const QVariant &part)
{
    if (part.userType() == qMetaTypeId<Location>())
        return part.value<Location>();
    if (part.canConvert<Location>())
        return part.value<Location>();
    return Location();
}

// A link's address: the path and both numbers, a negative one as 0.
QString linkTarget(const Location &location)
{
    return QStringLiteral("%1:%2:%3")
        .arg(location.file)
        .arg(qMax(location.line, 0))
        .arg(qMax(location.column, 0));
}

QString linkText(const Location &location)
{
    return location.line > 0 ? QStringLiteral("%1:%2").arg(location.file).arg(location.line)
                             : location.file;
}

QString escapedAttribute(const QString &text)
{
    // The address stands between double quotes, so a quote in a path would end the attribute
    // early.
    return HtmlUtil::h(text, false).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Appends to what the container already holds, so callers clear it first. A negative count reads
// nothing, and an item whose read fails is dropped while the earlier ones stay.
template<typename Container> void readCounted(QDataStream &stream, Container &items)
{
    qint32 count = 0;
    stream >> count;
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        typename Container::value_type item;
        stream >> item;
        if (stream.status() != QDataStream::Ok)
            break;
        items << item;
    }
}

// A set is written in its iteration order, so equal remarks need not give equal bytes.
template<typename Container> void writeCounted(QDataStream &stream, const Container &items)
{
    stream << qint32(items.size());
    for (const auto &item : items)
        stream << item;
}

} // namespace

OptimisationRemark::OptimisationRemark()
{
    registerMetaTypes();
}

QString OptimisationRemark::remarkKindToString(const RemarkKind &kind)
{
    switch (kind) {
    case RemarkKind::Failed:
        return QStringLiteral("Failed");
    case RemarkKind::Success:
        return QStringLiteral("Success");
    case RemarkKind::Information:
        return QStringLiteral("Information");
    case RemarkKind::Undefined:
        break;
    }
    return QString();
}

QString OptimisationRemark::remarkKindToImage(const RemarkKind &kind)
{
    switch (kind) {
    case RemarkKind::Failed:
        return QStringLiteral("<img src=':/no.png'>");
    case RemarkKind::Success:
        return QStringLiteral("<img src=':/ok.png'>");
    case RemarkKind::Information:
        return QStringLiteral("<img src=':/info.png'>");
    case RemarkKind::Undefined:
        break;
    }
    return QString();
}

RemarkKind OptimisationRemark::stringToRemarkKind(const QString &text)
{
    // Goes through the same list and names that are used for printing, so a new kind must be added
    // to both before its text can be recognised.
    for (RemarkKind kind : remarkTypes()) {
        if (text == remarkKindToString(kind))
            return kind;
    }
    return RemarkKind::Undefined;
}

QVector<RemarkKind> OptimisationRemark::remarkTypes()
{
    return {RemarkKind::Failed, RemarkKind::Success, RemarkKind::Information};
}

void OptimisationRemark::registerMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<RemarkKind>("RemarkKind");
        qRegisterMetaType<Location>("Location");
        // Messages compare part by part, their locations included.
        QMetaType::registerEqualsComparator<Location>();
        qRegisterMetaType<OptimisationRemark>("OptimisationRemark");
        qRegisterMetaType<OptimisationRemarksMap>("OptimisationRemarksMap");
        // A variant stores a user type under its registered name, so renaming "Location" would
        // make messages already stored unreadable.
        qRegisterMetaTypeStreamOperators<Location>("Location");
        qRegisterMetaTypeStreamOperators<OptimisationRemark>("OptimisationRemark");
        qRegisterMetaTypeStreamOperators<OptimisationRemarksMap>("OptimisationRemarksMap");
    });
}

QString OptimisationRemark::locationLink(const Location &location, bool escaped)
{
    const QString target = linkTarget(location);
    const QString shown = linkText(location);
    // Both strings go in through one arg call, so a "%2" within the address is not replaced by the
    // link text.
    return QStringLiteral(" <a href=\"%1\">%2</a> ")
        .arg(escaped ? escapedAttribute(target) : target,
             escaped ? HtmlUtil::h(shown, false) : shown);
}

QString OptimisationRemark::buildMessage(bool escaped) const
{
    QString text;
    for (const QVariant &part : message) {
        if (part.canConvert<Location>()) {
            text += locationLink(toLocation(part), escaped);
        } else {
            text += escaped ? HtmlUtil::h(part.toString(), false) : part.toString();
        }
    }
    // The blanks around a link can leave a gap before punctuation: a link followed by the part ",
    // cost" gives "</a> , cost", which becomes "</a>, cost". In the same way "</a> 'foo'" becomes
    // "</a>'foo'". Collapsing comes first, so that a single blank is all the two replacements have
    // to match.
    return text.simplified()
        .replace(QLatin1String(" ,"), QLatin1String(","))
        .replace(QLatin1String("> '"), QLatin1String(">'"));
}

QString OptimisationRemark::messageHtml() const
{
    return buildMessage(false);
}

QString OptimisationRemark::messageRichText() const
{
    return buildMessage(true);
}

bool OptimisationRemark::operator==(const OptimisationRemark &other) const
{
    // The order of parts matters in the message but not in the two sets.
    return kind == other.kind && location == other.location && message == other.message
        && passes == other.passes && identifiers == other.identifiers;
}

QDebug operator<<(QDebug debug, const RemarkKind &kind)
{
    return debug << OptimisationRemark::remarkKindToString(kind);
}

QStringList &operator<<(QStringList &list, const RemarkKind &kind)
{
    list.append(OptimisationRemark::remarkKindToString(kind));
    return list;
}

QDataStream &operator<<(QDataStream &stream, const Location &location)
{
    return stream << location.file << location.line << location.column;
}

QDataStream &operator>>(QDataStream &stream, Location &location)
{
    return stream >> location.file >> location.line >> location.column;
}

QDataStream &operator<<(QDataStream &stream, const OptimisationRemark &remark)
{
    stream << qint32(remark.kind) << remark.location;
    writeCounted(stream, remark.message);
    writeCounted(stream, remark.passes);
    writeCounted(stream, remark.identifiers);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, OptimisationRemark &remark)
{
    qint32 kind = 0;
    stream >> kind >> remark.location;
    // The number is not checked against the enumerators; an unknown one is kept and has a null
    // string as its name.
    remark.kind = RemarkKind(kind);
    // The remark may be a reused one, and readCounted only adds.
    remark.message.clear();
    remark.passes.clear();
    remark.identifiers.clear();
    readCounted(stream, remark.message);
    readCounted(stream, remark.passes);
    readCounted(stream, remark.identifiers);
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const OptimisationRemarksMap &map)
{
    stream << qint32(map.size());
    // Entries of one key lie next to each other, the latest inserted first. For A, B, C inserted
    // under key 5 the run is C, B, A; prepending turns it into A, B, C, and inserting in that
    // order on reading gives C, B, A again. The loop has no step of its own: it moves on when run
    // is set to the end of the key's run.
    for (auto run = map.cbegin(); run != map.cend();) {
        const int key = run.key();
        QList<OptimisationRemark> remarks;
        auto it = run;
        for (; it != map.cend() && it.key() == key; ++it)
            remarks.prepend(it.value());
        for (const OptimisationRemark &remark : qAsConst(remarks))
            stream << qint32(key) << remark;
        run = it;
    }
    return stream;
}

QDataStream &operator>>(QDataStream &stream, OptimisationRemarksMap &map)
{
    map.clear();
    qint32 count = 0;
    stream >> count;
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint32 key = 0;
        OptimisationRemark remark;
        stream >> key >> remark;
        if (stream.status() != QDataStream::Ok) {
            // A map is read whole or not at all: one failed entry also discards those before it,
            // and the stream's status tells this from a map that was stored empty.
            map.clear();
            break;
        }
        map.insert(key, remark);
    }
    return stream;
}
