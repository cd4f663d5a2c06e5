#pragma once

#include "common/mainwindow/featuredockwidget.h"
#include "profiler/mainwindow/timedisplay/positionchangereason.h"

#include <QMap>
#include <QPointer>
#include <QString>

class ProfilerDataSelection;
class ProjectFilesIndex;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QTreeView;
class SPETreeView;

// The "SPE Tables" dock: the choice of SPE table of the current profile,
// flat or grouped by function, following the table the selection holds, and
// two warnings that SPE data covers the whole run and every thread.
class SPETablesWidget : public FeatureDockWidget
{
    Q_OBJECT

public:
    SPETablesWidget(QWidget *parent, ProjectFilesIndex *projectFilesIndex);
    ~SPETablesWidget() override;

    // Rebuilds the choice from the current profile's tables; a profile
    // without any leaves it as it was.
    void getNewSpeTableNames();
    void clear();

    QTreeView *treeView() const;
    QTreeView *flatView() const;
    QAbstractButton *groupByFunctionBox() const;
    QWidget *fullRangeMessage() const { return mFullRangeMessage; }
    QWidget *mainThreadMessage() const { return mMainThreadMessage; }

signals:
    void selectTableComboBoxChanged(const QString &tableName);
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 LUM::PositionChangeReason reason);

public slots:
    void updateVisibility();
    void setFullRangeNotSelectedMessageVisible(bool visible);
    void setMainThreadOnlyMessageVisible(bool visible);
    // Called on every change of the selection: the connections are made
    // once per selection.
    void setProfile(ProfilerDataSelection *selection, bool selectingAll);
    void setSpeTableSelection(const QString &tableName);
    void setSelectedPosition(const QString &function, const QString &file, int line,
                             LUM::PositionChangeReason reason);
    void switchDockWidget();
    void speTableSelected(int index);

private:
    QWidget *mFullRangeMessage = nullptr;
    QWidget *mMainThreadMessage = nullptr;
    SPETreeView *mFlatView = nullptr;
    SPETreeView *mTreeView = nullptr;
    QComboBox *mTableCombo = nullptr;
    QCheckBox *mGroupByFunction = nullptr;
    QPointer<ProfilerDataSelection> mSelection;
    // Table name to display name, in table-name order.
    QMap<QString, QString> mNames;
    bool mFullRangeVisible = false;
    bool mMainThreadVisible = false;
};
