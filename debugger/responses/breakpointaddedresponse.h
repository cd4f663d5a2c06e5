#pragma once

#include "common/protocol/response.h"

class ConditionAddedResponse;

// A process's answer to a new breakpoint: whether it was set, where, and the
// nested answer about its condition.
// <response name="breakpoint added">
//   <parameter name="id" type="int">front-end id</parameter>
//   <parameter name="success" type="bool">yes|no</parameter>
//   <parameter name="undefined" type="bool">yes|no</parameter>
//   <parameter name="error" type="QString">...</parameter>        (when not empty)
//   <parameter name="filename" type="QString">...</parameter>
//   <parameter name="line" type="int">n</parameter>
//   <parameter name="function" type="QString">...</parameter>     (when not null)
//   <parameter name="condition" type="condition">
//     <response name="condition added">...</response></parameter> (when present)
// </response>
class BreakpointAddedResponse : public Response
{
public:
    explicit BreakpointAddedResponse(const QString &responseName);
    // A copy owns a copy of the condition answer.
    BreakpointAddedResponse(const BreakpointAddedResponse &other);
    BreakpointAddedResponse &operator=(const BreakpointAddedResponse &) = delete;
    ~BreakpointAddedResponse() override;

    int getFrontendId() const { return m_frontendId; }
    bool isSuccess() const { return m_success; }
    bool isUndefined() const { return m_undefined; }
    QString getFilename() const { return m_filename; }
    int getLine() const { return m_line; }
    QString getFunction() const { return m_function; }
    QString getError() const { return m_error; }
    // The answer about the breakpoint's condition, or null; owned by this.
    ConditionAddedResponse *getCondition() const { return m_condition; }
    // Takes ownership of the condition answer.
    void setCondition(ConditionAddedResponse *condition);

    void setContent(int frontendId, bool success, bool undefined, const QString &error);
    void setFilenameAndLine(const QString &filename, int line);
    void setFunction(const QString &function) { m_function = function; }

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;
    // The plain form without a condition answer; one with a condition goes
    // the general way, which reads the nested answer with its envelope.
    bool readPlainData(PlainTreeReader &reader) override;
    bool merge(Command *command, Response *other) override;

private:
    QString m_name;
    int m_frontendId = -1;
    bool m_success = false;
    bool m_undefined = false;
    QString m_filename = QLatin1String("");
    int m_line = 0;
    QString m_function;
    QString m_error = QLatin1String("");
    ConditionAddedResponse *m_condition = nullptr;
};
