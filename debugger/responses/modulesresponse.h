#pragma once

#include "common/protocol/response.h"

#include <QStringList>

// How far the back-end debugger supports modules; 0 for not at all, other
// values are carried as sent.
typedef int ModuleSupportLevel;

// The Fortran modules of the program. Each rank's answer stays apart.
//
// <response name="modules" ...envelope...>
//   <parameter name="modules" type="QStringList"><item index="0" type="QString">m</item>...</parameter>
//   <parameter name="support level" type="int">1</parameter>
// </response>
// Both parameters are needed; an index or level that is not a number fails.
class ModulesResponse : public Response
{
public:
    static const QString SUPPORTLEVEL;

    explicit ModulesResponse(ModuleSupportLevel supportLevel);

    void addModule(const QString &name) { m_modules.append(name); }
    const QStringList &getModuleList() const { return m_modules; }
    ModuleSupportLevel getSupportLevel() const { return m_supportLevel; }
    // The list the parameter's name selects; false for another name.
    bool readQStringList(const QDomElement &parameter);

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QStringList m_modules;
    ModuleSupportLevel m_supportLevel;
};
