#pragma once

// The commands an example source names in its header: its "Built with:"
// line, how it is built, and its "Run with:" line, how it is run (commands
// parted by ";", each maybe with environment settings and mpirun before the
// program, "[name]" standing for an argument the user may give). The one
// reader of them, for the writer, its models and the tests alike;
// scripts/measure-examples reads them as this does.

#include <QMap>
#include <QString>
#include <QStringList>

namespace ExampleCommands {

// The command of the text's "<label>:" line, its words parted by single
// blanks, continued onto the next line where a line ends in a backslash,
// without the comment marks around it (/* */, //, *, !, #); empty when the
// text has no such line.
inline QString headerCommand(const QString &sourceText, const QString &label)
{
    const QStringList lines = sourceText.split(QLatin1Char('\n'));
    const QString key = label + QLatin1Char(':');
    for (int i = 0; i < lines.size(); ++i) {
        const int at = lines.at(i).indexOf(key);
        if (at < 0)
            continue;
        QString command;
        QString line = lines.at(i).mid(at + key.size());
        for (;;) {
            line = line.trimmed();
            if (line.endsWith(QLatin1String("*/")))
                line.chop(2);
            line = line.trimmed();
            const bool more = line.endsWith(QLatin1Char('\\'));
            if (more)
                line.chop(1);
            command += QLatin1Char(' ') + line;
            if (!more || ++i >= lines.size())
                break;
            line = lines.at(i).trimmed();
            for (const char *mark : {"/*", "//", "*", "!", "#"}) {
                if (line.startsWith(QLatin1String(mark))) {
                    line.remove(0, int(qstrlen(mark)));
                    break;
                }
            }
        }
        return command.simplified();
    }
    return QString();
}

// One command of a "Run with" line.
struct Run
{
    // The settings before it ("OMP_NUM_THREADS=2"), by name.
    QMap<QString, QString> environment;
    // Started by mpirun, on that many ranks; one process without it.
    bool mpirun = false;
    int ranks = 1;
    // The program as the line names it ("./ring", "python3"), and what
    // follows it, "[name]" placeholders apart.
    QString program;
    QStringList arguments;
    QStringList placeholders;
    // What follows the program, in order, the placeholders as written.
    QStringList words;

    // The threads a process runs by its OpenMP setting, one without.
    int threads() const { return qMax(1, environment.value(QStringLiteral("OMP_NUM_THREADS")).toInt()); }
};

// The commands of a "Run with" line, in order.
inline QList<Run> runCommands(const QString &line)
{
    QList<Run> runs;
    for (const QString &text : line.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        Run run;
        while (!words.isEmpty() && words.first().contains(QLatin1Char('='))) {
            const QString setting = words.takeFirst();
            const int eq = setting.indexOf(QLatin1Char('='));
            run.environment.insert(setting.left(eq), setting.mid(eq + 1));
        }
        if (words.value(0) == QLatin1String("mpirun") && words.value(1) == QLatin1String("-n")) {
            run.mpirun = true;
            run.ranks = words.value(2).toInt();
            words = words.mid(3);
        }
        run.program = words.value(0);
        run.words = words.mid(1);
        for (const QString &word : qAsConst(run.words)) {
            if (word.startsWith(QLatin1Char('[')) && word.endsWith(QLatin1Char(']')))
                run.placeholders << word.mid(1, word.size() - 2);
            else
                run.arguments << word;
        }
        runs << run;
    }
    return runs;
}

// The program a "Built with" command makes: the word after its "-o";
// empty when it names none.
inline QString builtProgram(const QString &buildCommand)
{
    const QStringList words = buildCommand.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int output = words.indexOf(QStringLiteral("-o"));
    return output >= 0 ? words.value(output + 1) : QString();
}

// How the source text is run: its "Run with" line, or where it has none
// the program its "Built with" line makes, alone ("./matrix"); empty when
// it has neither.
inline QString runLine(const QString &sourceText)
{
    const QString run = headerCommand(sourceText, QStringLiteral("Run with"));
    if (!run.isEmpty())
        return run;
    const QString program = builtProgram(headerCommand(sourceText, QStringLiteral("Built with")));
    return program.isEmpty() ? QString() : QStringLiteral("./") + program;
}

// The commands of the source text's "Run with" line.
inline QList<Run> runCommandsOf(const QString &sourceText)
{
    return runCommands(headerCommand(sourceText, QStringLiteral("Run with")));
}

} // namespace ExampleCommands
