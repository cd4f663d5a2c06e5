/*
 * Shows a tree of SPE items to Qt views without copying it: index puts the item's pointer into
 * each model index, and parent, rowCount and data get it back through modelItem and read the tree
 * directly. The root stands for the invalid index, so its children are the top-level rows.
 * setSPEModel changes the tree inside a model reset, and configChanged refreshes the font and
 * colour that data hands out. Since indexes hold raw pointers, a tree must stay alive as long as
 * it is set here.
 */
#include "profiler/analysis/spetreeviewmodel.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "profiler/analysis/specolourallocator.h"
#include "profiler/analysis/speglyphdata.h"
#include "profiler/analysis/spemodelitem.h"

#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>

namespace {

const EditorConfig *editorConfig()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getEditorConfig() : nullptr;
}

} // namespace

SPETreeViewModel::SPETreeViewModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    registerSPEGlyphDataType();
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(EditorConfig::EDITOR, this, SLOT(configChanged(QString)));
    // The listener is only for later changes, so the first font and colour are set by a direct
    // call.
    configChanged(EditorConfig::EDITOR);
}

void SPETreeViewModel::setSPEModel(SPEModelRootItem *root)
{
    beginResetModel();
    mRoot = root;
    // The colour depends on the table's index and name, so this runs once mRoot is set and before
    // the reset ends, when views read the model again. A null root leaves the model without rows.
    configChanged(EditorConfig::EDITOR);
    endResetModel();
}

void SPETreeViewModel::configChanged(const QString &group)
{
    if (group != EditorConfig::EDITOR)
        return;
    const EditorConfig *editor = editorConfig();
    QFont font;
    if (editor)
        font.setFamily(editor->getFontFamily());
    // One point larger than the application's font: 9 gives 10.
    font.setPointSize(QGuiApplication::font().pointSize() + 1);
    mSourceFont = font;
    mTableColour = mRoot ? SPEColourAllocator::colourForTable(mRoot->tableIndex(),
                                                             mRoot->tableName(), editor)
                         : SPEColourAllocator::colourForTable(-1, QString(), editor);
}

SPEModelItem *SPETreeViewModel::modelItem(const QModelIndex &index) const
{
    // Another model's index, such as a proxy's, may carry a pointer of another meaning, so it is
    // refused rather than cast; it has to be mapped to this model first.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<SPEModelItem *>(index.internalPointer());
}

SPEModelItem *SPETreeViewModel::itemOrRoot(const QModelIndex &parent) const
{
    // Children hang off the first column only, as views expect.
    if (parent.isValid() && parent.column() != 0)
        return nullptr;
    return parent.isValid() ? modelItem(parent) : mRoot;
}

QModelIndex SPETreeViewModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return QModelIndex();
    const SPEModelItem *item = itemOrRoot(parent);
    if (!item)
        return QModelIndex();
    if (row >= item->childCount()) {
        qDebug().nospace() << "(SPETreeViewModel::index) Requested row " << row << " but only "
                           << item->childCount() << " children available";
        return QModelIndex();
    }
    return createIndex(row, column, item->child(row));
}

QModelIndex SPETreeViewModel::parent(const QModelIndex &index) const
{
    const SPEModelItem *item = modelItem(index);
    if (!item)
        return QModelIndex();
    SPEModelItem *p = item->getParent();
    // Top-level rows get the invalid index, as the root has none. Other parents get column 0,
    // because itemOrRoot finds children only there.
    if (!p || p == mRoot)
        return QModelIndex();
    return createIndex(p->rowInParent(), 0, p);
}

int SPETreeViewModel::rowCount(const QModelIndex &parent) const
{
    const SPEModelItem *item = itemOrRoot(parent);
    return item ? item->childCount() : 0;
}

int SPETreeViewModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool SPETreeViewModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QString SPETreeViewModel::cellText(const SPEModelItem &item, int column)
{
    const Position &position = item.position();
    const bool hasLine = !position.file.isEmpty() && position.line > 0;
    switch (column) {
    case FunctionColumn:
        return position.function;
    case PositionColumn:
        if (!hasLine)
            return QString(QLatin1String(""));
        return tr("%1:%2").arg(position.file.fileName().trimmed()).arg(position.line);
    case SourceColumn:
        // A text that is set wins even when empty. Without one the cell gives the reason: first a
        // missing file or line, then a source that was not found.
        if (item.hasSourceLines())
            return item.sourceLine();
        if (!hasLine)
            return position.function.isEmpty() ? tr("(no debug info)")
                                                : tr("%1 (no debug info)").arg(position.function);
        return tr("Source file not found: %1").arg(position.file.toString());
    case SamplesColumn:
        return item.hits().toStringDp(1);
    case LibraryColumn:
        return item.libraryName();
    default:
        return QString();
    }
}

QVariant SPETreeViewModel::data(const QModelIndex &index, int role) const
{
    const SPEModelItem *item = modelItem(index);
    if (!item || !mRoot || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The row's value travels with the table's maxHits and display name in one variant, so
        // whoever draws the bar needs no access to the root.
        if (column == BarColumn)
            return QVariant::fromValue(
                SPEGlyphData {item->hits(), mRoot->maxHits(), mRoot->tableDisplayName()});
        return cellText(*item, column);
    case Qt::FontRole:
        return column == SourceColumn ? mSourceFont : QFont();
    case Qt::DecorationRole:
        return column == BarColumn ? QVariant(mTableColour) : QVariant();
    default:
        return QVariant();
    }
}

QVariant SPETreeViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case FunctionColumn:
            return tr("Function");
        case BarColumn:
            return QString(QLatin1String(""));
        case PositionColumn:
            return tr("Position");
        case SourceColumn:
            return tr("Source");
        case SamplesColumn:
            return tr("Samples");
        case LibraryColumn:
            return tr("Library");
        default:
            break;
        }
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags SPETreeViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QModelIndex SPETreeViewModel::findItem(const Position &position, const QModelIndex &parent) const
{
    // For an invalid parent modelItem gives null, so the search starts with the root's rows.
    if (const SPEModelItem *item = modelItem(parent)) {
        if (item->position().function == position.function
            && PathString::fileNamesEqual(item->position().file, position.file))
            return parent;
    }
    const SPEModelItem *item = itemOrRoot(parent);
    if (!item)
        return QModelIndex();
    for (int row = 0; row < item->childCount(); ++row) {
        // The child index is built in column 0, since a row in another column has no children to
        // descend into. An invalid result means neither that row nor its subtree matched, and the
        // loop goes on to the next.
        const QModelIndex found = findItem(position, index(row, 0, parent));
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

int SPETreeViewModel::getColumnWidth(int column, const QFontMetrics &metrics)
{
    // Indexed by Column, so the order has to follow the enum. With fewer texts than columns this
    // would still compile and leave null pointers at the end.
    static const char *const samples[ColumnCount] = {
        "A_long_class_name::some_long_function_name",
        "CUDA THREADS",
        "AReasonablyLongFileName:555",
        "",
        "MMMMMMM",
        "AModeratelyLongLibrary.so",
    };
    if (column < 0 || column >= ColumnCount)
        return 0;
    return metrics.horizontalAdvance(QLatin1String(samples[column]));
}

QFont SPETreeViewModel::getFont(const QModelIndex &index) const
{
    // The same choice as data makes for Qt::FontRole; an invalid index has column -1 and gets the
    // default font.
    return index.column() == SourceColumn ? mSourceFont : QFont();
}
