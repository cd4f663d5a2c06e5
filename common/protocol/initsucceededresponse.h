#pragma once

#include "common/protocol/featureset.h"
#include "common/protocol/initsucceededprocessinfo.h"
#include "common/protocol/response.h"
#include "common/protocol/typesafeindex.h"
#include "common/utils/language.h"
#include "common/utils/attachlist.h"
#include "common/utils/processlistitem.h"

#include <QList>

class Exception;

// The program is loaded: one entry per debugged process, the job's process
// table as the MPI starter sees it, what the back end is and supports, and
// any errors met on the way as nested "exception" answers.
//
// <response name="init succeeded" ...>
//   <process path names="a,b" pid rank executable [extra]/>...
//   <parameter name="proctable" type="pair list">
//     <item index="rank" host pid executable name/>...</parameter>
//   <parameter name="debug info" type="bool">yes|no</parameter>
//   ... (see toDoc)
//   <response name="exception">...</response>...
// </response>
class InitSucceededResponse : public Response
{
public:
    InitSucceededResponse();
    InitSucceededResponse(const InitSucceededResponse &other);
    // The nested errors are owned: a member-wise assignment would free them twice.
    InitSucceededResponse &operator=(const InitSucceededResponse &) = delete;
    ~InitSucceededResponse() override;

    void addProcessInfo(const QString &path, const QStringList &names, int pid, int rank,
                        const QString &extra, const QString &executable);
    QList<InitSucceededProcessInfo> getProcessInfo() const { return m_processes; }
    // The number of process entries (not the envelope's count).
    int getCount() const { return m_processes.size(); }

    // An entry named after the last component of its executable.
    void addProctablePair(int rank, const QString &host, int pid, const QString &executable);
    AttachList getProctable() const { return m_proctable; }
    bool hasProctable() const { return !m_proctable.isEmpty(); }
    int getProctableSize() const { return m_proctable.size(); }

    QList<Exception *> exceptions() const { return m_exceptions; }

    QString getQueueDllName() const { return m_queueDllName; }
    void setQueueDllName(const QString &name) { m_queueDllName = name; }
    bool hasQueueDllName() const { return !m_queueDllName.isEmpty(); }
    QString getSafeReturnAddr() const { return m_safeReturnAddr; }
    void setSafeReturnAddr(const QString &address) { m_safeReturnAddr = address; }
    bool hasSafeReturnAddr() const { return !m_safeReturnAddr.isEmpty(); }
    QString getExecutable() const { return m_executable; }
    void setExecutable(const QString &executable) { m_executable = executable; }
    QString getNodeOs() const { return m_nodeOs; }
    void setNodeOs(const QString &os) { m_nodeOs = os; }
    QString getKIVDebuggerVersion() const { return m_debuggerVersion; }
    void setKIVDebuggerVersion(const QString &version) { m_debuggerVersion = version; }
    FeatureSet getFeatures() const { return m_features; }
    void setFeatures(const FeatureSet &features) { m_features = features; }
    int getCudaVersion() const { return m_cudaVersion; }
    void setCudaVersion(int version) { m_cudaVersion = version; }
    TypesafeIndex<ThreadIndexTag> numOpenMPThreads() const { return m_openMPThreads; }
    void setNumOpenMPThreads(TypesafeIndex<ThreadIndexTag> count) { m_openMPThreads = count; }
    LanguageTag language() const { return m_language; }
    void setLanguage(LanguageTag language) { m_language = language; }
    QString getArchitecture() const { return m_architecture; }
    void setArchitecture(const QString &architecture) { m_architecture = architecture; }
    bool isDebugInfoAvailable() const { return m_debugInfo; }
    void setDebugInfoAvailable(bool available) { m_debugInfo = available; }
    bool isMpiStarter() const { return m_mpiStarter; }
    void setMpiStarter(bool starter) { m_mpiStarter = starter; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isFork() const { return m_fork; }
    void setFork(bool fork) { m_fork = fork; }
    bool isSpecialFirstInit() const { return m_specialFirstInit; }
    void setSpecialFirstInit(bool special) { m_specialFirstInit = special; }
    bool isManualLaunch() const { return m_manualLaunch; }
    void setManualLaunch(bool manual) { m_manualLaunch = manual; }

    // A copy of the job made in a temporary directory ("/tmp/", "/var/tmp/",
    // or a batch system's spool).
    static bool isTemporaryExecutable(const QString &path);

    QDomDocument *toDoc() const override;
    bool readData(const QDomElement &element) override;
    bool merge(Command *command, Response *other) override;
    bool isMergable() const override;

private:
    bool readProctable(const QDomElement &parameter);
    void readParameter(const QDomElement &parameter);

    QList<InitSucceededProcessInfo> m_processes;
    QList<Exception *> m_exceptions; // owned
    FeatureSet m_features;
    QString m_nodeOs;
    QString m_debuggerVersion;
    QString m_queueDllName;
    QString m_executable;
    QString m_safeReturnAddr;
    LanguageTag m_language = LanguageAuto;
    QString m_architecture;
    AttachList m_proctable;
    int m_cudaVersion = 0;
    TypesafeIndex<ThreadIndexTag> m_openMPThreads = TypesafeIndex<ThreadIndexTag>::ZERO;
    bool m_debugInfo = false;
    bool m_mpiStarter = false;
    bool m_hidden = false;
    bool m_fork = false;
    bool m_specialFirstInit = false;
    bool m_manualLaunch = false;
};
