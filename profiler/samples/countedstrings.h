#pragma once

#include <QHash>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

// How often each of a set of strings occurs, with the element names it is
// stored under: a profile's nodes per architecture ("num_nodes_by_arch",
// "arch"), per CPU id ("num_nodes_by_cpuid", "cpu") and per CPU family and
// model ("num_nodes_by_cpu_family_model", "cpu").
//
// <num_nodes_by_arch><arch count="4">x86_64</arch>...</num_nodes_by_arch>
class CountedStrings
{
public:
    enum StringType : int {
        // Every string followed by its count.
        AlwaysWithCounts = 0,
        NamesOnly = 1,
        // Counts only when there are two or more strings.
        CountsWhenSeveral = 2,
    };

    static const QString ENTRY_COUNT;

    CountedStrings(const QString &xmlName, const QString &xmlEntryName);

    // Adds the other's counts when both have the same element names; false,
    // changing nothing, otherwise. A sum past the 64-bit range stays at the
    // largest count and the other entries are still added.
    bool merge(const CountedStrings &other);

    quint64 &operator[](const QString &text) { return mCounts[text]; }
    quint64 operator[](const QString &text) const { return mCounts.value(text); }
    quint64 value(const QString &text) const { return mCounts.value(text); }

    // "aarch64 (1 node), x86_64 (4 nodes)": the strings in ascending order.
    QString toFriendlyString(StringType type, const QString &singular, const QString &plural) const;

    void clear() { mCounts.clear(); }
    void setData(const QHash<QString, quint64> &counts) { mCounts = counts; }
    QHash<QString, quint64> data() const { return mCounts; }
    bool isEmpty() const { return mCounts.isEmpty(); }
    QString xmlName() const { return mXmlName; }
    QString xmlEntryName() const { return mXmlEntryName; }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    QHash<QString, quint64> mCounts;
    QString mXmlName;
    QString mXmlEntryName;
};
