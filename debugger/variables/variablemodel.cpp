#include "variablemodel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/protocol/responserelease.h"
#include "debugger/values/value.h"
#include "debugger/values/variablesresponse.h"
#include "variableactor.h"
#include "variableitem.h"

#include <QBrush>
#include <QColor>
#include <QPersistentModelIndex>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

void VariableModel::TagIndex::add(Variable *variable, int sourceRow)
{
    if (variable->tag() != 0 && !byTag.contains(variable->tag()))
        byTag.insert(variable->tag(), Entry {variable, sourceRow});
}

void VariableModel::TagIndex::remove(Variable *variable)
{
    auto it = byTag.find(variable->tag());
    if (it != byTag.end() && it->variable == variable)
        byTag.erase(it);
}

namespace {

const int ColumnCount = 2;

// A child's name for sorting: its text in place and its source row.
struct SortName
{
    const QChar *text;
    int size;
    int row;

    // The code unit at a position, -1 past the end (so shorter sorts first).
    int at(int position) const { return position < size ? text[position].unicode() : -1; }
};

// Names from the given position on, as QString's operator< compares them
// (UTF-16 code units), ties by source row.
bool lessFrom(const SortName &a, const SortName &b, int position)
{
    for (;; ++position) {
        const int x = a.at(position);
        const int y = b.at(position);
        if (x != y)
            return x < y;
        if (x < 0)
            return a.row < b.row;
    }
}

// Names sorted by code units, equal names in source order. A three-way
// radix quicksort: names of a common prefix (member_1, member_2, ...) are
// not compared from their start again at every level, as a comparison sort
// does. Its own stack: a long shared prefix must not run deep.
void sortNames(std::vector<SortName> &names)
{
    struct Range
    {
        int lo, hi, position;
    };
    std::vector<Range> pending {{0, int(names.size()), 0}};
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        if (r.hi - r.lo < 16) {
            for (int i = r.lo + 1; i < r.hi; ++i) {
                for (int j = i; j > r.lo && lessFrom(names[j], names[j - 1], r.position); --j)
                    std::swap(names[j], names[j - 1]);
            }
            continue;
        }
        const int a = names[r.lo].at(r.position);
        const int b = names[(r.lo + r.hi) / 2].at(r.position);
        const int c = names[r.hi - 1].at(r.position);
        const int pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        int lt = r.lo;
        int gt = r.hi;
        for (int i = r.lo; i < gt;) {
            const int unit = names[i].at(r.position);
            if (unit < pivot)
                std::swap(names[lt++], names[i++]);
            else if (unit > pivot)
                std::swap(names[i], names[--gt]);
            else
                ++i;
        }
        pending.push_back({r.lo, lt, r.position});
        pending.push_back({gt, r.hi, r.position});
        if (pivot >= 0) {
            pending.push_back({lt, gt, r.position + 1});
        } else {
            std::sort(names.begin() + lt, names.begin() + gt,
                      [](const SortName &x, const SortName &y) { return x.row < y.row; });
        }
    }
}

} // namespace

VariableModel::VariableModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    qRegisterMetaType<FontWeightAndStyle>("VariableModel::FontWeightAndStyle");
    sparklineTimer.setSingleShot(true);
    sparklineTimer.setInterval(1000);
    connect(&sparklineTimer, &QTimer::timeout, this, &VariableModel::requestSparklines);
    refreshEndTimer.setSingleShot(true);
    refreshEndTimer.setInterval(1);
    connect(&refreshEndTimer, &QTimer::timeout, this,
            &VariableModel::maybeReallyEndModelRefresh);
}

VariableModel::~VariableModel()
{
    // A pane closed over a large frame frees its rows on a worker.
    clearRoot();
}

void VariableModel::clearRoot()
{
    // Nothing may look at the old rows after: they are freed on a worker.
    QExplicitlySharedDataPointer<Response> shown(nestedOf(&m_root));
    m_root.clear();
    releaseOnPool(std::move(shown));
}

// The tree.

Variable *VariableModel::variableOf(const QModelIndex &index) const
{
    if (index.isValid() && index.model() == this)
        return static_cast<Variable *>(index.internalPointer());
    return const_cast<Variable *>(&m_root);
}

VariablesResponse *VariableModel::nestedOf(const Variable *variable) const
{
    if (!variable || variable->aggregateValues().empty())
        return nullptr;
    return variable->aggregateValues().front()->nested();
}

int VariableModel::childCount(const Variable *variable) const
{
    const VariablesResponse *nested = nestedOf(variable);
    return nested ? nested->getSize() : 0;
}

Variable *VariableModel::child(const Variable *parent, int sourceRow) const
{
    const VariablesResponse *nested = nestedOf(parent);
    if (!nested || sourceRow < 0 || sourceRow >= nested->getSize())
        return nullptr;
    return nested->getVariables()[size_t(sourceRow)].get();
}

