#include "common/utils/escapedfieldstring.h"

#include <QRegularExpression>

QString EscapedFieldString::join(const QStringList &fields)
{
    QString text = fields.join(QChar(0));
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    text.replace(QChar(0), QLatin1Char(':'));
    return text;
}

QStringList EscapedFieldString::split(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("((^|[^\\\\])(\\\\{2})*):"));
    static const QRegularExpression escaped(QStringLiteral("\\\\(.)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QString work = text;
    work.replace(separator, QStringLiteral("\\1") + QChar(0));
    work.replace(escaped, QStringLiteral("\\1"));
    return work.split(QChar(0));
}
