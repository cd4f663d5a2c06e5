#pragma once

#include "common/protocol/response.h"

#include <QStringList>

// The procedures and variables of one Fortran module. Each rank's answer
// stays apart.
//
// <response name="module info" ...envelope...>
//   <parameter name="module procs" type="QStringList">items</parameter>
//   <parameter name="module vars" type="QStringList">items</parameter>
// </response>
// Both lists are always written and both are needed.
class ModuleInfoResponse : public Response
{
public:
    static const QString MODULE_PROCS;
    static const QString MODULE_VARS;

    ModuleInfoResponse();

    void addProc(const QString &name) { m_procedures.append(name); }
    void addVar(const QString &name) { m_variables.append(name); }
    const QStringList &getProcList() const { return m_procedures; }
    const QStringList &getVarList() const { return m_variables; }
    // The list the parameter's name selects; false for another name.
    bool readQStringList(const QDomElement &parameter);

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;

private:
    QStringList m_procedures;
    QStringList m_variables;
};
