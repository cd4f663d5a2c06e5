// Links: strix-mainwindow
// The name of a session's automatic session file made from its targets:
// n target paths, half of them under numbered per-job spool directories,
// turned into one sorted key list.
// Goal: 10,000 targets under 50 ms.
//
// Usage: autosavename [targets] [rounds]

#include "bench/benchutil.h"
#include "common/mainwindow/maingui.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int targets = argument(argc, argv, 1, 10000);
    const int rounds = argument(argc, argv, 2, 5);
    QStringList parts;
    parts.reserve(targets);
    for (int i = 0; i < targets; ++i) {
        parts.append(i % 2 ? QStringLiteral("/spool/alps/%1/work/dir%2/app%2").arg(1000 + i).arg(i)
                           : QStringLiteral("/home/user/project/dir%1/app%1").arg(i));
    }
    QString name;
    best("auto-save name", rounds, [&] {
        name = MainGUI::constructSaveSessionFileName(parts, QStringLiteral("/tmp/autosave"));
    });
    std::printf("%d targets, name of %d characters\n", targets, int(name.size()));
    return name.isEmpty() ? 1 : 0;
}
