/*
 * Gives tests a handler that records reports instead of showing them, and helpers that build its
 * input. A test makes a report, with ranks from rankSet if it needs them, and passes it to
 * translate, which runs the normal handling and returns the recorded result.
 */
#pragma once

#include "common/errors/exceptionhandler.h"
#include "common/protocol/exception.h"
#include "common/utils/compactset.h"
#include "common/utils/range.h"

#include <QList>
#include <QStringList>

#include <memory>

// A handler that records what it would show.
class RecordingHandler : public ExceptionHandler
{
public:
    explicit RecordingHandler(bool interactive = true) : ExceptionHandler(interactive) {}

    struct Shown
    {
        ExceptionUiInfo info;
        // Tells which of the two show methods was called.
        bool html = false;
    };
    QList<Shown> shown;

    // Translates a report the way handleException does, without showing it.
    ExceptionUiInfo translate(const Exception &e)
    {
        // Drops results of earlier calls, so that the list describes this report alone.
        shown.clear();
        // handleException takes a pointer to a non-const report, so it gets a copy and the test's
        // own report stays unchanged.
        Exception copy(e);
        handleException(&copy);
        // The list must be tested first, because last() needs at least one entry. If several were
        // shown, the latest is returned.
        return shown.isEmpty() ? lastSilent : shown.last().info;
    }

protected:
    void showMessage(const Exception &, const ExceptionUiInfo &info) override
    {
        shown.append({info, false});
    }
    void showHtmlMessage(const Exception &e, const ExceptionUiInfo &info) override
    {
        shown.append({info, true});
        Q_UNUSED(e);
    }

private:
    ExceptionUiInfo lastSilent;
};

inline CompactSet<int> rankSet(int first, int end)
{
    CompactSet<int> set;
    set.insertRange(Range<int>(first, end));
    return set;
}

// A report with a trace, its messages and, optionally, ranks and output.
inline std::unique_ptr<Exception> report(const QString &trace, const QStringList &messages = {},
                                         const CompactSet<int> &ranks = {},
                                         const QString &output = QString())
{
    auto e = std::make_unique<Exception>(trace, messages);
    // Set even when the defaults are used: a bare report has an empty rank set and empty output.
    e->setNodeIds(ranks);
    e->setRunCommandOutput(output);
    return e;
}
