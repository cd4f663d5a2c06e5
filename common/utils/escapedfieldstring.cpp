#include "common/utils/escapedfieldstring.h"

namespace {

const QChar Separator = QLatin1Char(':');
const QChar Escape = QLatin1Char('\\');

} // namespace

QString EscapedFieldString::join(const QStringList &fields)
{
    QString text;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += Separator;
        for (const QChar c : fields.at(i)) {
            if (c == Separator || c == Escape)
                text += Escape;
            text += c;
        }
    }
    return text;
}

// One pass from the left: a separator right after another one is still a
// separator, so empty fields come back. An escape takes the next character
// as it is; a lone escape at the end stays, as older stored text reads.
QStringList EscapedFieldString::split(const QString &text)
{
    QStringList fields;
    QString field;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == Escape && i + 1 < text.size()) {
            field += text.at(++i);
        } else if (c == Separator) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}
