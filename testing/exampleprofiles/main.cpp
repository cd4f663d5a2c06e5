// Writes the example profiles of the profiler's user-guide pictures and
// their sources below a source-tree root:
//   strix-example-profiles <root>
// The build runs it on the build tree, which a screenshot run started from
// there takes as its source-tree root, and the install on the install tree.
// Wherever they are written, the profiles record the installation the
// pictures show them in.

#include "screenshots/picturedinstallation.h"
#include "testing/exampleprofiles.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: strix-example-profiles <root>\n";
        return 2;
    }
    if (!ExampleProfiles::write(arguments.at(1), picturedInstallation())) {
        err << "could not write the example profiles below " << arguments.at(1) << '\n';
        return 1;
    }
    return 0;
}
