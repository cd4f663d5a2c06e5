#pragma once

#include "common/protocol/response.h"
#include "common/utils/language.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/signalresponse.h"
#include "debugger/responses/statusresponse.h"

#include <QCoreApplication>
#include <QExplicitlySharedDataPointer>
#include <QList>

struct VNodeStop;

// One or more processes stopped or ended: the answer "stop", with where
// (a nested position), why (a nested status and, for signals, a nested
// signal) and what else changed. Stops of many ranks that stopped alike
// merge into one.
//
//   <response name="stop">
//     <parameter name="position" type="position"><response name="position" .../></parameter>
//     <parameter name="status" type="status"><response name="status">...</response></parameter>
//     <parameter name="signal" type="signal"><response name="signal">...</response></parameter>
//     <parameter name="deleted_watches" type="int list">
//       <item index="0" type="QString">4</item>...</parameter>          (always)
//     <parameter name="language" type="QString">c++</parameter>      (when not auto)
//     <parameter name="symbols changed" type="bool">yes|no</parameter>
//     <parameter name="gpu context event" type="bool">yes|no</parameter>
//   </response>
// The three nested answers are written when present. The document reader
// needs a status that reads and the "deleted_watches" parameter.
class StopResponse : public Response
{
    Q_DECLARE_TR_FUNCTIONS(StopResponse)

public:
    // Whom the sentences name: the placeholder, or the thread that stopped.
    enum PlaceholderStatus { NoPlaceholder = 0, UsePlaceholder = 1 };
    // Whether the session's memory debugging has guard pages on.
    enum MemDebugGuardPageStatus { GuardPagesEnabled = 0, GuardPagesDisabled = 1 };
    // Stands for the stopped processes until the logbook names them.
    static const QString WhatPlaceholder;

    StopResponse();
    // Deep copies of the nested answers.
    StopResponse(const StopResponse &other);
    StopResponse &operator=(const StopResponse &) = delete;
    ~StopResponse() override;

    // The setters take over the nested answers they are given.
    void setPosition(PositionResponse *position);
    void setSignal(SignalResponse *signal);
    void setContent(StatusResponse *status);
    void setContent(PositionResponse *position, StatusResponse *status);
    void setContent(PositionResponse *position, StatusResponse *status,
                    const QList<int> &deletedWatches);
    void setContent(PositionResponse *position, StatusResponse *status, LanguageTag language);
    void setStatusAndLanguage(StatusResponse *status, LanguageTag language);
    // Nothing for a null record.
    void setContent(const VNodeStop *record);
    void addDeletedWatch(int id) { m_deletedWatches.append(id); }
    void addDeletedWatches(const QList<int> &ids) { m_deletedWatches += ids; }
    void setSymbolsChanged(bool changed) { m_symbolsChanged = changed; }
    void setGpuContextEvent(bool event) { m_gpuContextEvent = event; }

    // Owned by the stop; each may be null.
    PositionResponse *getPositionResponse() const { return m_position.data(); }
    StatusResponse *getStatusResponse() const { return m_status.data(); }
    SignalResponse *getSignalResponse() const { return m_signal.data(); }
    const QList<int> &getDeletedWatches() const { return m_deletedWatches; }
    LanguageTag getLanguage() const { return m_language; }
    bool getSymbolsChanged() const { return m_symbolsChanged; }
    bool getGpuContextEvent() const { return m_gpuContextEvent; }

    // The full description the user reads ("<what> stopped at breakpoint in
    // main (a.c:12).") and its short form ("<what> stopped in main (a.c:12)").
    // Both need a status.
    QString toFriendlyString(PlaceholderStatus placeholder, const QString &toolName,
                             MemDebugGuardPageStatus guardPages, const QString &forkMessage,
                             const QString &target) const;
    QString toLocationString(PlaceholderStatus placeholder) const;
    // " in main (a.c:12) from /bin/app"; nothing without a position.
    void appendPositionString(QString &text) const;

    void nestedResponse(const QString &elementName, SaxHandler *child) override;
    void readParam(const QString &name, const QString &text) override;
    void readListItem(const QString &name, const QString &text) override;
    bool merge(Command *command, Response *other) override;
    // Drops the ranks without the base's warning: a merged stop speaks for
    // many ranks, and the session cancels those that were not waiting.
    void cancel(const CompactSet<int> &nodeIds) override;
    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    bool mergeable(const StopResponse &other) const;
    QString subject(PlaceholderStatus placeholder) const;
    bool readIntList(const QDomElement &parameter);

    QExplicitlySharedDataPointer<PositionResponse> m_position;
    QExplicitlySharedDataPointer<SignalResponse> m_signal;
    QExplicitlySharedDataPointer<StatusResponse> m_status;
    QList<int> m_deletedWatches;
    LanguageTag m_language = LanguageAuto;
    bool m_symbolsChanged = false;
    bool m_gpuContextEvent = false;
};
