#pragma once

#include "common/protocol/response.h"

// The outcome of setting the condition of a breakpoint; also nested in a
// "breakpoint added" answer.
// <response name="condition added">
//   <parameter name="old breakpoint" type="int">id</parameter>
//   <parameter name="condition success" type="int">0|1</parameter>
//   <parameter name="error" type="QString">...</parameter>   (when not empty)
// </response>
class ConditionAddedResponse : public Response
{
public:
    ConditionAddedResponse();

    void setContent(int id, int success, const QString &error);
    int getId() const { return m_id; }
    bool isConditionAdded() const { return m_success != 0; }
    QString getError() const { return m_error; }

    bool merge(Command *command, Response *other) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QString m_error;
    int m_id = -1;
    int m_success = 0;
};
