#pragma once

#include <QPalette>
#include <QWidget>

class FixedHeightProxyWidget;
class FlatButton;
class FlatCommandLinkButton;
class LinkLabel;
class MainGUI;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SideBarWidget;
class SimpleOutputView;
class ZorvaneTool;

// The start page of the main window: a side bar with the suite logo and the
// two tool buttons, a column of flat buttons for the current tool's work,
// the options, the remote-launch selector and Quit, and a button that shows
// the previous session's output. The page never starts anything itself:
// every action button only emits a signal; it decides which buttons are
// usable, what the selector lists and what Return does.
class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    WelcomePage(MainGUI *gui, QWidget *parent = nullptr);
    ~WelcomePage() override;

    // Colours the tool buttons with the tools' accents and checks the
    // current tool's; either tool may be null.
    void setTools(ZorvaneTool *debugger, ZorvaneTool *profiler);
    void enableShowPreviousOutputButton();
    void disableShowPreviousOutputButton();
    // Work that needs a back end is possible only with a usable portal.
    void updateButtonsEnabled();
    void enableButtonsForKIVScreenshot();
    bool areButtonsEnabled() const { return buttonsEnabled; }
    SimpleOutputView *previousOutputWindow() const { return mPreviousOutput; }

    static QPalette welcomePagePalette();

public slots:
    void enableButtons();
    // Also hides and empties the previous-output window.
    void disableButtons();
    void setButtonsEnabled(bool enabled);
    void connectedToIndexChanged(int index);
    // Refills the selector from the remote-launch logic without reporting
    // the refill as a choice.
    void setupConnectedTo();
    void on_showPreviousOutput_clicked();
    void connectionChanged();

signals:
    void runClicked();
    void profileClicked();
    void attachClicked();
    void coreClicked();
    void manualLaunchClicked();
    void loadProfileFileClicked();
    void compareProfileFilesClicked();
    void quitClicked();
    void optionsClicked();
    void linkHovered(const QString &link);
    void switchToKIV();
    void switchToLUM();

protected:
    // Runs once the form is built; subclasses work on an initialised page.
    virtual void init();
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    FlatCommandLinkButton *runButton = nullptr;
    FlatCommandLinkButton *profileButton = nullptr;
    FlatCommandLinkButton *attachButton = nullptr;
    FlatCommandLinkButton *coreButton = nullptr;
    FlatCommandLinkButton *loadProfileFileButton = nullptr;
    FlatCommandLinkButton *compareProfileFilesButton = nullptr;
    FlatCommandLinkButton *manualLaunchButton = nullptr;
    FlatCommandLinkButton *optionsButton = nullptr;
    FlatCommandLinkButton *quitButton = nullptr;
    QComboBox *connectedTo = nullptr;

private:
    void setupUi();
    void retranslateUi();
    QList<FlatCommandLinkButton *> commandButtons() const;
    void yieldTileMnemonics();

    MainGUI *mGui;
    bool buttonsEnabled = true;
    SimpleOutputView *mPreviousOutput = nullptr;

    QVBoxLayout *verticalLayout_4 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    SideBarWidget *sideBar = nullptr;
    QLabel *label = nullptr;
    FlatButton *kivButton = nullptr;
    FlatButton *lumButton = nullptr;
    LinkLabel *supportLabel = nullptr;
    LinkLabel *homePageLabel = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *remoteLaunchLabel = nullptr;
    FixedHeightProxyWidget *showPreviousOutputProxyWidget = nullptr;
    QPushButton *showPreviousOutput = nullptr;
};
