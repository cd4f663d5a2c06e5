/*
 * Holds the signals as a flat table and edits their actions through a combo box. The actions are
 * kept by signal name, not by row, so they follow their signals when sort() reorders the rows.
 * When the user picks an item, the delegate emits commitData, the view calls setModelData(), and
 * that passes "ignore", "stop" or an empty string to setData(), where empty removes the entry. The
 * combo box's item order is shared knowledge of createEditor(), setEditorData() and setModelData()
 * and must change in all three together.
 */
#include "debugger/control/signaldispositionmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {

// These are the words stored in the table and exchanged with the dialog's callers, so they are
// never translated; the texts on screen come from tr().
const char IgnoreDisposition[] = "ignore";
const char StopDisposition[] = "stop";

// The number of a numbered signal (SIG34: 34); -1 for a named one.
int signalNumber(const QString &name)
{
    // Position 3 is the first character after "SIG". SIGHUP has an H there and counts as named,
    // while SIG34 goes on to be parsed.
    if (name.size() < 4 || !name.at(3).isDigit())
        return -1;
    bool ok = false;
    // The whole rest must be a number: "34" gives 34, but "3A" fails and yields -1.
    const int number = name.midRef(3).toInt(&ok);
    return ok ? number : -1;
}

bool signalOrderLess(const Signal &a, const Signal &b)
{
    const int na = signalNumber(a.shortName);
    const int nb = signalNumber(b.shortName);
    // Named signals have -1 and so come before the numbered ones. Comparing numbers puts SIG40
    // before SIG100, which plain text order would reverse. Two named signals tie at -1 and are
    // compared by name.
    if (na != nb)
        return na < nb;
    return a.shortName < b.shortName;
}

} // namespace

// The list is copied, so sorting here leaves the dialog's shared list in its order.
SignalDispositionModel::SignalDispositionModel(const QVector<Signal> &signalList, QObject *parent)
    : QAbstractItemModel(parent)
    , mSignals(signalList)
{
}

// Entries for signals without a row are kept and returned unchanged by dispositions().
void SignalDispositionModel::setDispositions(const QMap<QString, QString> &dispositions)
{
    beginResetModel();
    mDispositions = dispositions;
    endResetModel();
}

// Static so that the cell, the editor's first item and the size hint all use the same text. A
// default disposition of "Stop" gives "Default (Stop)" in English.
QString SignalDispositionModel::defaultText(const Signal &signal)
{
    return tr("Default (%0)").replace(QLatin1String("%0"), signal.defaultDisposition);
}

// The row must be in range. A stored word other than the two known ones is shown as the default
// but stays in the table.
QString SignalDispositionModel::actionText(int row) const
{
    const Signal &signal = mSignals.at(row);
    const QString value = mDispositions.value(signal.shortName);
    if (value == QLatin1String(IgnoreDisposition))
        return tr("Ignore");
    if (value == QLatin1String(StopDisposition))
        return tr("Stop");
    return defaultText(signal);
}

QModelIndex SignalDispositionModel::index(int row, int column, const QModelIndex &parent) const
{
    // No item has children, so a valid parent is refused along with rows and columns outside the
    // table.
    if (parent.isValid() || row < 0 || row >= mSignals.size() || column < 0 || column > 2)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex SignalDispositionModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int SignalDispositionModel::rowCount(const QModelIndex &parent) const
{
    // Zero below a valid parent keeps the tree view from finding the same rows again under each
    // row.
    return parent.isValid() ? 0 : mSignals.size();
}

int SignalDispositionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SignalDispositionModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Signal");
    case DescriptionColumn:
        return tr("Description");
    case ActionColumn:
        return tr("Action");
    default:
        return QVariant();
    }
}

// Only the row is checked; callers test the column themselves.
bool SignalDispositionModel::isValidRow(const QModelIndex &index) const
{
    return index.isValid() && index.row() >= 0 && index.row() < mSignals.size();
}

QVariant SignalDispositionModel::data(const QModelIndex &index, int role) const
{
    if (!isValidRow(index))
        return QVariant();
    const Signal &signal = mSignals.at(index.row());
    // The tooltip repeats the cell's text, which helps when a column is too narrow to show it.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case NameColumn:
            return signal.shortName;
        case DescriptionColumn:
            return signal.description;
        case ActionColumn:
            return actionText(index.row());
        default:
            return QVariant();
        }
    }
    // The editor gets the stored word, not the translated text, and an empty string when the
    // signal keeps its default.
    if (role == Qt::EditRole && index.column() == ActionColumn)
        return mDispositions.value(signal.shortName);
    return QVariant();
}

