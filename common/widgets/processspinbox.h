#pragma once

#include "common/utils/compactset.h"

#include <QSpinBox>

// Chooses one process of a set, stepping from member to member, with an
// optional "All" entry one below the first process (the minimum, shown as
// the special value text).
class ProcessSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit ProcessSpinBox(QWidget *parent = nullptr);

    void setProcesses(const CompactSet<int> &processes);
    CompactSet<int> processes() const { return mProcesses; }

    void setAllAllowed(bool allowed);
    bool isAllAllowed() const { return mAllAllowed; }
    void setAllName(const QString &name);
    bool isAllSelected() const;
    void updateMinValue();

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString &text, int &pos) const override;

private:
    CompactSet<int> mProcesses;
    QString mAllName;
    bool mAllAllowed = false;
};
