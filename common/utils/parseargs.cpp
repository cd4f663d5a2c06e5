#include "parseargs.h"

#include "common/utils/suiteenv.h"

QStringList parseArgs(const QString &line)
{
    const bool newlineIsOrdinary = suiteEnvFlag("ALLOW_NEWLINE_IN_ARGS");

    QStringList result;
    QString current;
    bool started = false;
    const int n = line.size();
    int runStart = 0;
    int i = 0;

    // Adds the pending run of ordinary characters [runStart, end).
    auto addRun = [&](int end) {
        if (end > runStart) {
            current += line.midRef(runStart, end - runStart);
            started = true;
        }
    };

    while (i < n) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(' ') || (c == QLatin1Char('\n') && !newlineIsOrdinary)) {
            addRun(i);
            if (started) {
                result << current;
                current.clear();
                started = false;
            }
            runStart = ++i;
        } else if (c == QLatin1Char('"')) {
            addRun(i);
            ++i;
            while (i < n && line.at(i) != QLatin1Char('"')) {
                if (line.at(i) == QLatin1Char('\\')) {
                    ++i;
                    if (i < n)
                        current += line.at(i++);
                } else {
                    current += line.at(i++);
                }
            }
            started = true;
            if (i < n)
                ++i; // the closing quote
            runStart = i;
        } else if (c == QLatin1Char('\'')) {
            addRun(i);
            int close = line.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0)
                close = n;
            current += line.midRef(i + 1, close - i - 1);
            started = true;
            i = close < n ? close + 1 : n;
            runStart = i;
        } else if (c == QLatin1Char('\\')) {
            // The backslash goes; the next character is examined as usual,
            // so an escaped blank still separates.
            addRun(i);
            runStart = ++i;
        } else {
            ++i;
        }
    }
    addRun(n);
    if (started)
        result << current;
    return result;
}

QString joinArgs(const QStringList &args)
{
    QStringList parts;
    parts.reserve(args.size());
    for (const QString &arg : args) {
        bool plain = !arg.isEmpty();
        for (const QChar c : arg) {
            const ushort u = c.unicode();
            plain = plain && u != ' ' && u != '\n' && u != '"' && u != '\'' && u != '\\';
        }
        if (plain) {
            parts << arg;
            continue;
        }
        // Within double quotes parseArgs takes the character after a
        // backslash as it is.
        QString quoted = QStringLiteral("\"");
        for (const QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        parts << quoted + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}
