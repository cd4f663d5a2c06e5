#pragma once

#include <QObject>
#include <QString>

class MainGUI;
class MainWindow;

// The base of the tools' documentation-screenshot scripts. Each public slot
// that a script class declares is one scene, named on the command line by
// the slot's name; start() runs the named scenes in declaration order and
// then quits the application. A script runs inside a coroutine, so a scene
// may wait for a signal without blocking the event loop.
class Screenshots : public QObject
{
    Q_OBJECT

public:
    // Installs the pale yellow tool-tip background that every picture of the
    // run shows; it stays for the rest of the process.
    Screenshots(MainWindow *mainWindow, MainGUI *gui, QObject *parent = nullptr);
    ~Screenshots() override;

public slots:
    // names: scene names separated by ',' (blanks around them ignored), or
    // "all" for every scene. Unknown names are listed on the debug channel.
    void start(const QString &names);

protected:
    MainWindow *mMainWindow;
    // Whether the runner reports each scene on the debug channel.
    bool mVerbose;
    MainGUI *mGui;
};
