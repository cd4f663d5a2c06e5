// Writes the example profiles of the profiler's user-guide pictures and
// their sources below a source-tree root:
//   strix-example-profiles <root> [<installation>]
// The build runs it on the build tree, which a screenshot run started from
// there takes as its source-tree root, and the install on the install tree.
// The profiles record their programs and sources where they are written, or
// below the installation when one is named: the folder the root will be
// once installed (the prefix, where the root is a staging folder below
// DESTDIR). Wherever the program is installed, they open on their sources;
// the guide's pictures name the installation they show by the scenes.

#include "exampleprofiles/exampleprofiles.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

int main(int argc, char **argv)
{
    // The hash tables the profiles are written from list their entries in
    // an order of their hash seed, which a process picks at random: a fixed
    // one writes the same files every run.
    qSetGlobalQHashSeed(0);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2 && arguments.size() != 3) {
        err << "usage: strix-example-profiles <root> [<installation>]\n";
        return 2;
    }
    QString error;
    if (!ExampleProfiles::write(arguments.at(1), arguments.value(2), &error)) {
        err << "could not write the example profiles below " << arguments.at(1) << ": " << error
            << '\n';
        return 1;
    }
    return 0;
}
