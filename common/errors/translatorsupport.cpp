/*
 * Supplies the wording that error translators share: product and contact names, pieces of an
 * exception's message chain, MPI starter names and the names of settings. The plain names come
 * from constants, while the message helpers read the exception's list and give an empty string
 * when there is nothing to take. The starter helpers take a fallback for an implementation that is
 * not valid, so callers can put each result straight into a sentence.
 */
#include "common/errors/translatorsupport_p.h"

#include "common/protocol/exception.h"
#include "common/config/nomenclature.h"
#include "common/startup/branding.h"
#include "common/utils/filename.h"
#include "common/utils/htmlutil.h"
#include "common/utils/platformsupport.h"

namespace TranslatorSupport {

QString suiteName() { return QString::fromLatin1(Branding::SuiteName); }
QString supportContact() { return QString::fromLatin1(Branding::SupportFormURL); }
QString supportTeam() { return QString::fromLatin1(Branding::SupportTeamName); }
QString envPrefix() { return QString::fromLatin1(FileName::suiteEnvVarPrefix); }
QString backendName() { return QString::fromLatin1(FileName::strixBackend); }
QString clientName() { return QString::fromLatin1(FileName::strixClient); }

QString optionsName()
{
    // Taken once: the platform's name does not change while we run.
    static const QString name = sc_optionsName();
    return name;
}

QString message(const Exception &e, int index)
{
    const QStringList &messages = e.getMessages();
    // Only the upper end is tested, so index must not be negative.
    return index < messages.size() ? messages.at(index) : QString();
}

QString lastMessage(const Exception &e)
{
    const QStringList &messages = e.getMessages();
    return messages.isEmpty() ? QString() : messages.last();
}

QString joinedMessages(const Exception &e, const QString &separator)
{
    return e.getMessages().join(separator);
}

QString fileNamePart(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/opt/mpi/bin/mpirun" the last slash is at 12, so the text from 13 on, "mpirun", is
    // returned. A path without a slash comes back whole, and one ending in a slash gives an empty
    // string.
    return slash < 0 ? path : path.mid(slash + 1);
}

QString starterName(const MPIVersionInfo &mpi, const QString &fallback)
{
    if (mpi.isValid() && !mpi.getMPIExecutableName().isEmpty())
        return fileNamePart(mpi.getMPIExecutableName());
    return fallback;
}

QString defaultStarterName(const MPIVersionInfo &mpi, const QString &fallback)
{
    // The name passes through as the implementation gives it, without the cut to a file name that
    // starterName makes.
    return mpi.isValid() ? mpi.getDefaultMPIExecutableName() : fallback;
}

QString paradigmWord(const MPIVersionInfo &mpi)
{
    return mpi.isValid() ? Nomenclature::paradigm(false, true) : QStringLiteral("MPI");
}

QString settingName(const char *name)
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_"}) {
        const QByteArray full = QByteArray(prefix) + name;
        // Only presence counts, so a variable set to an empty value is still the one named to the
        // user.
        if (qEnvironmentVariableIsSet(full.constData()))
            return QString::fromLatin1(full);
    }
    return envPrefix() + QLatin1String(name);
}

QString escaped(const QString &text)
{
    return HtmlUtil::h(text, true);
}

} // namespace TranslatorSupport
