#include "staticcodecheck.h"

#include <QFileInfo>

namespace portal::internal {

namespace {

int lineNumber(const QString &text)
{
    bool ok = false;
    const int line = text.toInt(&ok);
    return ok && line > 0 ? line : 1;
}

bool sameFile(const QString &named, const QString &absoluteTarget)
{
    return QFileInfo(named).absoluteFilePath() == absoluteTarget;
}

bool startsWithEither(const QString &line, const char *a, const char *b)
{
    return line.startsWith(QLatin1String(a)) || line.startsWith(QLatin1String(b));
}

bool endsContinuation(const QString &line)
{
    return startsWithEither(line, "Warning", "Error")
        || line.contains(QLatin1String(" warnings issued "))
        || (line.size() > 6 && line.at(6).isDigit() && line.at(6).unicode() < 128);
}

// "[file:line]: message"
void bracketForm(const QString &line, const QString &target, WarningList &warnings)
{
    const int end = line.indexOf(QLatin1String("]: "));
    if (end < 0)
        return;
    const int colon = line.lastIndexOf(QLatin1Char(':'), end - 1);
    if (colon < 1)
        return;
    if (!sameFile(line.mid(1, colon - 1), target))
        return;
    warnings.append({lineNumber(line.mid(colon + 1, end - colon - 1)), line.mid(end + 3)});
}

// "Warning near line <n> col <c> file <file>: message"
void nearForm(const QString &line, const QString &target, WarningList &warnings)
{
    const QLatin1String fileWord(" file ");
    const int fileAt = line.indexOf(fileWord);
    if (fileAt < 0)
        return;
    const int fileStart = fileAt + fileWord.size();
    const int colon = line.indexOf(QLatin1String(": "), fileStart);
    if (colon < 0 || !sameFile(line.mid(fileStart, colon - fileStart), target))
        return;
    const QLatin1String lineWord(" line ");
    const int lineAt = line.indexOf(lineWord);
    if (lineAt < 0)
        return;
    const int numberStart = lineAt + lineWord.size();
    const int col = line.indexOf(QLatin1String(" col "), numberStart);
    const QString number =
        col < 0 ? line.mid(numberStart) : line.mid(numberStart, col - numberStart);
    const QString firstWord = line.left(line.indexOf(QLatin1Char(' ')));
    warnings.append({lineNumber(number), firstWord + QLatin1String(": ") + line.mid(colon + 2)});
}

// The opening line of "Warning in module <module> ...: message".
QString moduleMessage(const QString &line)
{
    const QLatin1String moduleWord(" in module ");
    const int nameStart = line.indexOf(moduleWord) + moduleWord.size();
    int blank = line.indexOf(QLatin1Char(' '), nameStart);
    if (blank < 0)
        blank = line.size();
    const int colon = line.indexOf(QLatin1String(": "));
    return line.left(blank) + QLatin1String(": ") + line.mid(colon + 2);
}

} // namespace

WarningList staticCodeCheckWarnings(const QStringList &output, const QString &filename)
{
    const QString target = QFileInfo(filename).absoluteFilePath();
    WarningList warnings;
    int i = 0;
    while (i < output.size()) {
        const QString &line = output.at(i++);
        QString message;
        if (line.startsWith(QLatin1Char('['))) {
            bracketForm(line, target, warnings);
            continue;
        }
        if (startsWithEither(line, "Warning near line ", "Error near line ")) {
            nearForm(line, target, warnings);
            continue;
        }
        if (startsWithEither(line, "Warning: ", "Error: ")) {
            message = line;
        } else if (startsWithEither(line, "Warning in module ", "Error in module ")) {
            if (!line.contains(QLatin1String(": ")))
                continue;
            message = moduleMessage(line);
        } else {
            continue;
        }
        // A block: the lines that follow belong to it until one that
        // starts something else, which is then examined on its own.
        while (i < output.size() && !endsContinuation(output.at(i)))
            message += QLatin1Char('\n') + output.at(i++);
        warnings.append({1, message});
    }
    return warnings;
}

} // namespace portal::internal
