// The run dialog's scan of the debugger plug-in directories: 200 plug-in
// files listed and read through the local portal into the selector's check
// list, beside a plain peer that lists the same directory and parses every
// file with QDomDocument directly.
//
// Usage: pluginscan [files] [rounds]   goal: 200 files under 1 s
// Links: strix-run strix-testing

#include "benchutil.h"

#include "common/run/pluginselector.h"
#include "testing/installedportal.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Fills a temporary directory with generated plug-in files, sets up a portal over that directory
// and times two readers of the same files in turn. The selector's rounds all run before the
// peer's, and each side keeps its fastest round. The peer serves only for the printed ratio: the
// exit status rests on the selector's time and on the number of entries in its list.
QByteArray pluginText(int i)
{
    QByteArray text = "<plugin name=\"plugin" + QByteArray::number(i)
            + "\" description=\"A runtime's support\">\n";
    text += "  <preload name=\"libsupport" + QByteArray::number(i) + ".so\"/>\n";
    text += "  <environment name=\"SUPPORT_LEVEL\" value=\"" + QByteArray::number(i) + "\"/>\n";
    for (int b = 0; b < 8; ++b)
        text += "  <breakpoint location=\"support_error_" + QByteArray::number(b)
                + "\" action=\"message_box\" message_variable=\"support_message\"/>\n";
    text += "  <tracepoint location=\"support_trace\" variables=\"a,b,c\"/>\n";
    text += "  <set_variable name=\"support_debugging\" value=\"1\"/>\n";
    text += "  <extra_control_process hide=\"last\"/>\n</plugin>\n";
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plug-in while the application object is constructed, so this has to
    // come first. It replaces any value already set, and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argument(argc, argv, 1, 200);
    const int rounds = argument(argc, argv, 2, 5);

    QTemporaryDir dir;
    const QString plugins = QDir(dir.path()).filePath(QStringLiteral("plugins"));
    if (!dir.isValid() || !QDir().mkpath(plugins)) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    for (int i = 0; i < files; ++i) {
        QFile file(QDir(plugins).filePath(QStringLiteral("plugin%1.xml").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(pluginText(i)) < 0) {
            std::fprintf(stderr, "cannot write plug-in %d\n", i);
            return 1;
        }
    }

    // Locals are destroyed in reverse order: the selector goes before the list it was given, then
    // the portal, and the directory is removed last.
    InstalledPortal host(dir.path(), QDir(dir.path()).filePath(QStringLiteral("config")), dir.path());
    QListWidget list;
    // The first scan, as the run dialog makes it; the rounds rescan.
    auto selector = std::make_unique<PluginSelector>(&list, nullptr);
    // Larger than any real time, so the first round always replaces it.
    double selectorMs = 1e300;
    double peerMs = 1e300;
    int peerValid = 0;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        selector->loadPlugins();
        selectorMs = std::min(selectorMs, clock.wallMs());
    }
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        // Reset in every round, so that the printed count is that of one pass and not the sum over
        // the rounds.
        peerValid = 0;
        const QStringList names = QDir(plugins).entryList({QStringLiteral("*.xml")}, QDir::Files);
        for (const QString &name : names) {
            QFile file(QDir(plugins).filePath(name));
            QDomDocument document;
            // The generated files have no XML declaration, so the document's first child is the
            // plugin element itself. A declaration would come first as a processing instruction,
            // and toElement() would then give a null element with an empty tag name.
            if (file.open(QIODevice::ReadOnly) && document.setContent(&file)
                && document.firstChild().toElement().tagName() == QLatin1String("plugin"))
                ++peerValid;
        }
        peerMs = std::min(peerMs, clock.wallMs());
    }
    std::printf("%d plug-in files: selector %.1f ms (%d listed), plain QDomDocument peer %.1f ms "
                "(%d parsed), ratio %.2f; goal under 1000 ms\n",
                files, selectorMs, list.count(), peerMs, peerValid,
                peerMs > 0 ? selectorMs / peerMs : 0.0);
    // The count must match exactly: with 200 files, 199 entries fail, and so would 400 if a rescan
    // added to the list instead of refilling it.
    return list.count() == files && selectorMs < 1000.0 ? 0 : 1;
}
