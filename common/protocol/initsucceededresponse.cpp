#include "initsucceededresponse.h"

#include "common/protocol/exception.h"
#include "common/protocol/protocolconstants.h"

#include <QDomDocument>

namespace {

const QString processTag = QStringLiteral("process");
const QString proctable = QStringLiteral("proctable");

// Selects how a parameter's value is formatted and, through typeWord, which type attribute it
// carries.
enum class Kind { Bool, String, Int, Features, ThreadIndex, Language };

// The parameters of the answer, in the order they are written.
struct ParameterRow
{
    const char *name;
    Kind kind;
};

const ParameterRow parameterRows[] = {
    {"debug info", Kind::Bool},
    {"hidden", Kind::Bool},
    {"queue dll name", Kind::String},
    {"safe return address", Kind::String},
    {"executable", Kind::String},
    {"is_mpi_starter", Kind::Bool},
    {"fork", Kind::Bool},
    {"special_first_init", Kind::Bool},
    {"manual launch", Kind::Bool},
    {"os", Kind::String},
    {"debugger version", Kind::String},
    {"cuda version", Kind::Int},
    {"debugger features", Kind::Features},
    {"architecture", Kind::String},
    {"number of openmp threads", Kind::ThreadIndex},
    {"language", Kind::Language},
};

// Features and Language travel as plain strings and share the default with String. readParameter
// compares against the same word, so a change here alters what is accepted as well as what is
// written.
QString typeWord(Kind kind)
{
    switch (kind) {
    case Kind::Bool:
        return BOOL_;
    case Kind::Int:
        return INT_;
    case Kind::ThreadIndex:
        return TYPESAFE_INDEX;
    default:
        return QSTRING;
    }
}

// "/opt/app/run" has its last slash at 8, so the result starts at 9 and is "run". Without a slash
// lastIndexOf gives -1 and the whole path is returned; a trailing slash gives an empty name.
QString lastPathComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

InitSucceededResponse::InitSucceededResponse()
    : Response(INITSUCCEEDED)
{
}

// Each member is listed by hand, so a new one has to be added here or copies silently get its
// default value.
InitSucceededResponse::InitSucceededResponse(const InitSucceededResponse &other)
    : Response(other)
    , m_processes(other.m_processes)
    , m_features(other.m_features)
    , m_nodeOs(other.m_nodeOs)
    , m_debuggerVersion(other.m_debuggerVersion)
    , m_queueDllName(other.m_queueDllName)
    , m_executable(other.m_executable)
    , m_safeReturnAddr(other.m_safeReturnAddr)
    , m_language(other.m_language)
    , m_architecture(other.m_architecture)
    , m_proctable(other.m_proctable)
    , m_cudaVersion(other.m_cudaVersion)
    , m_openMPThreads(other.m_openMPThreads)
    , m_debugInfo(other.m_debugInfo)
    , m_mpiStarter(other.m_mpiStarter)
    , m_hidden(other.m_hidden)
    , m_fork(other.m_fork)
    , m_specialFirstInit(other.m_specialFirstInit)
    , m_manualLaunch(other.m_manualLaunch)
{
    // Deep copies, because both destructors delete their own list.
    for (const Exception *e : other.m_exceptions)
        m_exceptions.append(new Exception(*e));
}

InitSucceededResponse::~InitSucceededResponse()
{
    // Pointers obtained from exceptions() dangle from here on.
    qDeleteAll(m_exceptions);
}

void InitSucceededResponse::addProcessInfo(const QString &path, const QStringList &names, int pid,
                                           int rank, const QString &extra,
                                           const QString &executable)
{
    m_processes.append(InitSucceededProcessInfo(path, names, pid, rank, extra, executable));
}

void InitSucceededResponse::addProctablePair(int rank, const QString &host, int pid,
                                             const QString &executable)
{
    m_proctable.append(ProcessListItem(pid, 0, lastPathComponent(executable), executable, host,
                                       QString(), rank));
}

// The two tmp directories count only at the start of the path, the spool directories anywhere in
// it. "/home/tmp/run" is therefore not temporary, and neither is an empty path.
bool InitSucceededResponse::isTemporaryExecutable(const QString &path)
{
    return path.startsWith(QLatin1String("/tmp/")) || path.startsWith(QLatin1String("/var/tmp/"))
            || path.contains(QLatin1String("/spool/alps/"))
            || path.contains(QLatin1String("/alps/spool/"));
}

// The new document is handed to the caller, who has to delete it, as the loop over the nested
// errors below does with theirs.
QDomDocument *InitSucceededResponse::toDoc() const
{
    QDomDocument *doc = newResponseDocument(INITSUCCEEDED);
    QDomElement root = doc->documentElement();

    for (const InitSucceededProcessInfo &p : m_processes) {
        QDomElement e = doc->createElement(processTag);
        e.setAttribute(QStringLiteral("path"), p.path);
        // Joined with commas and split at commas by readData, so a name must not contain one
        // itself.
        e.setAttribute(QStringLiteral("names"), p.names.join(QLatin1Char(',')));
        e.setAttribute(QStringLiteral("pid"), QString::number(p.pid));
        e.setAttribute(QStringLiteral("rank"), QString::number(p.rank));
        e.setAttribute(QStringLiteral("executable"), p.executable);
        // Null means that none was sent; an empty but non-null text still writes the attribute.
        if (!p.extra.isNull())
            e.setAttribute(QStringLiteral("extra"), p.extra);
        root.appendChild(e);
    }

    // An empty table writes no parameter at all.
    if (!m_proctable.isEmpty()) {
        QDomElement table = appendParam(root, proctable, PAIRLIST, QString());
        for (const ProcessListItem &item : m_proctable) {
            QDomElement e = doc->createElement(ITEM);
            e.setAttribute(INDEX, QString::number(item.getRank()));
            e.setAttribute(QStringLiteral("host"), item.getHost());
            e.setAttribute(QStringLiteral("pid"), QString::number(item.getPid()));
            e.setAttribute(QStringLiteral("executable"), item.getExe());
            e.setAttribute(NAME, item.getName());
            table.appendChild(e);
        }
    }

    for (const ParameterRow &row : parameterRows) {
        const QString name = QLatin1String(row.name);
        QString text;
        switch (row.kind) {
        case Kind::Bool: {
            // The last alternative takes any name not matched before it, so a new Bool row without
            // its own test would be written with the manual launch flag.
            const bool value = name == QLatin1String("debug info") ? m_debugInfo
                    : name == QLatin1String("hidden") ? m_hidden
                    : name == QLatin1String("is_mpi_starter") ? m_mpiStarter
                    : name == QLatin1String("fork") ? m_fork
                    : name == QLatin1String("special_first_init") ? m_specialFirstInit
                    : m_manualLaunch;
            text = flagText(value);
            break;
        }
        case Kind::String:
            // As with the flags, an unmatched String row would fall through to the architecture.
            text = name == QLatin1String("queue dll name") ? m_queueDllName
                    : name == QLatin1String("safe return address") ? m_safeReturnAddr
                    : name == QLatin1String("executable") ? m_executable
                    : name == QLatin1String("os") ? m_nodeOs
                    : name == QLatin1String("debugger version") ? m_debuggerVersion
                    : m_architecture;
            // These three only when set; the others always.
            if (text.isEmpty()
                && (name == QLatin1String("queue dll name")
                    || name == QLatin1String("safe return address")
                    || name == QLatin1String("executable")))
                continue;
            break;
        case Kind::Int:
            text = QString::number(m_cudaVersion);
            break;
        case Kind::Features:
            text = m_features.toString();
            break;
        case Kind::ThreadIndex:
            // The continue statements in this switch go on with the next row, so no parameter is
            // appended. A freshly built reader already holds ZERO here and LanguageAuto for the
            // language, so omitting them loses nothing.
            if (m_openMPThreads == TypesafeIndex<ThreadIndexTag>::ZERO)
                continue;
            text = m_openMPThreads.toString();
            break;
        case Kind::Language:
            if (m_language == LanguageAuto)
                continue;
            text = Language::languageToInternalString(m_language);
            break;
        }
        appendParam(root, name, typeWord(row.kind), text);
    }

    for (const Exception *e : m_exceptions) {
        QDomDocument *nested = e->toDoc();
        // A node belongs to the document that made it, so a deep copy is imported before the
        // nested document is deleted.
        root.appendChild(doc->importNode(nested->documentElement(), true));
        delete nested;
    }
    return doc;
}

// Items: <item index="rank" host pid executable name/>; index and pid must be
// numbers.
bool InitSucceededResponse::readProctable(const QDomElement &parameter)
{
    // Entries are appended as they are read; on a bad number the ones before it stay in the table,
    // although the result is false.
    for (QDomElement item = parameter.firstChildElement(ITEM); !item.isNull();
         item = item.nextSiblingElement(ITEM)) {
        bool rankOk = false;
        bool pidOk = false;
        // A missing attribute or text such as "12x" clears the flag, so it cannot pass as rank or
        // pid 0.
        const int rank = item.attribute(INDEX).toInt(&rankOk, 10);
        const int pid = item.attribute(QStringLiteral("pid")).toInt(&pidOk, 10);
        if (!rankOk || !pidOk)
            return false;
        m_proctable.append(ProcessListItem(pid, 0, item.attribute(NAME),
                                           item.attribute(QStringLiteral("executable")),
                                           item.attribute(QStringLiteral("host")), QString(),
                                           rank));
    }
    return true;
}

// Takes over one parameter if both its name and its type match a row. Anything else is ignored
// without an error, so an answer with additional parameters still reads.
void InitSucceededResponse::readParameter(const QDomElement &parameter)
{
    const QString name = parameter.attribute(NAME);
    const QString type = parameter.attribute(TYPE);
    const QString text = parameter.text();
    for (const ParameterRow &row : parameterRows) {
        if (name != QLatin1String(row.name) || type != typeWord(row.kind))
            continue;
        // Computed for every kind but used only by the flags; any text other than YES counts as
        // false.
        const bool flag = text == YES;
        if (name == QLatin1String("debug info"))
            m_debugInfo = flag;
        else if (name == QLatin1String("hidden"))
            m_hidden = flag;
        else if (name == QLatin1String("is_mpi_starter"))
            m_mpiStarter = flag;
        else if (name == QLatin1String("fork"))
            m_fork = flag;
        else if (name == QLatin1String("special_first_init"))
            m_specialFirstInit = flag;
        else if (name == QLatin1String("manual launch"))
            m_manualLaunch = flag;
        else if (name == QLatin1String("queue dll name"))
            m_queueDllName = text;
        else if (name == QLatin1String("safe return address"))
            m_safeReturnAddr = text;
        else if (name == QLatin1String("executable"))
            m_executable = text;
        else if (name == QLatin1String("os"))
            m_nodeOs = text;
        else if (name == QLatin1String("debugger version"))
            m_debuggerVersion = text;
        else if (name == QLatin1String("architecture"))
            m_architecture = text;
        else if (name == QLatin1String("cuda version"))
            m_cudaVersion = text.toInt();
        else if (name == QLatin1String("debugger features"))
            m_features = FeatureSet(text);
        else if (name == QLatin1String("number of openmp threads"))
            m_openMPThreads = TypesafeIndex<ThreadIndexTag>::fromString(text);
        else if (name == QLatin1String("language"))
            m_language = Language::internalStringToLanguage(text);
        return;
    }
}

// Fills the object from a response element and fails on the first malformed process table or
// nested error. The lists are appended to and never cleared, so the object should be a fresh one;
// after a failure it may be partly filled.
bool InitSucceededResponse::readData(const QDomElement &element)
{
    if (element.tagName() != RESPONSE || element.attribute(NAME) != INITSUCCEEDED)
        return false;

    bool haveProcess = false;
    bool haveException = false;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == PARAMETER) {
            if (child.attribute(NAME) == proctable && child.attribute(TYPE) == PAIRLIST) {
                if (!readProctable(child))
                    return false;
            } else {
                readParameter(child);
            }
        } else if (tag == processTag) {
            const QString extra = child.hasAttribute(QStringLiteral("extra"))
                    ? child.attribute(QStringLiteral("extra"))
                    : QString();
            // Unlike in the process table, a missing or malformed pid or rank is accepted here and
            // becomes 0.
            addProcessInfo(child.attribute(QStringLiteral("path")),
                           child.attribute(QStringLiteral("names")).split(QLatin1Char(',')),
                           child.attribute(QStringLiteral("pid")).toInt(),
                           child.attribute(QStringLiteral("rank")).toInt(), extra,
                           child.attribute(QStringLiteral("executable")));
            haveProcess = true;
        } else if (tag == RESPONSE && child.attribute(NAME) == EXCEPTION) {
            // Every nested error is kept, not only the first.
            auto *e = new Exception;
            // Not yet in the list, so the destructor would not free it.
            if (!e->readData(child)) {
                delete e;
                return false;
            }
            m_exceptions.append(e);
            haveException = true;
        }
    }
    // An answer that carries neither a process nor an error is rejected, even if its parameters
    // were read.
    return haveProcess || haveException;
}