bool SignalDispositionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != ActionColumn || !isValidRow(index))
        return false;
    const QString name = mSignals.at(index.row()).shortName;
    const QString text = value.toString();
    // Removing the entry, rather than storing an empty one, keeps the rule that only changed
    // signals are in the table.
    if (text.isEmpty())
        mDispositions.remove(name);
    else
        mDispositions.insert(name, text);
    // The view redraws the cell, but the rows are not sorted again: a row keeps its place even
    // when the table is sorted by action.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags SignalDispositionModel::flags(const QModelIndex &index) const
{
    if (!isValidRow(index))
        return Qt::NoItemFlags;
    // Leaving out the enabled flag greys the whole row and keeps the view from opening an editor
    // in it.
    const QString &name = mSignals.at(index.row()).shortName;
    // The debugger needs these two for itself.
    if (name == QLatin1String("SIGINT") || name == QLatin1String("SIGTRAP"))
        return Qt::ItemIsSelectable;
    if (index.column() == ActionColumn)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void SignalDispositionModel::sort(int column, Qt::SortOrder order)
{
    // The rows move inside a model reset, so views lose their selection and open editors, and
    // indexes obtained before a sort must not be used after it.
    beginResetModel();
    // Serves the name and description columns; the action column needs texts from the table and is
    // handled apart.
    auto less = [column](const Signal &a, const Signal &b) {
        if (column == DescriptionColumn)
            return a.description < b.description;
        return signalOrderLess(a, b);
    };
    QVector<Signal> sorted = mSignals;
    if (column == ActionColumn) {
        // The action texts are read before the rows move.
        QVector<QPair<QString, Signal>> keyed;
        keyed.reserve(mSignals.size());
        // Each text is paired with its signal because actionText() works by row number, which
        // stops being valid for a signal once it has moved.
        for (int row = 0; row < mSignals.size(); ++row)
            keyed.append({actionText(row), mSignals.at(row)});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [order](const QPair<QString, Signal> &a, const QPair<QString, Signal> &b) {
                             // The displayed, translated text decides first: in English "Default
                             // (...)", then "Ignore", then "Stop". Equal texts fall back to signal
                             // order, so among stopped signals SIGUSR1 comes before SIG34.
                             const bool less = a.first != b.first ? a.first < b.first
                                                                  : signalOrderLess(a.second,
                                                                                    b.second);
                             // This is the same comparison with the arguments swapped, so a
                             // descending sort also reverses the signals within one action.
                             const bool greater = b.first != a.first
                                     ? b.first < a.first
                                     : signalOrderLess(b.second, a.second);
                             return order == Qt::AscendingOrder ? less : greater;
                         });
        for (int row = 0; row < keyed.size(); ++row)
            sorted[row] = keyed.at(row).second;
    } else {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&less, order](const Signal &a, const Signal &b) {
                             // Descending order swaps the arguments instead of negating the
                             // result. A negated test would be true for equal elements, which
                             // std::stable_sort does not permit. Signals with equal descriptions
                             // keep their previous relative order in both directions.
                             return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
                         });
    }
    mSignals = sorted;
    endResetModel();
}

SignalDispositionDelegate::SignalDispositionDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

namespace {

// Null when the index belongs to another kind of model, such as a proxy; the callers then use the
// standard delegate.
const SignalDispositionModel *dispositionModel(const QModelIndex &index)
{
    return qobject_cast<const SignalDispositionModel *>(index.model());
}

} // namespace

QWidget *SignalDispositionDelegate::createEditor(QWidget *parent,
                                                 const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    const SignalDispositionModel *model = dispositionModel(index);
    if (index.column() != SignalDispositionModel::ActionColumn || !model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    // Item 0 is the default, 1 is "Ignore" and 2 is "Stop".
    combo->addItem(SignalDispositionModel::defaultText(model->signalAt(index.row())));
    combo->addItem(SignalDispositionModel::tr("Ignore"));
    combo->addItem(SignalDispositionModel::tr("Stop"));
    // A choice reaches the table at once, so that OK never finds it still
    // in the open editor.
    auto *self = const_cast<SignalDispositionDelegate *>(this);
    // The activated signal comes from a user's choice, not from setCurrentIndex(), so filling the
    // editor in setEditorData() writes nothing back. The overload is named because Qt 5 also has
    // one that takes a string.
    connect(combo, QOverload<int>::of(&QComboBox::activated), self,
            [self, combo] { emit self->commitData(combo); });
    return combo;
}

void SignalDispositionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (index.column() != SignalDispositionModel::ActionColumn || !combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // An empty or unknown word selects item 0, matching what actionText() shows for it.
    const QString value = index.data(Qt::EditRole).toString();
    combo->setCurrentIndex(value == QLatin1String(IgnoreDisposition)  ? 1
                                   : value == QLatin1String(StopDisposition) ? 2
                                                                              : 0);
}

void SignalDispositionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                             const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (index.column() != SignalDispositionModel::ActionColumn || !combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Item 2 stores "stop" and item 1 "ignore". Anything else, including -1 for no current item,
    // passes an empty string and so returns the signal to its default.
    const int item = combo->currentIndex();
    model->setData(index,
                   item == 2   ? QString::fromLatin1(StopDisposition)
                           : item == 1 ? QString::fromLatin1(IgnoreDisposition)
                                       : QString(),
                   Qt::EditRole);
}

// Measures the cell as a combo box holding the default text, whatever action is chosen, so the
// column's width does not depend on the current choices.
QSize SignalDispositionDelegate::sizeHint(const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const SignalDispositionModel *model = dispositionModel(index);
    if (index.column() != SignalDispositionModel::ActionColumn || !model)
        return QStyledItemDelegate::sizeHint(option, index);
    const QString text = SignalDispositionModel::defaultText(model->signalAt(index.row()));
    QStyleOptionComboBox box;
    box.rect = option.rect;
    box.fontMetrics = option.fontMetrics;
    // The text height is at least 14 before 2 is added: a font height of 17 gives 19, and one of
    // 10 gives 16.
    const int height = std::max(14, int(std::ceil(option.fontMetrics.height()))) + 2;
    const QSize contents(option.fontMetrics.horizontalAdvance(text), height);
    // The option may come without a widget; the application's style then stands in.
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    // The style adds its own frame and arrow to the text's size, so the result fits the platform's
    // combo box.
    return style->sizeFromContents(QStyle::CT_ComboBox, &box, contents, option.widget);
}
