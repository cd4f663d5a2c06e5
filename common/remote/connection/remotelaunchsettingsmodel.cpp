#include "common/remote/connection/remotelaunchsettingsmodel.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

RemoteLaunchSettingsModel::RemoteLaunchSettingsModel(const QList<RemoteLaunchSettings> &settings,
                                                     QObject *parent)
    : QAbstractListModel(parent)
    , mSettings(settings)
{
}

int RemoteLaunchSettingsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: children of a row would be meaningless.
    return parent.isValid() ? 0 : mSettings.size();
}

bool RemoteLaunchSettingsModel::isRow(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0
        && index.row() < mSettings.size();
}

QVariant RemoteLaunchSettingsModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return QVariant();
    const RemoteLaunchSettings &settings = mSettings.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return settings.host;
    case Qt::UserRole:
        return QVariant::fromValue(settings);
    default:
        return QVariant();
    }
}

RemoteLaunchSettings RemoteLaunchSettingsModel::getSettings(const QModelIndex &index) const
{
    if (!isRow(index))
        return RemoteLaunchSettings();
    return mSettings.at(index.row());
}

QModelIndex RemoteLaunchSettingsModel::addSettings(const RemoteLaunchSettings &settings)
{
    const int row = mSettings.size();
    beginInsertRows(QModelIndex(), row, row);
    mSettings.append(settings);
    endInsertRows();
    return index(row);
}

void RemoteLaunchSettingsModel::updateSettings(const QModelIndex &index,
                                               const RemoteLaunchSettings &settings)
{
    if (!isRow(index))
        return;
    mSettings[index.row()] = settings;
    emit dataChanged(index, index);
}

void RemoteLaunchSettingsModel::removeSettings(const QModelIndex &index)
{
    if (isRow(index))
        removeRows(index.row(), 1);
}

bool RemoteLaunchSettingsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || count < 1 || row + count > mSettings.size() || parent.isValid())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    mSettings.erase(mSettings.begin() + row, mSettings.begin() + row + count);
    endRemoveRows();
    return true;
}

QString RemoteLaunchSettingsItemDelegate::title(const RemoteLaunchSettings &settings)
{
    return settings.name.isEmpty() ? settings.host : settings.name;
}

namespace {

QFont sizedFont(const QFont &font, int pointSize)
{
    QFont sized = font;
    sized.setPointSize(pointSize);
    return sized;
}

// The inset of both lines from the item's left and right edges.
int textMargin(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1;
}

} // namespace

void RemoteLaunchSettingsItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    painter->save();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const RemoteLaunchSettings settings = index.data(Qt::UserRole).value<RemoteLaunchSettings>();

    QPalette::ColorGroup group = QPalette::Active;
    if (!(opt.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    painter->fillRect(opt.rect, opt.palette.brush(group, selected ? QPalette::Highlight
                                                                  : QPalette::Base));

    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const int margin = textMargin(opt);
    const QRect text = opt.rect.adjusted(margin, 2, -margin, -2);

    // Each line gets the height of its own font, so that the large name
    // keeps its descenders.
    const QFont nameFont = sizedFont(opt.font, NamePointSize);
    const int nameHeight = QFontMetrics(nameFont).height();
    painter->setFont(nameFont);
    const QColor textColour =
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setPen(textColour);
    painter->drawText(QRect(text.left(), text.top(), text.width(), nameHeight), 0,
                      title(settings));

    // The directory is grey beside the name; grey would not read on the
    // selection, which draws both lines in its own text colour.
    const QColor pathColour =
            selected ? textColour : opt.palette.color(QPalette::Disabled, QPalette::Text);
    painter->setFont(sizedFont(opt.font, PathPointSize));
    painter->setPen(pathColour);
    const int pathTop = text.top() + nameHeight + 1;
    painter->drawText(QRect(text.left(), pathTop, text.width(), text.bottom() + 1 - pathTop), 0,
                      settings.path);

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor = opt.palette.color(group, selected ? QPalette::Highlight
                                                                  : QPalette::Base);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
    }
    painter->restore();
}

QSize RemoteLaunchSettingsItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    const QFontMetrics name(sizedFont(option.font, NamePointSize));
    const QFontMetrics path(sizedFont(option.font, PathPointSize));
    const int height = name.lineSpacing() + path.lineSpacing() + 6;
    // As wide as the two lines drawn, not as the host that the display role
    // holds and that a named setting never shows.
    const RemoteLaunchSettings settings = index.data(Qt::UserRole).value<RemoteLaunchSettings>();
    const int width = std::max(name.horizontalAdvance(title(settings)),
                               path.horizontalAdvance(settings.path))
                      + 2 * textMargin(option);
    return QSize(width, height);
}
