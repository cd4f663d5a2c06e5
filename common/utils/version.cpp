/*
 * Holds the facts fixed at build time as constants and works out the version texts from them.
 * sc_version and sc_releaseVersion let the environment override the built version. The
 * compatibility text is cut from sc_version's result and joined to a protocol number with "$";
 * sc_parseVersionForCompatibility takes such a text apart again.
 */
#include "version.h"

#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include "strix_buildinfo.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace Version {

const char *const VCS_COMMIT_ID = STRIX_BUILD_VCS_COMMIT_ID;
const char *const VCS_BRANCH = STRIX_BUILD_VCS_BRANCH;
const char *const VCS_REVIEW_ID = STRIX_BUILD_VCS_REVIEW_ID;
const char *const VCS_PATCHSET_ID = STRIX_BUILD_VCS_PATCHSET_ID;
const char *const STRIX_VERSION = STRIX_BUILD_VERSION;
const char *const PRODUCT_TITLE = STRIX_BUILD_PRODUCT_TITLE;
const char *const BUILDHOST_HOSTNAME = STRIX_BUILD_HOST_HOSTNAME;
const char *const BUILDHOST_ARCH = STRIX_BUILD_HOST_ARCH;
const char *const BUILDHOST_OS = STRIX_BUILD_HOST_OS;
const char *const BUILDHOST_OS_DISTRIBUTION_NAME = STRIX_BUILD_HOST_OS_DISTRIBUTION_NAME;
const char *const BUILDHOST_OS_DISTRIBUTION_VERSION = STRIX_BUILD_HOST_OS_DISTRIBUTION_VERSION;
const char *const PRODUCT_SOURCE_DIR = STRIX_BUILD_SOURCE_DIR;
const char *const PRODUCT_BINARY_DIR = STRIX_BUILD_BINARY_DIR;
// Date and time are those of compiling this one source file; a build that does not recompile it
// keeps the old ones.
const char *const COMPILATION_DATE = __DATE__;
const char *const COMPILATION_DATETIME = __DATE__ " " __TIME__;

QString buildhostArchOsVersion()
{
    return QStringLiteral("%1/%2/%3")
        .arg(QLatin1String(BUILDHOST_ARCH), QLatin1String(BUILDHOST_OS_DISTRIBUTION_NAME),
             QLatin1String(BUILDHOST_OS_DISTRIBUTION_VERSION));
}

// Joins the parts that are not empty with spaces, the architecture last: "Linux", "Foo", "9",
// "x86_64" give "Foo 9 x86_64". Without a distribution the same call gives "Linux 9 x86_64".
QString platformText(const QString &os, const QString &distribution,
                     const QString &distributionVersion, const QString &arch)
{
    if (os.isEmpty())
        return QCoreApplication::translate("Version", "<unknown>");
    QString text;
    if (!distribution.isEmpty())
        text += distribution + QLatin1Char(' ');
    // A distribution's name already implies Linux; any other system is named even after a
    // distribution.
    if (os != QLatin1String("Linux") || distribution.isEmpty())
        text += os + QLatin1Char(' ');
    if (!distributionVersion.isEmpty())
        text += distributionVersion + QLatin1Char(' ');
    return text + arch;
}

QString buildhostPlatform()
{
    return platformText(QLatin1String(BUILDHOST_OS), QLatin1String(BUILDHOST_OS_DISTRIBUTION_NAME),
                        QLatin1String(BUILDHOST_OS_DISTRIBUTION_VERSION),
                        QLatin1String(BUILDHOST_ARCH));
}

} // namespace Version

namespace {

bool startsWithDigit(const QString &text)
{
    // Compares with '0' to '9' because QChar::isDigit also accepts the digits of other scripts.
    return !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

} // namespace

QString sc_version()
{
    const QString overridden = suiteEnvText("VERSION");
    // Tests for null, not empty: a variable set to nothing is an override too and gives an empty
    // version.
    if (!overridden.isNull())
        return overridden;
    const QString built = QString::fromLatin1(Version::STRIX_VERSION);
    return built.isEmpty() ? QStringLiteral("<unknown>") : built;
}

QString sc_releaseVersion()
{
    const QString overridden = suiteEnvText("RELEASE_VERSION");
    // Falls back to sc_version, not to the built constant, so an overridden version also changes
    // the release unless that has its own override.
    return overridden.isNull() ? sc_version() : overridden;
}

QString sc_versionForCompatibility(int protocol)
{
    return sc_versionForCompatibility_private(sc_version(), protocol);
}

// The release that must match between the front end and a back end: the
// major and minor numbers (a patch level above 0 and build dates do not
// count), a preview number, then "$" and the protocol number.
QString sc_versionForCompatibility_private(const QString &version, int protocol)
{
    // Texts such as "<unknown>" come back without a protocol. An empty version goes on and becomes
    // just "$3" for protocol 3.
    if (!version.isEmpty() && !startsWithDigit(version))
        return version;

    QString preview;
    static const QRegularExpression previewPattern(QStringLiteral("-preview([0-9]+)"));
    // Has to search the whole version, because the cut at the first dash below removes the preview
    // as well.
    const QRegularExpressionMatch previewMatch = previewPattern.match(version);
    if (previewMatch.hasMatch())
        preview = previewMatch.captured(1);

    const int dash = version.indexOf(QLatin1Char('-'));
    const QString release = dash < 0 ? version : version.left(dash);

    QStringList parts;
    for (const QString &part : release.split(QLatin1Char('.'))) {
        // A part of five or more characters that starts with a digit counts as a build date, such
        // as "20260105".
        if (startsWithDigit(part) && part.size() >= 5)
            continue;
        parts.append(part);
    }
    // Counted after the dates are gone: "26.1.20260105" has two parts left and keeps both,
    // "26.1.2.20260105" has three and loses the 2.
    if (parts.size() == 3) {
        bool ok = false;
        // toInt gives 0 for text that is not a number, so "26.1.x" keeps its third part just as
        // "26.1.0" does.
        if (parts.at(2).toInt(&ok) > 0 && ok)
            parts.removeLast();
    }

    QString result = parts.join(QLatin1Char('.'));
    if (!preview.isEmpty())
        result += QLatin1String("preview") + preview;
    return result + QLatin1Char('$') + QString::number(protocol);
}

QPair<QString, int> sc_parseVersionForCompatibility(const QString &text)
{
    const int dollar = text.lastIndexOf(QLatin1Char('$'));
    if (dollar < 0)
        return qMakePair(text, 0);
    bool ok = false;
    const int protocol = text.mid(dollar + 1).toInt(&ok, 10);
    // Protocol 0 can mean no "$", an unreadable number or a written 0; callers cannot tell these
    // apart from the number alone.
    return qMakePair(text.left(dollar), ok ? protocol : 0);
}
