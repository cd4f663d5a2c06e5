// The grouping of a merged call-tree node's external-code children: frames
// of libraries and system code, and frames without debug information, that
// the user cannot open.

#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/projectfilesqueries.h"

#include <QHash>
#include <QObject>
#include <QPair>

#include <vector>

namespace {

MultiSamplePSVModelItem *mergedChild(const PSVModelItem *node, int i)
{
    return static_cast<MultiSamplePSVModelItem *>(node->childAt(i));
}

// Whether a child stands for external code. A frame with a file and a line
// is the project's unless the index says otherwise (no index: it is); one
// without is external only when the settings say so.
bool isExternalFrame(const Position &position, const ProjectFilesQueries &files, bool askIndex,
                     bool noDebugIsExternal)
{
    if (position.file.isEmpty() || position.line < 1)
        return noDebugIsExternal;
    if (!askIndex)
        return false;
    const QString &file = position.file.toString();
    const QString local = files.localPath(file);
    return !files.isInternalFile(local.isEmpty() ? file : local);
}

} // namespace

void MultiSamplePSVModelItem::restructureExternalCodeChildren(const ExternalCodeContext &context)
{
    const int count = childCount();
    if (count == 0)
        return;
    const ExternalCodeSettings &settings = context.settings;
    const bool askIndex = context.files.canAsk();

    // Children that stay are only marked; the first one to go starts the
    // rebuild of the child list below.
    std::vector<char> goes(size_t(count), 0);
    bool anyGoes = false;
    for (int i = 0; i < count; ++i) {
        MultiSamplePSVModelItem *child = mergedChild(this, i);
        const bool external
            = isExternalFrame(child->position(), context.files, askIndex,
                              settings.treatNoDebugAsExternal);
        if (!external || settings.includeExternalInPsv) {
            child->mExternal = external;
            continue;
        }
        goes[size_t(i)] = 1;
        anyGoes = true;
    }
    if (!anyGoes)
        return;

    // One group per function and file, in the order their first child was
    // met; children leave through a rebuilt list, so that many external
    // children cost no more than a pass over them.
    using GroupKey = QPair<QString, QString>;
    QHash<GroupKey, MultiSamplePSVModelItem *> groupOf;
    QList<MultiSamplePSVModelItem *> groups;
    const bool regions = isRegionsDataEnabled();
    const QList<MultiSamplePSVModelItem *> before = takeChildren();
    for (int i = 0; i < before.size(); ++i) {
        MultiSamplePSVModelItem *child = before.at(i);
        if (!goes[size_t(i)]) {
            addChild(child);
            continue;
        }
        const Position &position = child->position();
        const GroupKey key {position.function, position.file.toString()};
        MultiSamplePSVModelItem *&group = groupOf[key];
        if (!group) {
            group = new MultiSamplePSVModelItem(getRoot(), None, mThreadType);
            group->setLibrary(child->library());
            group->m_position = Position(position.function, position.file, 0, -1, 0);
            groups.append(group);
        }
        // With regions the footprints of the child's whole subtree follow
        // below, its own among them: here only its totals, so that its own
        // footprints are not counted twice.
        group->addCoreAndThreadCounts(*child, regions
                                                  ? CoreAndThreadExclusions::ExcludeFootprintHashCounts
                                                  : CoreAndThreadExclusions::ExcludeNothing);
        group->addHitsAsArtificialNode(*child);
        if (regions)
            child->addAllFootprintsTo(*group);
        delete child;
    }
    for (MultiSamplePSVModelItem *group : qAsConst(groups)) {
        const bool hadFile = !group->m_position.file.isEmpty();
        const QString function = group->m_position.function;
        group->mDisplayName = function
            + (hadFile ? QObject::tr(" (external code)") : QObject::tr(" (no debug info)"));
        group->m_position = Position(function, PathString(), 0, -1, 0);
        group->mExternal = true;
        group->mHideExternalCodeItem = true;
        addChild(group);
    }
}
