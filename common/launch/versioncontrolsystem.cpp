/*
 * Turns each call on a System into a request, by method name, to the implementation object bound
 * in the constructor. Questions go through query and come back as a Maybe, while the two gather
 * requests go through command and deliver their results later as signals, which enter through
 * relaySignal. Method and type names travel as text, so the compiler does not notice when they
 * stop matching the other side.
 */
#include "versioncontrolsystem.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

namespace version_control {

System::System(Portal *portal, QObject *parent, const QString &implClassName)
    : PortalObject(portal, parent)
{
    // The derived proxy supplies the class name, so one set of stubs serves every tool.
    bindToImpl(implClassName);
}

System::~System() = default;

void System::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

Maybe<bool> System::isInstalled()
{
    // The result type is given twice, as template argument and as text; change both together.
    return query<bool>(this, "isInstalled", "bool");
}

Maybe<bool> System::isPathTracked(const QString &path)
{
    return query<bool>(this, "isPathTracked", "bool", Q_ARG(QString, path));
}

bool System::gatherInfoForFile(const QString &filePath)
{
    // The returned bool is not the annotation, so connect to both result signals before calling.
    return command(this, "gatherInfoForFile", false, Q_ARG(QString, filePath));
}

Maybe<bool> System::canGatherInfoForFile(const QString &filePath)
{
    return query<bool>(this, "canGatherInfoForFile", "bool", Q_ARG(QString, filePath));
}

Maybe<bool> System::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                     const QString &directory)
{
    return query<bool>(this, "revisionIsValidAndCheckoutHasNoUncommittedChanges", "bool",
                       Q_ARG(QString, revision), Q_ARG(QString, directory));
}

bool System::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    return command(this, "gatherCommitMessages", false, Q_ARG(QStringList, revisions),
                   Q_ARG(QString, directory));
}

Maybe<QString> System::getRootDirectory(const QString &directory)
{
    return query<QString>(this, "getRootDirectory", "QString", Q_ARG(QString, directory));
}

Maybe<QStringList> System::getFilesForRevision(const QString &revision, const QString &directory,
                                               bool onlyExistingFiles)
{
    // Q_ARG records each type's name along with the value, so types and order have to follow the
    // called method: QString, QString, bool.
    return query<QStringList>(this, "getFilesForRevision", "QStringList", Q_ARG(QString, revision),
                              Q_ARG(QString, directory), Q_ARG(bool, onlyExistingFiles));
}

Maybe<QString> System::getCurrentRevision(const QString &directory)
{
    return query<QString>(this, "getCurrentRevision", "QString", Q_ARG(QString, directory));
}

Maybe<BoolQStringQPair> System::commit(const QString &directory, const QString &message)
{
    // The answer is nested: unwrap the Maybe first, then read the pair's bool and text.
    return query<BoolQStringQPair>(this, "commit", "BoolQStringQPair", Q_ARG(QString, directory),
                                   Q_ARG(QString, message));
}

Maybe<BoolQStringQPair> System::status(const QString &directory)
{
    return query<BoolQStringQPair>(this, "status", "BoolQStringQPair", Q_ARG(QString, directory));
}

Maybe<BoolQStringQPair> System::updateToLatestVersion(const QString &directory)
{
    return query<BoolQStringQPair>(this, "updateToLatestVersion", "BoolQStringQPair",
                                   Q_ARG(QString, directory));
}

} // namespace version_control