int VariableModel::sourceRowOf(const Variable *parent, const Variable *variable) const
{
    const VariablesResponse *nested = nestedOf(parent);
    if (!nested)
        return -1;
    const auto &children = nested->getVariables();
    auto link = childToParent.find(variable);
    if (link != childToParent.end()) {
        const int hint = link->sourceRow;
        if (hint >= 0 && size_t(hint) < children.size() && children[size_t(hint)].get() == variable)
            return hint;
    }
    for (size_t row = 0; row < children.size(); ++row) {
        if (children[row].get() == variable) {
            if (link != childToParent.end())
                link->sourceRow = int(row);
            return int(row);
        }
    }
    return -1;
}

QModelIndex VariableModel::indexOfVariable(Variable *variable, int column) const
{
    auto link = childToParent.constFind(variable);
    if (link == childToParent.constEnd())
        return QModelIndex();
    const int sourceRow = sourceRowOf(link->parent, variable);
    const int row = mapFromSource(link->parent, sourceRow);
    if (row < 0)
        return QModelIndex();
    return createIndex(row, column, variable);
}

QModelIndex VariableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return QModelIndex();
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    Variable *p = variableOf(parent);
    const int count = childCount(p);
    if (row >= count)
        return QModelIndex();
    const int sourceRow = mapToSource(p, row);
    Variable *c = child(p, sourceRow);
    if (!c)
        return QModelIndex();
    childToParent.insert(c, ParentLink {p, sourceRow});
    return createIndex(row, column, c);
}

QModelIndex VariableModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    const auto *c = static_cast<const Variable *>(index.internalPointer());
    auto link = childToParent.constFind(c);
    if (link == childToParent.constEnd() || link->parent == &m_root)
        return QModelIndex();
    Variable *p = link->parent;
    auto grand = childToParent.constFind(p);
    if (grand == childToParent.constEnd())
        return QModelIndex();
    const int row = mapFromSource(grand->parent, sourceRowOf(grand->parent, p));
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, p);
}

int VariableModel::rowCount(const QModelIndex &parent) const
{
    // Members hang below the name cell only, as views expect of a tree.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return childCount(variableOf(parent));
}

int VariableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool VariableModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant VariableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    if (section == 0)
        return tr("Name");
    if (section == 1)
        return tr("Value");
    return QVariant();
}

QVariant VariableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int column = index.column();
    if (role == Qt::UserRole)
        return index.row();
    if (column != 0 && column != 1)
        return QVariant();
    const VariableItem item = variableItem(index);
    switch (role) {
    case Qt::DisplayRole:
        return column == 0 ? QVariant(item.displayName()) : QVariant(item.displayTextValue());
    case Qt::DecorationRole:
        return column == 1 ? QVariant(item.sparklinePixmap()) : QVariant();
    case Qt::EditRole:
        return column == 0 ? QVariant(item.name()) : QVariant(item.editString());
    case Qt::ToolTipRole:
        return item.toolTip();
    default:
        break;
    }
    if (column != 1)
        return QVariant();
    const bool differ = item.hasFullValue() && !item.hasUpcSharedType() && !item.allProcsEqual();
    if (role == Qt::UserRole + 1) {
        FontWeightAndStyle style;
        style.bold = item.changed();
        style.italic = differ;
        return QVariant::fromValue(style);
    }
    if (role == Qt::ForegroundRole) {
        const bool dark = KIVConfig::getInstance() && EditorConfig::isDarkTheme();
        if (item.changed())
            return QBrush(dark ? QColor(Qt::cyan) : QColor(Qt::darkBlue));
        if (differ)
            return QBrush(dark ? QColor(144, 238, 144) : QColor(Qt::darkGreen));
        if (item.hasFullValue() || item.hasUpcSharedType())
            return QVariant();
        return QBrush(Qt::darkGray);
    }
    return QVariant();
}

