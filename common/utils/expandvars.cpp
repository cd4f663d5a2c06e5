#include "expandvars.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

extern char **environ;

bool containsEnvVarOrTilde(const QString &text)
{
    return text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('$'))
        || text.startsWith(QLatin1Char('~'));
}

QString tildeExpansion(const QString &text)
{
    if (!text.startsWith(QLatin1Char('~')))
        return text;
    static const QRegularExpression userEnd(QStringLiteral("[/ ]"));
    const int end = text.indexOf(userEnd);
    const QString userPart = end < 0 ? text : text.left(end);
    const QString rest = end < 0 ? QString() : text.mid(end);
    if (userPart == QLatin1String("~"))
        return QDir::homePath() + rest;
    const QByteArray user = userPart.mid(1).toLocal8Bit();
    const struct passwd *entry = ::getpwnam(user.constData());
    if (!entry || !entry->pw_dir)
        return text;
    return QFile::decodeName(entry->pw_dir) + rest;
}

QString expandVars(const QString &text)
{
    QString result = tildeExpansion(text);
    if (result.contains(QLatin1Char('$'))) {
        for (char **entry = environ; entry && *entry; ++entry) {
            const QString assignment = QString::fromLocal8Bit(*entry);
            const int eq = assignment.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString name = QRegularExpression::escape(assignment.left(eq));
            const QString value = assignment.mid(eq + 1);
            const QRegularExpression reference(
                QStringLiteral("(\\$%1\\b|\\$\\{%2\\})").arg(name, name));
            // The value goes in literally: a backslash in it (a Windows path,
            // say) must not be read as a back-reference.
            QRegularExpressionMatch match;
            int from = 0;
            while ((match = reference.match(result, from)).hasMatch()) {
                result.replace(match.capturedStart(), match.capturedLength(), value);
                from = match.capturedStart() + value.size();
            }
        }
    }
    return result.trimmed();
}
