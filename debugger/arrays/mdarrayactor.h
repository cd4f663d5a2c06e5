#pragma once

#include "debugger/session/actorbase.h"

#include <QPointer>
#include <QString>

class MDArrayViewer;
class QWidget;

// The controller of one multi-dimensional array viewer window: it owns the
// window and lives until the session ends or its owner deletes it.
class MDArrayActor : public Actor
{
    Q_OBJECT

public:
    // The window gets the parent; the actor is the parent's child too, so
    // that neither outlives it.
    MDArrayActor(QWidget *parent, const QString &expression);
    ~MDArrayActor() override;

    void show();
    bool isVisible() const;
    MDArrayViewer *viewer() const;

signals:
    void compareAcrossProcesses(const QString &expression);
    void launchAssistant(QString page);

public slots:
    // Closes the window and deletes the actor later.
    void sessionTerminating();

private:
    QPointer<MDArrayViewer> mViewer;
};
