#pragma once

#include "debugger/session/actorbase.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class Command;
class GpuDeviceActor;
class GpuDeviceResponse;
class QTreeWidget;
class QTreeWidgetItem;
class Response;

// The GPU devices of the job, grouped by the ranks that share identical
// devices: a row per group of ranks, a row per kind of device below it and a
// row per device attribute below that.
class GpuDeviceView : public QWidget
{
    Q_OBJECT

public:
    explicit GpuDeviceView(QWidget *parent);
    ~GpuDeviceView() override;

    GpuDeviceActor *getActor() const { return mActor; }
    // Takes the items.
    void setTopLevelItems(const QList<QTreeWidgetItem *> &items);
    void reset();
    QTreeWidgetItem *getTopLevelItem(int index) const;
    void expandAll();

private:
    QTreeWidget *mTree = nullptr;
    GpuDeviceActor *mActor = nullptr;
};

// Asks the back ends for their GPU devices and fills the view as the answers
// come in.
class GpuDeviceActor : public Actor
{
    Q_OBJECT

public:
    GpuDeviceActor(QObject *parent, GpuDeviceView *view);
    ~GpuDeviceActor() override;

    void populate(GpuDeviceResponse *response);
    // Fills the tree from the response at the next turn of the event loop;
    // answers that arrive meanwhile cost one filling.
    void schedulePopulate(const QExplicitlySharedDataPointer<GpuDeviceResponse> &response);
    // The text at a group, a device of it and an attribute key ("sms"); with
    // a device index below 0 or no attribute, the columns of the row taken.
    QString getItem(int group, int device, const QString &attribute) const;

public slots:
    void update();

private:
    GpuDeviceView *mView;
    QExplicitlySharedDataPointer<GpuDeviceResponse> mPending;
    bool mPopulateQueued = false;
};

// One request for the devices of all ranks; its answers merge into one
// response of its own.
class GetGpuDeviceAction : public ActorAction
{
    Q_OBJECT

public:
    explicit GetGpuDeviceAction(GpuDeviceActor *actor);
    ~GetGpuDeviceAction() override;

    void execute(Command *command, Response *response) override;

private:
    GpuDeviceActor *mActor;
    QExplicitlySharedDataPointer<GpuDeviceResponse> mResponse;
};
