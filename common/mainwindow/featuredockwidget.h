#pragma once

#include <QDockWidget>
#include <QList>
#include <QStackedWidget>

class QLabel;

// The dock of an optional feature: it follows its feature without losing the
// visibility the user gave it, and keeps that visibility across a save and
// restore of the window layout. Its parent is the main window.
class FeatureDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit FeatureDockWidget(QWidget *parent);
    ~FeatureDockWidget() override;

    // Shown only while the feature is on and the user wants the dock.
    void setFeatureEnabled(bool enabled);
    // Puts the dock into the user's visibility, for a layout save.
    void prepareSave();
    bool isUserVisible() const { return userVisible; }

    // Before the main window's layout is saved.
    static void prepareSaveAllDockWidgets();
    // After the main window's layout was restored or reset.
    static void loadedAllDockWidgets();

public slots:
    void visibilityChangedSlot();
    // Shows or hides the dock without counting as the user's choice.
    void changeVisibility(bool visible);

private:
    void applyVisibility(bool visible);

    bool userVisible = false;

    static QList<FeatureDockWidget *> &sWidgetList();
};

// A panel that shows either its widget or, in its place, a centred message.
class DisabledPanel : public QStackedWidget
{
    Q_OBJECT

public:
    explicit DisabledPanel(QWidget *parent = nullptr);

    // The previous content leaves the stack but is not deleted.
    void setWidget(QWidget *widget);
    QWidget *contentWidget() const { return widget; }
    QLabel *label() const { return messageLabel; }

public slots:
    void showMessage(const QString &text);
    void showWidget();

private:
    QLabel *messageLabel;
    QWidget *widget = nullptr;
};
