#pragma once

#include <QString>
#include <QStringList>

// A sequence of text values held as one separated text or as a list,
// converting lazily: values stay in the form they arrived in (the text of an
// XML element) until a reader asks for the other form; both forms and the
// count are then kept.
//
// Text form: values joined by "," (", " with space after comma); escaped
// values are in double quotes with inner quotes doubled: "a""b", "c".
class QStringOrQStringList
{
public:
    QStringOrQStringList(bool spaceAfterComma = false, bool escaped = false);
    QStringOrQStringList(const QStringList &list, bool escaped, bool spaceAfterComma);
    QStringOrQStringList(const QString &text, bool spaceAfterComma, bool escaped);
    QStringOrQStringList(const QStringOrQStringList &other);
    QStringOrQStringList &operator=(const QStringOrQStringList &other);

    QStringList toStringList() const;
    QString toString() const;
    static QString escape(const QString &value);

    void append(const QString &value);
    void append(const QStringOrQStringList &other);
    bool isEmpty() const { return m_list.isEmpty() && m_text.isNull(); }
    void clear();
    int size() const;
    bool isEscaped() const { return m_escaped; }
    bool isSpaceAfterComma() const { return m_spaceAfterComma; }
    // The first value of the list form, or else the whole text form.
    QString first() const;
    // At most `length` values from `position` on (all when negative).
    QStringOrQStringList slice(int position, int length) const;

private:
    QString separator() const;

    mutable QStringList m_list;
    mutable QString m_text;
    bool m_spaceAfterComma = false;
    bool m_escaped = false;
    mutable int m_count = -1;
};
