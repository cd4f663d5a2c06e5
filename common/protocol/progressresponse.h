#pragma once

#include "common/protocol/response.h"

// Progress of a long back-end operation; "more" is set until the last part,
// and an answer read without the attribute has it set: the last part is
// written with more="no".
// <response name="progress">
//   <parameter name="text" type="QString">...</parameter>
//   <parameter name="progress" type="float">0.25</parameter>
// </response>
class ProgressResponse : public Response
{
public:
    ProgressResponse();

    const QString &getProgressDescription() const { return m_description; }
    double getProgress() const { return m_progress; }
    void setContent(const QString &description, float progress)
    {
        m_description = description;
        m_progress = progress;
    }

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;
    bool merge(Command *command, Response *other) override;

private:
    QString m_description;
    float m_progress = 0;
};
