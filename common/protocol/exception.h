#pragma once

#include "common/protocol/exceptionbase.h"
#include "common/protocol/response.h"

// An error that is also the back-end answer "exception": a back end sends
// it instead of an answer when a command fails. Identical errors of many
// ranks merge into one exception over the union of their ranks.
//
// <response name="exception" ...>
//   <parameter name="messages" type="QStringList">
//     <item index="0" type="QString">text</item>...</parameter>
//   <parameter name="trace" type="QString">1, 2</parameter>
//   <parameter name="source" type="QString">rider</parameter>        (optional)
//   <parameter name="run_output" type="QString">...</parameter>       (optional)
//   <parameter name="manualLaunch" type="bool">yes</parameter>        (optional)
//   <parameter name="location list" type="QStringList">items</parameter> (optional)
// </response>
class Exception : public Response, public ExceptionBase
{
public:
    Exception();
    Exception(int code, const QString &message, const ExceptionBase *cause = nullptr,
              const char *file = nullptr, int line = 0);
    Exception(const QString &trace, const QStringList &messages);
    explicit Exception(const ExceptionBase &base);
    Exception(const Exception &other) = default;
    ~Exception() override;

    bool merge(Command *command, Response *other) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;
    bool readPlainData(PlainTreeReader &reader) override;
};
