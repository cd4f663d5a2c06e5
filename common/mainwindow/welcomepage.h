#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class ZorvaneTool;

// The page the window shows between sessions: the tool's actions as
// buttons, a link to the other tool, Options and Quit. The tools' pages add
// their own actions through addActionButton().
class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomePage(QWidget *parent = nullptr);
    ~WelcomePage() override;

    // The two tools the page offers to switch between; either may be null.
    void setTools(ZorvaneTool *debugger, ZorvaneTool *profiler);
    // A button among the tool's actions; disabled with the others.
    QPushButton *addActionButton(const QString &text);

public slots:
    void disableButtons();
    void enableButtons();

signals:
    void quitClicked();
    void optionsClicked();
    void linkHovered(const QString &link);
    void switchToKIV();
    void switchToLUM();

private:
    void openLink(const QString &link);

    QLabel *mToolLinks = nullptr;
    QWidget *mActionArea = nullptr;
    QPushButton *mOptionsButton = nullptr;
    QPushButton *mQuitButton = nullptr;
    QList<QPushButton *> mActionButtons;
};