Qt::ItemFlags VariableModel::flags(const QModelIndex &index) const
{
    // The empty area: views and QAbstractItemModelTester take only the drop
    // flag from the root.
    if (!index.isValid())
        return m_canEditNames ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0) {
        flags |= Qt::ItemIsDragEnabled;
        if (m_canEditNames && !index.parent().isValid())
            flags |= Qt::ItemIsEditable;
    } else if (index.column() == 1) {
        const VariableItem item = variableItem(index);
        if (item.hasValue() && (item.actualLanguage() == LanguagePython || item.hasEditableValue()))
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool VariableModel::canFetchMore(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    const VariableItem item = variableItem(index);
    if (item.childCount() == 1 && item.hasElidedContents())
        return true;
    if (item.hasAutoDereferenceContents())
        return item.child(0).hasElidedContents();
    return false;
}

void VariableModel::fetchMore(const QModelIndex &index)
{
    // The root has no expression to evaluate (views ask anyway).
    if (!index.isValid() || index.model() != this)
        return;
    const QModelIndex name = index.sibling(index.row(), 0);
    Variable *variable = variableOf(name);
    VariableItemData &data = m_itemData[variable];
    if (data.fetchingMore())
        return;
    {
        const VariableItem item = variableItem(name);
        if (item.vectorElementCount() < 1 && item.hasAutoDereferenceContents()) {
            fetchMore(this->index(0, 0, name));
            return;
        }
    }
    data.setFetchingMore(true);
    int stripDepth = 0;
    const QString expression
        = variableItem(name).expression(VariableItem::IncludeItemSettings, &stripDepth);
    // The same fetch is not repeated; as nothing is then outstanding, no
    // busy mark stays behind to block the row's next, changed fetch.
    if (expression == data.lastFetchingMoreExpression()
        && stripDepth == data.lastFetchingMoreStripDepth()) {
        data.setFetchingMore(false);
        return;
    }
    if (!m_actor) {
        // Nothing can answer: count nothing, so that a refresh still ends.
        data.setFetchingMore(false);
        return;
    }
    data.setLastFetchingMoreExpression(expression, stripDepth);
    ++m_pendingFetches;
    m_actor->fetchMore(name, expression, stripDepth);
}

// Sorting.

const VariableModel::SortOrder &VariableModel::sortOrder(const Variable *variable) const
{
    auto it = m_sortedChildren.find(variable);
    if (it != m_sortedChildren.end())
        return *it;
    SortOrder order;
    const VariablesResponse *nested = nestedOf(variable);
    const int n = nested ? nested->getSize() : 0;
    std::vector<SortName> names;
    names.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QString &name = nested->getVariables()[size_t(i)]->name();
        names.push_back({name.constData(), name.size(), i});
    }
    sortNames(names);
    order.order.reserve(n);
    order.shownRow.resize(n);
    for (int shown = 0; shown < n; ++shown) {
        order.order.append(names[size_t(shown)].row);
        order.shownRow[names[size_t(shown)].row] = shown;
    }
    return *m_sortedChildren.insert(variable, std::move(order));
}

QList<int> VariableModel::sortChildren(const Variable *variable) const
{
    return sortOrder(variable).order;
}

int VariableModel::mapToSource(const Variable *parent, int row) const
{
    if (!m_sortMembersAlphabetically)
        return row;
    return sortOrder(parent).order.value(row, -1);
}

int VariableModel::mapFromSource(const Variable *parent, int row) const
{
    if (!m_sortMembersAlphabetically)
        return row;
    return sortOrder(parent).shownRow.value(row, -1);
}

void VariableModel::setSortMembersAlphabetically(bool sort)
{
    if (sort == m_sortMembersAlphabetically)
        return;
    m_sortMembersAlphabetically = sort;
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    endResetModel();
}

// Caches.

void VariableModel::getAllVariableChildren(QSet<Variable *> *children, Variable *variable) const
{
    if (!children || !variable)
        return;
    // A walk of its own stack: answers may nest deep.
    std::vector<const Variable *> pending {variable};
    while (!pending.empty()) {
        const Variable *v = pending.back();
        pending.pop_back();
        for (const auto &value : v->aggregateValues()) {
            if (!value->nested())
                continue;
            for (const auto &c : value->nested()->getVariables()) {
                children->insert(c.get());
                pending.push_back(c.get());
            }
        }
    }
}

void VariableModel::appendDescendants(std::vector<Variable *> &into, const Variable *variable,
                                      std::vector<const Variable *> &pending)
{
    // The walk of getAllVariableChildren, into lists the caller reuses;
    // each variable is listed once, as it has one parent.
    pending.assign(1, variable);
    while (!pending.empty()) {
        const Variable *v = pending.back();
        pending.pop_back();
        for (const auto &value : v->aggregateValues()) {
            if (!value->nested())
                continue;
            for (const auto &c : value->nested()->getVariables()) {
                into.push_back(c.get());
                pending.push_back(c.get());
            }
        }
    }
}

void VariableModel::removeChildrenFromChildToParentAndItemData(Variable *variable)
{
    forgetDescendants(variable);
}

void VariableModel::forgetDescendants(Variable *variable)
{
    QSet<Variable *> children;
    getAllVariableChildren(&children, variable);
    for (Variable *c : qAsConst(children))
        forgetVariable(c);
}

void VariableModel::forgetVariable(Variable *variable)
{
    // The sort order too: a freed record's address may come back.
    childToParent.remove(variable);
    m_itemData.erase(variable);
    m_sortedChildren.remove(variable);
}

void VariableModel::clearNonPersistentDataExceptRoot()
{
    childToParent.clear();
    m_itemData.clear();
    m_sortedChildren.clear();
}