// Absorbs the other answer if both describe the same kind of program. All tests come before the
// first change, so a refused merge leaves this object as it was.
bool InitSucceededResponse::merge(Command *command, Response *other)
{
    auto *o = dynamic_cast<InitSucceededResponse *>(other);
    if (!o || o == this)
        return false;
    // Temporary copies may differ in path: "/tmp/a/run" and "/tmp/b/run" pass, while "/home/a/run"
    // and "/tmp/b/run" do not.
    const bool bothTemporary =
            isTemporaryExecutable(m_executable) && isTemporaryExecutable(o->m_executable);
    if (!bothTemporary && m_executable != o->m_executable)
        return false;
    if (m_manualLaunch != o->m_manualLaunch || m_language != o->m_language
        || m_architecture != o->m_architecture)
        return false;

    if (m_executable != o->m_executable)
        m_executable = QString();
    m_debugInfo = m_debugInfo || o->m_debugInfo;
    m_processes.append(o->m_processes);
    // The highest value wins, so 0 and 80 give 80.
    m_cudaVersion = qMax(m_cudaVersion, o->m_cudaVersion);
    m_openMPThreads = qMax(m_openMPThreads, o->m_openMPThreads);
    // Each of their errors is first offered to ours, including copies appended earlier in this
    // loop. Those that none absorbs are copied, since the other answer goes on owning its own.
    for (Exception *theirs : qAsConst(o->m_exceptions)) {
        bool absorbed = false;
        for (Exception *mine : qAsConst(m_exceptions)) {
            if (mine->merge(command, theirs)) {
                absorbed = true;
                break;
            }
        }
        if (!absorbed)
            m_exceptions.append(new Exception(*theirs));
    }
    mergeImpl(o);
    return true;
}

// merge does not test these two flags itself, so they take effect only where this is asked.
bool InitSucceededResponse::isMergable() const
{
    return !m_specialFirstInit && !m_mpiStarter;
}
