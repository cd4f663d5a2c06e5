/*
 * Collects facts about the build, the configuration and the host into an XML tree under one root
 * element. The constructor does all the gathering: it creates mRoot first, because each helper
 * appends its element there, and then reads files and runs tools through the Portal. Missing
 * sources do not stop it; they leave empty or unreadable entries. addSectionToFront() can put
 * further sections ahead of these afterwards.
 */
#include "debugger/logbook/extendedloginformation.h"

#include "common/config/kivconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "common/utils/filename.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"

#include <QDateTime>
#include <QTextStream>

namespace {

// A null build string becomes an empty one, so its attribute is still written.
QString buildText(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

ExtendedLogInformation::ExtendedLogInformation()
{
    mRoot = createElement(QStringLiteral("extended_config_info"));
    appendChild(mRoot);

    QDomElement build = createElement(QStringLiteral("build_info"));
    build.setAttribute(QStringLiteral("binary_type"), Version::buildhostArchOsVersion());
    build.setAttribute(QStringLiteral("version"), sc_version());
    build.setAttribute(QStringLiteral("network_protocol_version"), QStringLiteral("1"));
    build.setAttribute(QStringLiteral("build_id"), buildText(Version::VCS_COMMIT_ID));
    build.setAttribute(QStringLiteral("review_id"), buildText(Version::VCS_BRANCH));
    build.setAttribute(QStringLiteral("patchset_id"), buildText(Version::VCS_REVIEW_ID));
    build.setAttribute(QStringLiteral("build_date"), buildText(Version::COMPILATION_DATETIME));
    mRoot.appendChild(build);

    QDomElement time = createElement(QStringLiteral("time"));
    time.setAttribute(QStringLiteral("value"), QDateTime::currentDateTime().toString(Qt::TextDate));
    mRoot.appendChild(time);

    addConfig();

    const KIVConfig *config = KIVConfig::getInstance();
    Portal *portal = Portal::getInstance();
    // Without a configuration the name is empty, and addFile() then records the entry without
    // trying to read anything.
    addFile(QStringLiteral("queue template"), config ? config->queueTemplateFile : QString());
    addFile(QStringLiteral("attach node list"), config ? config->getNodeListFile(false) : QString());
    addFile(QStringLiteral("shared remote-exec"),
            QLatin1String(FileName::suitePathDollarEnvVar) + QStringLiteral("/libexec/remote-exec"));
    addFile(QStringLiteral("personal remote-exec"),
            portal ? portal->info().configDir() + QStringLiteral("/remote-exec")
                   : QStringLiteral("remote-exec"));
    addFile(QStringLiteral("nvidia driver version"), QStringLiteral("/proc/driver/nvidia/version"));
    // The tools run one after another, each with its own limit of 2000 ms, so three hanging tools
    // can add about 6 s together.
    addToolVersion(QStringLiteral("nvcc_version"), QStringLiteral("nvcc"), QStringLiteral("--version"));
    addToolVersion(QStringLiteral("amd_driver_version"), QStringLiteral("rocm-smi"),
                   QStringLiteral("--showdriverversion"));
    addToolVersion(QStringLiteral("hipcc_version"), QStringLiteral("hipcc"), QStringLiteral("--version"));
}

ExtendedLogInformation::~ExtendedLogInformation() = default;

// The element is written even without a configuration, with an empty text.
void ExtendedLogInformation::addConfig()
{
    QString text;
    if (const KIVConfig *config = KIVConfig::getInstance()) {
        QTextStream stream(&text);
        stream << *config;
        // The stream buffers its output, so it is flushed before text is used below.
        stream.flush();
    }
    QDomElement element = createElement(QStringLiteral("config"));
    element.appendChild(createCDATASection(text));
    mRoot.appendChild(element);
}

// Three outcomes can be told apart: an empty name gives no readable attribute, a failed read gives
// "false" and no content, and a successful read gives "true" with the text.
void ExtendedLogInformation::addFile(const QString &description, const QString &fileName)
{
    QDomElement element = createElement(QStringLiteral("file"));
    // The name is recorded as passed in; variables are expanded only for the read below.
    element.setAttribute(QStringLiteral("filename"), fileName);
    element.setAttribute(QStringLiteral("description"), description);
    if (!fileName.isEmpty()) {
        Portal *portal = Portal::getInstance();
        QString text;
        // readTextFile() reports success with 0. Without a portal the file counts as unreadable.
        const bool readable
            = portal && portal->readTextFile(portal->expandVariables(fileName), text) == 0;
        element.setAttribute(QStringLiteral("readable"),
                             readable ? QStringLiteral("true") : QStringLiteral("false"));
        if (readable)
            element.appendChild(createCDATASection(text));
    }
    mRoot.appendChild(element);
}

// The element is appended in every case. Its text stays empty when there is no portal, no utils
// object or no valid answer.
void ExtendedLogInformation::addToolVersion(const QString &name, const QString &program,
                                            const QString &argument)
{
    QString output;
    Portal *portal = Portal::getInstance();
    if (PortalUtils *utils = portal ? portal->utils() : nullptr) {
        // Killed on the host after 2 s: a hanging tool delays the start-up
        // by no more.
        const Maybe<QString> answer = utils->getCommandOutput(program, {argument}, 2000, true);
        if (answer.isValid())
            output = answer.value();
    }
    QDomElement element = createElement(name);
    element.appendChild(createCDATASection(output));
    mRoot.appendChild(element);
}

// Each call inserts before the current first child, so sections end up in reverse order of the
// calls: adding A and then B gives B, A, build_info.
void ExtendedLogInformation::addSectionToFront(const QString &name, const QString &text)
{
    QDomElement element = createElement(name);
    element.appendChild(createCDATASection(text));
    if (mRoot.firstChild().isNull())
        mRoot.appendChild(element);
    else
        mRoot.insertBefore(element, mRoot.firstChild());
}