void VariableModel::beginResetModel()
{
    clearNonPersistentDataExceptRoot();
    QAbstractItemModel::beginResetModel();
}

// Population.

Value *VariableModel::makeHolder(Variable *variable)
{
    if (!variable->aggregateValues().empty())
        return variable->aggregateValues().front().get();
    std::unique_ptr<Value> holder;
    if (!variable->scalarValues().empty())
        holder.reset(variable->scalarValues().begin()->second->clone());
    else
        holder = std::make_unique<Value>();
    // Filed as an aggregate only with a nested list.
    QExplicitlySharedDataPointer<VariablesResponse> empty(new VariablesResponse);
    holder->setNested(empty.data());
    variable->clearValues();
    Value *raw = holder.get();
    variable->addValue(std::move(holder));
    return raw;
}

namespace {
// The links from a variable up to the root, to put back after a reset.
template<typename Links> Links ancestry(const Links &links, const void *variable)
{
    Links chain;
    auto it = links.constFind(static_cast<const Variable *>(variable));
    while (it != links.constEnd()) {
        chain.insert(it.key(), it.value());
        it = links.constFind(it->parent);
    }
    return chain;
}
} // namespace

void VariableModel::populate(VariablesResponse *response, const QModelIndex &parent)
{
    QExplicitlySharedDataPointer<VariablesResponse> taken(response ? response
                                                                   : new VariablesResponse);
    Variable *p = variableOf(parent);
    const auto links = ancestry(childToParent, p);
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    Value *holder = makeHolder(p);
    // The rows shown before: a large frame's take long to free, so they go
    // on a worker once no row of the model points into them.
    QExplicitlySharedDataPointer<Response> shownBefore(holder->nested());
    holder->setNested(taken.data());
    holder->setLanguage(taken->getLanguage());
    taken->retag(m_nextTag);
    endResetModel();
    releaseOnPool(std::move(shownBefore));
    for (auto it = links.constBegin(); it != links.constEnd(); ++it)
        childToParent.insert(it.key(), it.value());
    evaluateAndExpireChildren(parent, EvaluateAndExpire);
}

void VariableModel::buildTagIndex(TagIndex &tags, Variable *parent, bool linkRows,
                                  const VariablesResponse *answer) const
{
    tags.parent = parent;
    tags.byTag.clear();
    // At least the parent's own rows, each mostly of its own tag.
    tags.byTag.reserve(childCount(parent));
    const auto holds = [answer](const Variable *variable) {
        for (const auto &value : variable->aggregateValues()) {
            if (value->nested() == answer)
                return true;
        }
        return false;
    };
    tags.holdsAnswer = answer && holds(parent);
    // Depth first in shown order, with an explicit stack: each row, then
    // its subtree, before the next row.
    struct Step
    {
        Variable *parent;
        int shownRow;
    };
    std::vector<Step> stack {{parent, 0}};
    while (!stack.empty()) {
        Step &step = stack.back();
        if (step.shownRow >= childCount(step.parent)) {
            stack.pop_back();
            continue;
        }
        const int sourceRow = mapToSource(step.parent, step.shownRow++);
        Variable *c = child(step.parent, sourceRow);
        if (!c)
            continue;
        if (linkRows)
            childToParent.insert(c, ParentLink {step.parent, sourceRow});
        tags.add(c, step.parent == parent ? sourceRow : -1);
        if (answer && holds(c))
            tags.holdsAnswer = true;
        stack.push_back({c, 0});
    }
}

