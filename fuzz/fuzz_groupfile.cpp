// The process groups file (".kgf"), which users pass on to each other, as
// the groups panel of a session reads it: from a session file at once and
// from the file menu in slices. Both readings give the same groups. What is
// read is saved; the saved file reads back to the same groups and saves to
// the same text.
//
// Input: the file as UTF-8. The session has eight ranks on the scripted
// back end; the panel starts with the group "All" and a group of its own.

#include "fuzzsupport.h"

#include "common/plist/plistrow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const fuzz::Application application(&fuzz::make<QApplication>);

struct Session
{
    Session()
    {
        VProcess::setVProcessListener(&listener);
        Morphable::setFocusMode(FocusGroup);
        fixture = std::make_unique<SessionFixture>(8);
    }
    RecordingListener listener;
    std::unique_ptr<SessionFixture> fixture;
    QTemporaryDir folder;
};

Session &session()
{
    static Session *const instance = new Session;
    return *instance;
}

// A panel as a session starts it, with a group of the user's that a file
// replaces.
std::unique_ptr<KIVProcessGroupWidget> freshPanel()
{
    auto panel = std::make_unique<KIVProcessGroupWidget>(nullptr, "Process Groups");
    panel->reset();
    panel->addGroup(QStringLiteral("All"), true);
    panel->addProcesses(QStringLiteral("All"), VProcess::getAllRanks());
    CompactSet<int> mine;
    mine.parseRanges(QStringLiteral("1,3"));
    panel->addGroup(QStringLiteral("Mine"), ProcessRankSet(mine));
    return panel;
}

void closePanel(std::unique_ptr<KIVProcessGroupWidget> panel)
{
    panel.reset();
    VProcessGroup::destroy();
    session().listener.events.clear();
}

// What a group file holds: the rows but the first with their ranks and
// colours, the session's groups likewise, and the view. The group of all
// processes and the highlight and faded colours a file may give are not
// written; saved groups take the colours their normal colour makes.
QStringList described(const KIVProcessGroupWidget &panel)
{
    QStringList lines;
    for (int i = 0; i < panel.getNumRows(); ++i) {
        const PListRow *row = panel.getRow(i);
        lines << QStringLiteral("row %1:%2 %3")
                     .arg(row->getName(), row->getItems().toPaddedString(0),
                          i == 0 ? QString() : QString::number(row->getRowColor().rgb()));
    }
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        const VProcessGroup *group = VProcessGroup::getVProcessGroup(i);
        lines << QStringLiteral("group %1:%2 %3")
                     .arg(group->getName(), group->getMemberRanks().toPaddedString(0),
                          i == 0 ? QString() : QString::number(group->getColor().rgb()));
    }
    lines << QStringLiteral("view %1").arg(panel.getCurrentViewAsString());
    return lines;
}

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Session &s = session();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString text = QString::fromUtf8(bytes.constData(), bytes.size());

    // From a session file.
    std::unique_ptr<KIVProcessGroupWidget> panel = freshPanel();
    if (!panel->Saveable::load(text)) {
        closePanel(std::move(panel));
        return 0;
    }
    const QStringList loaded = described(*panel);
    const QString saved = panel->Saveable::save();
    closePanel(std::move(panel));

    // From the file menu, in slices.
    const QString path = s.folder.path() + QStringLiteral("/groups.kgf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            fuzz::fail(QStringLiteral("the input is written to a file"));
    }
    panel = freshPanel();
    panel->loadGroupFile(path);
    for (int turns = 0; panel->isLoading(); ++turns) {
        fuzz::check(turns < 100000, "a group file load ends");
        QCoreApplication::processEvents();
    }
    const QStringList fromFile = described(*panel);
    fuzz::check(fromFile == loaded, "a group file reads alike from the menu and a session",
                joined(loaded), joined(fromFile));
    closePanel(std::move(panel));

    // Saved and read again.
    panel = freshPanel();
    fuzz::check(panel->Saveable::load(saved), "a saved group file reads back", saved);
    const QStringList again = described(*panel);
    fuzz::check(again == loaded, "a saved group file reads back to the same groups",
                joined(loaded) + QLatin1Char('\n') + saved, joined(again));
    const QString resaved = panel->Saveable::save();
    fuzz::check(resaved == saved, "a read group file saves to the same text", saved, resaved);
    closePanel(std::move(panel));
    return 0;
}
