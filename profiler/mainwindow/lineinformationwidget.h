#pragma once

#include "common/mainwindow/featuredockwidget.h"
#include "profiler/glyphs/timedisplaymode.h"

class LineInformationPanel;
class ProfilerDataSelection;
class QScrollArea;

// The dock "Time spent on selected lines": the panel of the lines selected
// in the active source view, in a scroll area. Disabled until the panel
// first finds data on the lines, then shown once and enabled for good (the
// user shows and hides it from then on); its title names the lines.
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
};