void VariableModel::populateFromTags(VariablesResponse *response, const QModelIndex &parent)
{
    if (!response)
        return;
    Variable *p = variableOf(parent);
    const auto links = ancestry(childToParent, p);
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    for (auto it = links.constBegin(); it != links.constEnd(); ++it)
        childToParent.insert(it.key(), it.value());
    TagIndex tags;
    buildTagIndex(tags, p, false, response);
    // When every tag names one of the parent's own rows (as the answer to
    // a list of expressions does) and nothing refers to their members, no
    // match looks below another's target and no member needs forgetting:
    // the walks of the members a match takes away and brings are left
    // out. In a large pane they cost a cache miss at nearly every step.
    const bool rowsOnly = !tags.holdsAnswer && m_itemData.empty()
        && childToParent.size() == links.size()
        && std::all_of(response->getVariables().cbegin(), response->getVariables().cend(),
                       [&tags](const auto &v) { return v->tag() == 0 || tags.namesRow(v->tag()); });
    // Only settings of the user's below a row (their keys hold a "/") need
    // the targets found again after the reset; without them no row is
    // linked or listed (views link the rows they show as they ask for
    // them), which keeps a large answer's work to its own rows. A target
    // among the parent's rows is linked as it is matched; one below them
    // needs the rows above it linked.
    const bool settings
        = std::any_of(persistentItemData.cbegin(), persistentItemData.cend(),
                      [](const auto &entry) { return entry.first.contains(QLatin1Char('/')); });
    if (settings && !rowsOnly)
        buildTagIndex(tags, p, true, response);
    std::vector<Variable *> matched;
    // The members that went with a match, each with the number of matches
    // made before it went: an earlier match inside a later one goes with
    // it. Sorted out once at the end, not at every match.
    QHash<const Variable *, int> gone;
    std::vector<Variable *> members;
    std::vector<const Variable *> pending;
    // The values the matches replace: a large answer's take long to free,
    // so they go on a worker once no row points into them.
    auto *replacedList = new VariablesResponse;
    QExplicitlySharedDataPointer<Response> replaced(replacedList);
    for (const auto &v : response->getVariables()) {
        // Tag 0 is no tag: it would match the root and wipe the pane.
        if (v->tag() == 0)
            continue;
        Variable *target = tags.find(v->tag());
        if (!target || target == v.get())
            continue;
        if (!rowsOnly) {
            members.clear();
            appendDescendants(members, target, pending);
            if (std::find(members.cbegin(), members.cend(), v.get()) != members.cend())
                continue;
            for (Variable *c : members) {
                tags.remove(c);
                forgetVariable(c);
                if (settings)
                    gone.insert(c, int(matched.size()));
            }
        }
        auto *old = new Variable;
        old->takeValues(*target);
        replacedList->addVariable(old);
        target->clearValuesAndStatistics();
        target->takeValues(*v);
        // Its order was made for the old members.
        m_sortedChildren.remove(target);
        if (rowsOnly && settings)
            childToParent.insert(target, ParentLink {p, tags.byTag.value(v->tag()).sourceRow});
        if (!rowsOnly) {
            members.clear();
            appendDescendants(members, target, pending);
            for (Variable *c : members)
                tags.add(c);
        }
        if (settings)
            matched.push_back(target);
    }
    if (rowsOnly && m_sortedChildren.size() > 1) {
        // The orders of the members that went, not walked: their addresses
        // may come back. The parent's rows stay, and so does their order.
        const SortOrder own = m_sortedChildren.take(p);
        m_sortedChildren.clear();
        if (!own.order.isEmpty())
            m_sortedChildren.insert(p, own);
    }
    endResetModel();
    releaseOnPool(std::move(replaced));
    // Without settings of the user's there is nothing below any target to
    // fetch again or to expire.
    if (!settings)
        return;
    // The links of the new members come as the views ask; the targets'
    // own were kept. A pass may fetch and so change the tree: persistent
    // indexes follow that. Only a target with settings below it has a
    // pass to make.
    QList<QPersistentModelIndex> targets;
    for (size_t i = 0; i < matched.size(); ++i) {
        Variable *target = matched[i];
        // Gone with a later match (an address freed then may have come back
        // for a later match, which stays).
        const auto went = gone.constFind(target);
        if (went != gone.cend() && size_t(*went) > i)
            continue;
        if (!hasSettingsBelow(keyForVariable(target)))
            continue;
        if (target == p)
            targets.append(QPersistentModelIndex(parent));
        else
            targets.append(QPersistentModelIndex(indexOfVariable(target)));
    }
    for (const QPersistentModelIndex &target : qAsConst(targets)) {
        if (target.isValid())
            evaluateAndExpireChildren(target, EvaluateAndExpire);
    }
}

void VariableModel::takeValue(const QModelIndex &index, Variable *source)
{
    if (!index.isValid() || index.model() != this || !source)
        return;
    Variable *target = variableOf(index);
    if (target == source)
        return;
    QSet<Variable *> old;
    getAllVariableChildren(&old, target);
    if (old.contains(source))
        return;
    const QModelIndex name = index.sibling(index.row(), 0);
    const QModelIndex value = index.sibling(index.row(), 1);
    const int n = childCount(target);
    if (n >= 1)
        beginRemoveRows(name, 0, n - 1);
    for (Variable *c : qAsConst(old))
        forgetVariable(c);
    target->clearValuesAndStatistics();
    // The old order must not map the rows announced next.
    m_sortedChildren.remove(target);
    if (n >= 1)
        endRemoveRows();
    emit dataChanged(value, value);
    const int m = childCount(source);
    if (m >= 1)
        beginInsertRows(name, 0, m - 1);
    auto data = m_itemData.find(target);
    if (data != m_itemData.end()) {
        const bool fetching = data->second.fetchingMore();
        const QString expression = data->second.lastFetchingMoreExpression();
        const int stripDepth = data->second.lastFetchingMoreStripDepth();
        m_itemData.erase(data);
        if (fetching)
            m_itemData[target].setLastFetchingMoreExpression(expression, stripDepth);
    }
    target->takeValues(*source);
    m_sortedChildren.remove(target);
    if (m >= 1)
        endInsertRows();
    emit dataChanged(value, value);
    m_sortedChildren.remove(target);
    if (hasChildren(name))
        evaluateAndExpireChildren(name, EvaluateAndExpire);
}

