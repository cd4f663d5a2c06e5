#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Tags of the integer ids that must not be mixed up. Each names the word of
// its text form, e.g. "ThreadIndex:3".
struct ThreadIndexTag { static constexpr const char *word = "ThreadIndex"; };
struct ThreadDisplayIdTag { static constexpr const char *word = "ThreadDisplayId"; };
struct ThreadDebuggerIdTag { static constexpr const char *word = "ThreadDebuggerId"; };
struct ThreadUniqueIdTag { static constexpr const char *word = "ThreadUniqueId"; };
struct ThreadModelIdTag { static constexpr const char *word = "ThreadModelId"; };
struct KernelHandleTag { static constexpr const char *word = "KernelHandle"; };

// A signed 32-bit id of one kind (the tag). Ids of different kinds do not
// convert into each other; the value is taken out explicitly with value().
template<typename Tag>
class TypesafeIndex
{
public:
    static const TypesafeIndex INVALID;
    static const TypesafeIndex ZERO;
    static const TypesafeIndex ONE;

    constexpr TypesafeIndex() = default;
    constexpr explicit TypesafeIndex(int value) : m_value(value) {}

    constexpr int value() const { return m_value; }
    constexpr bool isValid() const { return m_value != -1; }

    // "<tag word>:<decimal>"
    QString toString() const
    {
        return QLatin1String(Tag::word) + QLatin1Char(':') + QString::number(m_value);
    }

    // The text form, read back only when it splits at ":" into exactly the
    // tag word and a decimal integer; anything else gives INVALID.
    static TypesafeIndex fromString(const QString &text, bool *ok = nullptr)
    {
        return fromString(QStringRef(&text), ok);
    }
    // The same without a copy, for attribute values of a large answer.
    static TypesafeIndex fromString(const QStringRef &text, bool *ok = nullptr)
    {
        const int colon = text.indexOf(QLatin1Char(':'));
        bool good = false;
        int value = -1;
        if (colon >= 0 && text.indexOf(QLatin1Char(':'), colon + 1) < 0
            && text.left(colon) == QLatin1String(Tag::word)) {
            const QStringRef number = text.mid(colon + 1);
            // Up to nine plain digits cannot overflow: read them directly,
            // anything else (sign, blanks, more digits) as QString reads it.
            const int length = number.size();
            bool plain = length > 0 && length <= 9;
            int digits = 0;
            for (int i = 0; plain && i < length; ++i) {
                const ushort c = number.at(i).unicode();
                plain = c >= '0' && c <= '9';
                if (plain)
                    digits = digits * 10 + (c - '0');
            }
            if (plain) {
                value = digits;
                good = true;
            } else {
                value = number.toInt(&good, 10);
            }
        }
        if (ok)
            *ok = good;
        return good ? TypesafeIndex(value) : INVALID;
    }

    constexpr TypesafeIndex operator+(int n) const { return TypesafeIndex(m_value + n); }
    constexpr TypesafeIndex operator-(int n) const { return TypesafeIndex(m_value - n); }
    TypesafeIndex &operator++() { ++m_value; return *this; }
    TypesafeIndex &operator--() { --m_value; return *this; }

    friend constexpr bool operator==(TypesafeIndex a, TypesafeIndex b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(TypesafeIndex a, TypesafeIndex b) { return a.m_value != b.m_value; }
    friend constexpr bool operator<(TypesafeIndex a, TypesafeIndex b) { return a.m_value < b.m_value; }
    friend constexpr bool operator<=(TypesafeIndex a, TypesafeIndex b) { return a.m_value <= b.m_value; }
    friend constexpr bool operator>(TypesafeIndex a, TypesafeIndex b) { return a.m_value > b.m_value; }
    friend constexpr bool operator>=(TypesafeIndex a, TypesafeIndex b) { return a.m_value >= b.m_value; }
    friend uint qHash(TypesafeIndex index, uint seed = 0) { return ::qHash(index.m_value, seed); }

private:
    int m_value = -1;
};

template<typename Tag> const TypesafeIndex<Tag> TypesafeIndex<Tag>::INVALID(-1);
template<typename Tag> const TypesafeIndex<Tag> TypesafeIndex<Tag>::ZERO(0);
template<typename Tag> const TypesafeIndex<Tag> TypesafeIndex<Tag>::ONE(1);

Q_DECLARE_METATYPE(TypesafeIndex<ThreadIndexTag>)
Q_DECLARE_METATYPE(TypesafeIndex<ThreadDisplayIdTag>)
Q_DECLARE_METATYPE(TypesafeIndex<ThreadDebuggerIdTag>)
Q_DECLARE_METATYPE(TypesafeIndex<ThreadUniqueIdTag>)
Q_DECLARE_METATYPE(TypesafeIndex<ThreadModelIdTag>)
Q_DECLARE_METATYPE(TypesafeIndex<KernelHandleTag>)
