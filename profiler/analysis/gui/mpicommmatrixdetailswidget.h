#pragma once

#include "gui-util/detailswidget.h"
#include "profiler/responses/mpicommmatrixtype.h"

#include <QMap>

class QCheckBox;
class QGroupBox;

// The run dialog's panel that chooses the MPI communication matrices a run
// collects: automatically, or any of calls, bytes and time forced.
class MpiCommMatrixDetailsWidget : public DetailsWidget
{
    Q_OBJECT

public:
    explicit MpiCommMatrixDetailsWidget(QWidget *parent = nullptr);

    QCheckBox *createButton(MpiCommMatrixType::value_type type, const QString &objectName);
    void setType(const MpiCommMatrixType &type);
    MpiCommMatrixType type() const;
    bool isValidConfiguration() const;

    QCheckBox *button(MpiCommMatrixType::value_type type) const { return mButtons.value(type); }
    QGroupBox *forcedGroup() const { return mForcedGroup; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QMap<MpiCommMatrixType::value_type, QCheckBox *> mButtons;
    QGroupBox *mForcedGroup = nullptr;
};
