#pragma once

#include "common/mainwindow/featuredockwidget.h"
#include "profiler/glyphs/timedisplaymode.h"

class LineInformationPanel;
class ProfilerDataSelection;
class QScrollArea;

// The dock "Time spent on selected lines": the panel of the lines selected
// in the active source view, in a scroll area. Disabled until a profile is
// explored (the window enables it for every profile, so that the Window
// menu shows and hides it); the first lines with data of a profile show it
// once, and the user shows and hides it from then on. Its title names the
// lines.
class LineInformationWidget : public FeatureDockWidget
{
    Q_OBJECT

public:
    explicit LineInformationWidget(QWidget *parent);
    ~LineInformationWidget() override;

    LineInformationPanel *panel() const { return mPanel; }
    QScrollArea *scrollArea() const { return mScrollArea; }
    bool isSingleLineSelected() const;

public slots:
    void updateModel();
    void setLines(const QString &fileName, int firstLine, int lastLine);
    void setProfile(ProfilerDataSelection *selection);
    void setRegionsNotIncludedMessageVisible(bool visible);
    void onProfilerDataSet();
    void setTimeDisplayMode(TimeDisplayMode::Enum mode);
    void syncColumnWidths();

private:
    void showWithData();

    QScrollArea *mScrollArea = nullptr;
    LineInformationPanel *mPanel = nullptr;
    // The current profile's lines with data have shown the dock once.
    bool mShownWithData = false;
};