void VariableModel::clear()
{
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    clearRoot();
    persistentItemData.clear();
    endResetModel();
}

void VariableModel::clearNonPersistentData()
{
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    clearRoot();
    endResetModel();
}

void VariableModel::clearTopLevelValues()
{
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    // The root's scalar values go, its holder stays: a new holder shares
    // the nested list of the old one.
    if (!m_root.scalarValues().empty()) {
        QExplicitlySharedDataPointer<VariablesResponse> nested(nestedOf(&m_root));
        std::unique_ptr<Value> holder;
        if (nested) {
            const Value &old = *m_root.aggregateValues().front();
            holder = std::make_unique<Value>(old.text(), nullptr, old.type(), old.rttiType(),
                                             old.language());
            holder->setNested(nested.data());
        }
        m_root.clearValues();
        if (holder)
            m_root.addValue(std::move(holder));
    }
    if (VariablesResponse *nested = nestedOf(&m_root)) {
        for (const auto &v : nested->getVariables())
            v->clearValuesAndStatistics();
    }
    endResetModel();
}

// The refresh cycle.

void VariableModel::startRefresh()
{
    if (!m_refreshing)
        emit modelAboutToBeRefreshed();
    m_refreshing = true;
    // An end still due belongs to the refresh this one replaces: it must not
    // end this one before its answer is in.
    refreshEndTimer.stop();
    sparklineTimer.stop();
    if (m_actor)
        m_actor->refresh();
    else
        endModelRefresh(); // nothing will answer: the cycle ends empty
}

void VariableModel::refresh()
{
    startRefresh();
}

void VariableModel::refreshBusy()
{
    const int rows = rowCount();
    for (int row = 0; row < rows && row < rowCount(); ++row) {
        const QModelIndex name = index(row, 0);
        if (variableItem(name).hasUpcBusyError())
            fetchMore(name);
    }
}

void VariableModel::endModelRefresh()
{
    if (!m_refreshing)
        return;
    emit modelAboutToFinishRefresh();
    refreshEndTimer.start();
}

void VariableModel::endFetchMore(const QModelIndex &parent)
{
    // A fetch that ended without an answer must not block the row's next
    // one (the last expression still keeps the same one from repeating).
    // The pointer is only compared, never followed.
    if (parent.isValid() && parent.model() == this) {
        auto data = m_itemData.find(static_cast<const Variable *>(parent.internalPointer()));
        if (data != m_itemData.end())
            data->second.setFetchingMore(false);
    }
    // An end too many would keep every later refresh from ending.
    if (m_pendingFetches > 0)
        --m_pendingFetches;
    if (m_pendingFetches == 0 && m_refreshing)
        endModelRefresh();
}

void VariableModel::maybeReallyEndModelRefresh()
{
    if (!m_refreshing || m_pendingFetches != 0)
        return;
    m_refreshing = false;
    evaluateAndExpireChildren(QModelIndex(), ExpireOnly);
    sparklineTimer.start();
    emit modelRefreshed();
}

// Items, keys and lookups.

VariableItem VariableModel::variableItem(const QModelIndex &index) const
{
    const Variable *variable = variableOf(index);
    const VariableItemData *data = nullptr;
    auto found = m_itemData.find(variable);
    if (found != m_itemData.end())
        data = &found->second;
    const VariablePersistentItemData *persistent = nullptr;
    if (!persistentItemData.empty()) {
        auto it = persistentItemData.find(keyForIndex(index));
        if (it != persistentItemData.end())
            persistent = &it->second;
    }
    const QModelIndex itemIndex = index.model() == this ? index : QModelIndex();
    return VariableItem(this, itemIndex, variable, data, persistent);
}

QString VariableModel::keyForVariable(const Variable *variable) const
{
    // The names from the row up; a top-level row's key shares its name's
    // text, with nothing to allocate.
    QVarLengthArray<const QString *, 8> names;
    const Variable *top = nullptr;
    auto it = childToParent.constFind(variable);
    while (variable != &m_root && it != childToParent.constEnd()) {
        names.append(&variable->name());
        top = variable;
        variable = it->parent;
        it = childToParent.constFind(variable);
    }
    QString key;
    if (names.size() == 1) {
        key = *names.front();
    } else if (names.size() > 1) {
        QStringList path;
        path.reserve(names.size());
        for (int i = names.size() - 1; i >= 0; --i)
            path << *names[i];
        key = path.join(QLatin1Char('/'));
    }
    if (m_includeTagInKeys)
        key.prepend(QStringLiteral("%1_").arg(top ? top->tag() : 0));
    return key;
}

