#pragma once

#include "common/run/jobdata.h"

#include <QWidget>

// A small panel that names a job's program and tells how many processes run
// on how many nodes, how they are spread and which nodes they use.
class JobDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit JobDisplay(QWidget *parent = nullptr);
    JobDisplay(QWidget *parent, const JobData &data);
    ~JobDisplay() override;

    // Call once per panel.
    void setJobData(const JobData &data);
    const JobData &jobData() const { return m_data; }

    QString getTitle() const;
    QString getShortTitle() const;
    QString getProcsPerNodeText() const;
    QString getNodeString() const;

private:
    JobData m_data;
};
