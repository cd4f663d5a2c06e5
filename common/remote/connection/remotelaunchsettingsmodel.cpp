#include "common/remote/connection/remotelaunchsettingsmodel.h"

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
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, opt.widget) + 1;
    const QRect text = opt.rect.adjusted(margin, 2, -margin, -2);
    const int band = text.height() / 2 - 1;

    QFont nameFont = opt.font;
    nameFont.setPointSize(NamePointSize);
    painter->setFont(nameFont);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(text.left(), text.top(), text.width(), band), 0, title(settings));

    QFont pathFont = opt.font;
    pathFont.setPointSize(PathPointSize);
    painter->setFont(pathFont);
    painter->setPen(opt.palette.color(QPalette::Disabled, QPalette::Text));
    painter->drawText(QRect(text.left(), text.top() + band + 3, text.width(), band), 0,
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
    QFont nameFont = option.font;
    nameFont.setPointSize(NamePointSize);
    QFont pathFont = option.font;
    pathFont.setPointSize(PathPointSize);
    const int height = QFontMetrics(nameFont).lineSpacing() + QFontMetrics(pathFont).lineSpacing() + 6;
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
}