bool VariableModel::hasSettingsBelow(const QString &key) const
{
    const QString prefix = key + QLatin1Char('/');
    const auto it = persistentItemData.lower_bound(prefix);
    return it != persistentItemData.end() && it->first.startsWith(prefix);
}

QString VariableModel::keyForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return m_includeTagInKeys ? QStringLiteral("0_") : QString();
    return keyForVariable(variableOf(index));
}

QModelIndex VariableModel::indexForKey(const QString &key, const QModelIndex &parent) const
{
    QModelIndex at = parent;
    QStringView rest(key);
    for (;;) {
        const int slash = rest.indexOf(QLatin1Char('/'));
        const QStringView section = slash < 0 ? rest : rest.left(slash);
        const int rows = rowCount(at);
        QModelIndex found;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex candidate = index(row, 0, at);
            if (variableOf(candidate)->name() == section) {
                found = candidate;
                break;
            }
        }
        if (!found.isValid() || slash < 0)
            return found;
        at = found;
        rest = rest.mid(slash + 1);
    }
}

QModelIndex VariableModel::findVariableByTag(int tag, const QModelIndex &parent) const
{
    Variable *p = variableOf(parent);
    if (p->tag() == tag)
        return parent.isValid() ? parent.sibling(parent.row(), 0) : parent;
    TagIndex tags;
    buildTagIndex(tags, p);
    Variable *found = tags.byTag.value(tag).variable;
    return found ? indexOfVariable(found) : QModelIndex();
}

bool VariableModel::expressionIsNested(const QModelIndex &index) const
{
    return index.isValid() && parent(index).isValid();
}

void VariableModel::evaluateAndExpireChildren(const QModelIndex &parent,
                                              EvaluateAndExpireChildrenAction action)
{
    if (!parent.isValid()) {
        if (action != EvaluateAndExpire || persistentItemData.empty())
            return;
        for (int row = 0; row < rowCount(); ++row) {
            const QModelIndex name = index(row, 0);
            if (persistentItemData.count(keyForIndex(name)))
                fetchMore(name);
        }
        return;
    }
    const QModelIndex at = parent.sibling(parent.row(), 0);
    const QString key = keyForIndex(at);
    const QString prefix = key + QLatin1Char('/');
    // Looked up again after every step: a fetch may answer at once and
    // change the table under an iterator. The first step starts at the
    // prefix, not at the key: "a+b" comes between "a" and "a/m".
    QString cursor;
    for (;;) {
        auto it = cursor.isNull() ? persistentItemData.lower_bound(prefix)
                                  : persistentItemData.upper_bound(cursor);
        if (it == persistentItemData.end() || !it->first.startsWith(prefix))
            return;
        const QString entry = it->first;
        const QString rest = entry.mid(prefix.size());
        const QString childName = rest.section(QLatin1Char('/'), 0, 0);
        if (indexForKey(childName, at).isValid()) {
            cursor = entry;
            if (action == EvaluateAndExpire) {
                const QModelIndex target = indexForKey(rest, at);
                if (target.isValid())
                    fetchMore(target);
            }
            continue;
        }
        const QString childPrefix = prefix + childName + QLatin1Char('/');
        it = persistentItemData.erase(it);
        while (it != persistentItemData.end() && it->first.startsWith(childPrefix))
            it = persistentItemData.erase(it);
    }
}

// Expressions and edits.

void VariableModel::insertVariable(int row, const QString &name, const QString &type,
                                   LanguageTag language, const QModelIndex &parent,
                                   const VariablePersistentItemData *settings)
{
    if (parent.isValid() && (parent.model() != this || parent.column() != 0))
        return;
    Variable *p = variableOf(parent);
    const int count = childCount(p);
    const int sourceRow = row < 0 || row > count ? count : row;
    // Where the row shows: in source order, or among the sorted names.
    int shownRow = sourceRow;
    if (m_sortMembersAlphabetically) {
        shownRow = 0;
        for (int i = 0; i < count; ++i) {
            const int after = i < sourceRow ? i : i + 1;
            const QString &other = child(p, i)->name();
            if (other < name || (other == name && after < sourceRow))
                ++shownRow;
        }
    }
    beginInsertRows(parent, shownRow, shownRow);
    Value *holder = makeHolder(p);
    if (!holder->nested()) {
        QExplicitlySharedDataPointer<VariablesResponse> empty(new VariablesResponse);
        holder->setNested(empty.data());
    }
    VariablesResponse *nested = holder->nested();
    const int tag = m_nextTag++;
    nested->insertVariable(sourceRow, name, nullptr, QString(), type, QString(), language, tag,
                           PointerLocation::NotPointer);
    m_sortedChildren.remove(p);
    Variable *variable = child(p, sourceRow);
    if (variable) {
        childToParent.insert(variable, ParentLink {p, sourceRow});
        if (settings)
            persistentItemData[keyForVariable(variable)] = *settings;
    }
    endInsertRows();
}

