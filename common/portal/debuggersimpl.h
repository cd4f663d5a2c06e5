#pragma once

#include "common/utils/objectlooker.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace portal::internal {

// The table of debugger back ends a session can use on the portal's host:
// friendly names (shown to the user, in UTF-16 code unit order) with the
// debugger names the configuration and the back end use. Four entries are
// not offered to the user.
class DebuggersImpl : public ObjectLooker
{
    Q_OBJECT

public:
    DebuggersImpl();

public slots:
    QStringList getFriendlyNames() const;
    QStringList getDebuggerNames() const;
    // Empty for a friendly name that is not in the table.
    QString getDebuggerName(const QString &friendly) const;
    QString getFirstRealName() const;
    virtual QStringList userDebuggerView() const;
    QList<bool> userAvailabilityView() const;
    // The place among the debuggers offered to the user, or -1.
    int userDebuggerIndex(const QString &real) const;

public:
    // Whether the debugger program is found on this host ("default" stands
    // for the default debugger): along PATH for a bare name, else the path.
    virtual bool isAvailable(const QString &debuggerName) const;
    // False for the four entries that are not offered to the user.
    virtual bool isVisible(const QString &friendlyName) const;

private:
    QMap<QString, QString> mDebuggers;
};

} // namespace portal::internal
