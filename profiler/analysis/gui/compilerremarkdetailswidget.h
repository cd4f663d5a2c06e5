#pragma once

#include "gui-util/detailswidget.h"
#include "profiler/samples/optimisationremark.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// The run dialog's compiler remarks panel: where the build directories are
// (a ":"-separated list), whether remarks are embedded into the profile, and
// which remark kinds and optimisation passes are left out. Its values pass
// only through the setters and getters; the histories are the settings'.
class CompilerRemarkDetailsWidget : public DetailsWidget
{
    Q_OBJECT

public:
    explicit CompilerRemarkDetailsWidget(QWidget *parent = nullptr);

    void setBuildDirectories(const QString &directories);
    QString buildDirectories() const;
    void setEmbedRemarks(bool embed);
    bool embedRemarks() const;
    void setExcludedRemarkKinds(const QVector<RemarkKind> &kinds);
    void setExcludedPasses(const QSet<QString> &passes);
    // The unchecked kinds' names and the passes text split at ",", as
    // typed; adds the passes text to its history.
    QSet<QString> excludedRemarks() const;

public slots:
    void openBuildDirectoriesRemoteFileDialog();

private:
    QComboBox *mBuildDirectories = nullptr;
    QPushButton *mBrowseButton = nullptr;
    QGroupBox *mEmbedGroup = nullptr;
    QMap<RemarkKind, QCheckBox *> mKindBoxes;
    QComboBox *mPasses = nullptr;
};
