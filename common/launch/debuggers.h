#pragma once

#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"

#include <QList>
#include <QString>
#include <QStringList>

// The debugger name that leaves the choice of back end to the launch system.
constexpr char XML_DEBUGGER_DEFAULT[] = "default";

// The front end's proxy of the catalogue of debugger back ends that the
// portal's host offers ("portal::internal::DebuggersImpl"). The portal
// creates one with its service objects (Portal::debuggers).
class Debuggers : public PortalObject
{
    Q_OBJECT

public:
    Debuggers(Portal *portal, QObject *parent);
    ~Debuggers() override;

    // No signals.
    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // Display names, sorted by character code.
    virtual Maybe<QStringList> getFriendlyNames();
    // Internal names, in the order of the display names.
    virtual Maybe<QStringList> getDebuggerNames();
    // Empty for an unknown display name.
    virtual Maybe<QString> getDebuggerName(const QString &friendly);
    virtual Maybe<QString> getFirstRealName();
    // The display names offered to the user.
    virtual Maybe<QStringList> userDebuggerView();
    // Per entry of userDebuggerView: whether its program is on the host.
    virtual Maybe<QList<bool>> userAvailabilityView();
    // Position among userDebuggerView, or -1.
    virtual Maybe<int> userDebuggerIndex(const QString &real);
};
