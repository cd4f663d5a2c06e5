#include "terminalutils.h"

#include <QFontDatabase>
#include <QFontMetrics>

QStringList parseCombinedArgString(const QString &command)
{
    QStringList args;
    QString current;
    bool inQuote = false;
    int quotes = 0;
    for (const QChar ch : command) {
        if (ch == QLatin1Char('"')) {
            if (++quotes == 3) {
                current += QLatin1Char('"');
                quotes = 0;
            }
            continue;
        }
        // A single quote toggles quoting; two in a row ("") change nothing.
        if (quotes == 1)
            inQuote = !inQuote;
        quotes = 0;
        if (!inQuote && ch.isSpace()) {
            if (!current.isEmpty()) {
                args << current;
                current.clear();
            }
            continue;
        }
        current += ch;
    }
    if (!current.isEmpty())
        args << current;
    return args;
}

bool isUsableCodeFont(const QString &family, int pointSize)
{
    const QFont font(family, pointSize);
    const QFontMetrics fm(font);
    for (const QChar ch : {QLatin1Char('0'), QLatin1Char('a'), QLatin1Char('A')}) {
        if (!fm.inFont(ch) || fm.horizontalAdvance(ch) <= 0)
            return false;
    }
    return true;
}

QString findGoodFontFamily(const QStringList &preferred, int pointSize, int smoothPointSize)
{
    QFontDatabase db;
    const QStringList families = db.families();
    QString chosen;
    int best = 0;
    for (const QString &family : families) {
        for (int i = 0; i < preferred.size(); ++i) {
            if (family == preferred.at(i) && 768 + i > best
                && isUsableCodeFont(family, pointSize)) {
                best = 768 + i;
                chosen = family;
            }
        }
    }
    if (!chosen.isEmpty())
        return chosen;
    best = 0;
    for (const QString &family : families) {
        int score = 0;
        if (db.isFixedPitch(family))
            score += 512;
        if (db.isSmoothlyScalable(family))
            score += 128;
        else if (db.isScalable(family))
            score += 64;
        const QStringList styles = db.styles(family);
        bool allSmooth = true;
        bool boldUpright = false;
        bool italicLight = false;
        for (const QString &style : styles) {
            if (!db.smoothSizes(family, style).contains(smoothPointSize))
                allSmooth = false;
            const bool bold = db.bold(family, style);
            const bool italic = db.italic(family, style);
            boldUpright = boldUpright || (bold && !italic);
            italicLight = italicLight || (italic && !bold);
        }
        if (allSmooth)
            score += 256;
        if (boldUpright)
            score += 32;
        if (italicLight)
            score += 16;
        if (score > best && isUsableCodeFont(family, pointSize)) {
            best = score;
            chosen = family;
        }
    }
    return chosen;
}

QFont findGoodFont(int pointSize)
{
    static const QStringList preferred = {
        QStringLiteral("Courier New"),      QStringLiteral("Bitstream Terminal"),
        QStringLiteral("Monospace"),        QStringLiteral("Typewriter"),
        QStringLiteral("FreeMono"),         QStringLiteral("Lucidatypewriter"),
        QStringLiteral("LucidaTypewriter"), QStringLiteral("Terminus")};
    QString chosen = findGoodFontFamily(preferred, pointSize, pointSize);
    if (chosen.isEmpty())
        chosen = QStringLiteral("helvetica");
    QFont font(chosen, pointSize);
    font.setItalic(false);
    return font;
}
