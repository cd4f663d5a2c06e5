/*
 * Converts suppressions to and from their comma-separated text, singly or as lists. Parsing checks
 * the number of parts first, then the frame, then the line; the first check that fails logs a
 * message and yields a null suppression, which the list reader drops.
 */
#include "suppression.h"

#include <QCoreApplication>
#include <QVector>

namespace {

// The free functions here have no translation context of their own, so the class name is given.
QString tr(const char *text)
{
    return QCoreApplication::translate("Suppression", text);
}

// Reports a text that is no suppression and gives the null one.
Suppression refuse(const QString &message)
{
    qCritical("%s", qPrintable(message));
    return Suppression();
}

} // namespace

Suppression Suppression::fromString(const QString &text)
{
    // Empty parts are kept, so "3," has two parts, the second being an empty function name. The
    // parts refer into the text and are copied where they are stored.
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(','));
    const int n = parts.size();
    if (n < 2)
        return refuse(tr("not enough parameters\n%0").arg(text));
    // Just two or four parts pass: a file without a line is refused.
    if (n == 3 || n > 4)
        return refuse(tr("too many parameters\n%0").arg(text));
    if (parts.at(0).isEmpty())
        return refuse(tr("missing frame\n%0").arg(text));
    bool ok = false;
    const int frame = parts.at(0).toInt(&ok, 10);
    if (!ok)
        return refuse(tr("frame (%0) is not an integer\n%1").arg(parts.at(0).toString(), text));
    const QString function = parts.at(1).toString();
    if (n == 2)
        return Suppression(frame, Position(function, QString(), -1, -1, 0));

    const QString file = parts.at(2).toString();
    // With file and line both empty, the integer check below refuses the text instead.
    if (parts.at(3).isEmpty() && !file.isEmpty())
        return refuse(tr("empty line number\n%0").arg(text));
    const int line = parts.at(3).toInt(&ok, 10);
    if (!ok) {
        return refuse(
            tr("line number (%0) is not an integer\n%1").arg(parts.at(3).toString(), text));
    }
    return Suppression(frame, Position(function, file, line, -1, 0));
}

QString Suppression::toString() const
{
    QString text = QString::number(m_frame) + QLatin1Char(',') + m_position.function;
    // Without a file the line is left out as well, which gives the two-part form.
    if (!m_position.file.isEmpty())
        text += QLatin1Char(',') + m_position.file.toString() + QLatin1Char(',')
            + QString::number(m_position.line);
    return text;
}

bool Suppression::operator==(const Suppression &other) const
{
    return m_frame == other.m_frame && m_position.function == other.m_position.function
        && m_position.line == other.m_position.line
        && PathString::fileNamesEqual(m_position.file, other.m_position.file);
}

QStringList SuppressionList::toStringList() const
{
    QStringList texts;
    texts.reserve(size());
    for (const Suppression &suppression : *this)
        texts.append(suppression.toString());
    return texts;
}

SuppressionList SuppressionList::fromStringList(const QStringList &texts)
{
    SuppressionList list;
    for (const QString &text : texts) {
        // A bad text costs its own entry, not the rest of the list.
        const Suppression suppression = Suppression::fromString(text);
        if (!suppression.isNull())
            list.append(suppression);
    }
    return list;
}
