#pragma once

#include <QAction>
#include <QDockWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>



// A Window-menu entry for one dock: checked while the dock is visible; a
// click hides the dock or shows and raises it. MainWindow records the
// result through the dock's own signals.
class ToggleAction : public QAction
{
    Q_OBJECT

public:
    // A null text takes the dock's window title.
    ToggleAction(QObject *parent, QDockWidget *dock, const QString &text, bool enabled);
    ToggleAction(QObject *parent, QDockWidget *dock, bool enabled);

    // Checked exactly when the dock is visible; the menus call it before
    // they are shown.
    void update();

public slots:
    void execute();

private:
    QPointer<QDockWidget> mDock;
};

// One Window-menu entry for whichever of several docks is current, shown
// under that dock's name.
class MultiWidgetToggleAction : public QAction
{
    Q_OBJECT

public:
    MultiWidgetToggleAction(QObject *parent, const QMap<QString, QDockWidget *> &docks,
                            const QString &defaultText, bool enabled);

    // An unknown name leaves no current dock.
    void switchTo(const QString &name);
    void update();
    QDockWidget *currentDock() const { return mCurrent; }

public slots:
    // Does nothing while no dock is current.
    void execute();

private:
    QMap<QString, QPointer<QDockWidget>> mDocks;
    QPointer<QDockWidget> mCurrent;
    QString mDefaultText;
};

// The plain text area of the output viewer: docks may shrink it far below a
// text edit's usual minimum.
class NoMinSizeTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NoMinSizeTextEdit(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(200, 100); }
    QSize minimumSizeHint() const override { return QSize(50, 50); }
};
