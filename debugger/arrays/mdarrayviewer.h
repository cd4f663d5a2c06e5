#pragma once

#include "common/protocol/arrayexpression.h"

#include <QDialog>
#include <QString>

class ArrayExpressionEditor;
class MDAPreviewWidget;
class MDATable;
class QAction;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class StatisticsWidget;

// The window of the multi-dimensional array viewer. It owns no evaluation
// logic: it enables its controls from two flags (busy, data complete),
// turns what the user does into signals and hands out its widgets. Its
// controller (MDArrayActor) makes it, drives it and deletes it.
class MDArrayViewer : public QDialog
{
    Q_OBJECT

public:
    MDArrayViewer(QWidget *parent, const char *name);
    ~MDArrayViewer() override;

    // The widgets of the form, named as their object names.
    QVBoxLayout *verticalLayout = nullptr;
    QFrame *top = nullptr;
    ArrayExpressionEditor *mArrayExpression = nullptr;
    QPushButton *evaluateButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QCheckBox *alignStackFrames = nullptr;
    QCheckBox *autoUpdateCheckBox = nullptr;
    QCheckBox *filterCheckBox = nullptr;
    QLineEdit *filterLineEdit = nullptr;
    QLabel *examplesLabel = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *dataTab = nullptr;
    MDATable *dataTable = nullptr;
    QWidget *tab2 = nullptr;
    StatisticsWidget *statisticsList = nullptr;
    QWidget *previewTab = nullptr;
    MDAPreviewWidget *mPreviewWidget = nullptr;
    QPushButton *helpPushButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *closeButton = nullptr;

    // The editor's text.
    QString expressionText() const;
    bool isBusy() const { return mBusy; }
    bool isDataComplete() const { return mDataComplete; }
    ArrayExpression lastEvaluatedArrayExpression() const { return mLastEvaluated; }
    // The filter counts only when its box is checked and it has text.
    bool isFiltered() const;
    QString getFilter() const;
    void setFilter(const QString &filter);
    MDATable *getDataTable() const { return dataTable; }
    StatisticsWidget *getStatisticsList() const { return statisticsList; }
    void setCurrentCell(int row, int column);
    bool isCellWithinBounds(int row, int column) const;
    // Makes the statistics page current when it is usable, for scripted
    // runs.
    bool switchToStatisticsForTest();

    QAction *gotoAction() const { return mGotoAction; }
    QAction *visualizeAction() const { return mVisualizeAction; }
    QAction *exportAction() const { return mExportAction; }
    QAction *fullWindowAction() const { return mFullWindowAction; }
    QToolBar *toolBar() const { return mToolBar; }
    QString exampleFormat() const { return mExampleFormat; }
    QString example() const { return mExample; }

signals:
    void windowClosed();
    void cancelClicked();
    void evaluateClicked();
    void autoUpdateToggled(bool on);
    void ready(bool ready);
    void visualiseData();
    void exportData();
    void statisticsSelected();
    void windowResized(int width, int height);
    void gotoElementLogic(const QString &text);
    void gotoElement(const QString &subscript);
    void launchAssistant(const QString &page);
    void compareAcrossProcesses(const QString &expression);

public slots:
    void setBusy(bool busy);
    void setDataComplete(bool complete);
    void setProgress(double fraction);
    void setStatusVisible(bool visible);
    void setDimensionsExample(const QString &format, const QString &example);
    // Process count changes need nothing of the window.
    void setNumProcs(int oldTotal, int newTotal);
    void updateEvaluateButtonState();
    void updateVisualiseButtonState();
    void updateExpressionState();
    void updateOptionsState();
    void updateAutoUpdateCheckBoxState();
    void onEvaluateClicked();
    void onCancelClicked();
    void onAutoUpdateToggled(bool on);
    void exportClicked();
    // Asks for the 3D view only when OpenGL 2.0 or later is there.
    void visualizeClicked();
    void showGotoElementDialog();
    void toggleFullWindow(bool checked);
    void tabWidgetCurrentChanged(int index);
    void on_examplesLabel_linkActivated(const QString &link);
    void on_daHelpLabel_linkActivated(const QString &link);
    void on_helpPushButton_clicked();
    void on_alignStackFrames_toggled(bool align);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setupForm();
    void retranslateForm();
    void buildToolBar();

    QAction *mGotoAction = nullptr;
    QAction *mVisualizeAction = nullptr;
    QAction *mExportAction = nullptr;
    QAction *mFullWindowAction = nullptr;
    QToolBar *mToolBar = nullptr;
    bool mBusy = true;
    bool mDataComplete = false;
    QString mExampleFormat;
    QString mExample;
    ArrayExpression mLastEvaluated;
};
