#pragma once

#include "common/config/remotelaunchsettings.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

// The saved remote launch settings while the connections dialog edits them:
// a private working copy, one row per setting in display order. The display
// role gives the host, the user role the whole setting.
class RemoteLaunchSettingsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RemoteLaunchSettingsModel(const QList<RemoteLaunchSettings> &settings,
                                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // A copy of the row's setting; a fresh default one for an invalid index.
    RemoteLaunchSettings getSettings(const QModelIndex &index) const;
    QModelIndex addSettings(const RemoteLaunchSettings &settings);
    // Overwrites every field, the id included.
    void updateSettings(const QModelIndex &index, const RemoteLaunchSettings &settings);
    void removeSettings(const QModelIndex &index);
    QList<RemoteLaunchSettings> getAllSettings() const { return mSettings; }

private:
    bool isRow(const QModelIndex &index) const;

    QList<RemoteLaunchSettings> mSettings;
};

// Draws a setting in two lines: its name (or host when unnamed) large, and
// below it, small and grey (in the selection's text colour when selected),
// its installation directory.
class RemoteLaunchSettingsItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int NamePointSize = 12;
    static constexpr int PathPointSize = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The first line's text of a setting.
    static QString title(const RemoteLaunchSettings &settings);
};