void VariableModel::addExpression(const QString &expression, const QModelIndex &parent)
{
    insertExpression(-1, expression, parent);
}

void VariableModel::insertExpression(int row, const QString &expression, const QModelIndex &parent)
{
    insertVariable(row, expression, QString(), LanguageAuto, parent);
}

void VariableModel::deleteExpression(int row, const QModelIndex &parent)
{
    if (parent.isValid() && parent.model() != this)
        return;
    if (row < 0 || row >= rowCount(parent))
        return;
    const QModelIndex item = index(row, 0, parent);
    Variable *p = variableOf(parent);
    Variable *variable = variableOf(item);
    const QString key = keyForIndex(item);
    const int sourceRow = mapToSource(p, row);
    // The row goes with its whole subtree in one removal.
    beginRemoveRows(parent, row, row);
    forgetDescendants(variable);
    variable->clear();
    std::unique_ptr<Variable> removed = nestedOf(p)->deleteVariable(sourceRow);
    forgetVariable(variable);
    m_sortedChildren.remove(p);
    const QString descendants = key + QLatin1Char('/');
    auto it = persistentItemData.lower_bound(key);
    if (it != persistentItemData.end() && it->first == key)
        it = persistentItemData.erase(it);
    it = persistentItemData.lower_bound(descendants);
    while (it != persistentItemData.end() && it->first.startsWith(descendants))
        it = persistentItemData.erase(it);
    endRemoveRows();
}

void VariableModel::setExpression(const QModelIndex &index, const QString &expression)
{
    if (!index.isValid() || index.model() != this)
        return;
    variableOf(index)->setName(expression);
    const QModelIndex name = index.sibling(index.row(), 0);
    emit dataChanged(name, name);
    emit nameEdited(name);
}

void VariableModel::valueChanged(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != this)
        return;
    const QModelIndex value = index.sibling(index.row(), 1);
    emit dataChanged(value, value);
    emit valueEdited(value);
}

void VariableModel::setType(const QModelIndex &index, const QString &type)
{
    if (!index.isValid() || index.model() != this)
        return;
    Value *value = variableOf(index)->firstValue();
    if (!value)
        return;
    value->setType(type);
    emit dataChanged(index, index);
}

void VariableModel::requestType(const QModelIndex &index)
{
    if (!m_actor || !index.isValid() || index.model() != this)
        return;
    m_actor->requestType(
        index, variableItem(index).expression(VariableItem::IncludeItemSettings, nullptr));
}

// Overrides.

VariablePersistentItemData &VariableModel::persistentDataFor(const QModelIndex &index, QString *key)
{
    *key = keyForIndex(index);
    return persistentItemData[*key];
}

void VariableModel::persistentDataChanged(const QModelIndex &index, const QString &key)
{
    removePersistentItemDataIfPossible(key);
    fetchMore(index);
}

void VariableModel::setOverrideType(const QModelIndex &index, const QString &type)
{
    if (!index.isValid() || index.model() != this)
        return;
    QString key;
    persistentDataFor(index, &key).setOverrideType(type);
    persistentDataChanged(index, key);
}

void VariableModel::setOverrideLanguage(const QModelIndex &index, LanguageTag language)
{
    if (!index.isValid() || index.model() != this)
        return;
    QString key;
    persistentDataFor(index, &key).setOverrideLanguage(language);
    persistentDataChanged(index, key);
}

void VariableModel::setOverrideTypeAndLanguage(const QModelIndex &index, const QString &type,
                                               LanguageTag language)
{
    if (!index.isValid() || index.model() != this)
        return;
    QString key;
    VariablePersistentItemData &data = persistentDataFor(index, &key);
    data.setOverrideType(type);
    data.setOverrideLanguage(language);
    persistentDataChanged(index, key);
}

void VariableModel::setViewMode(const QModelIndex &index, ViewMode mode)
{
    if (!index.isValid() || index.model() != this)
        return;
    QString key;
    persistentDataFor(index, &key).setViewMode(mode);
    persistentDataChanged(index, key);
}

void VariableModel::setVectorElementCount(const QModelIndex &index, int count)
{
    if (!index.isValid() || index.model() != this)
        return;
    QString key;
    persistentDataFor(index, &key).setVectorElementCount(count);
    persistentDataChanged(index, key);
}

void VariableModel::removePersistentItemDataIfPossible(const QString &key)
{
    auto it = persistentItemData.find(key);
    if (it != persistentItemData.end() && it->second.containsOnlyDefaultData())
        persistentItemData.erase(it);
}
