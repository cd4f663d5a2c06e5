/*
 * Moves session documents and single-object documents between Saveable and a file reached through
 * a portal. Both kinds of save go through write() and loadObject() goes through read(), so the
 * UTF-8 conversion and the warnings sit in those two.
 */
#include "common/config/sessionsettingsfile.h"

#include "common/config/saveable.h"
#include "common/portal/filesystemerror.h"
#include "common/portal/portal.h"

namespace {

// The portal's own message wins; the bare number, as in "error 5", is the last resort.
QString describe(int code, const QString &message)
{
    if (!message.isEmpty())
        return message;
    if (code == FileSystemError::NoAnswer)
        return QStringLiteral("the host did not answer");
    return QStringLiteral("error %1").arg(code);
}

} // namespace

bool SessionSettingsFile::save(Portal &portal, const QString &path, bool onlyAutoSave)
{
    return write(portal, path, Saveable::saveSettings(onlyAutoSave));
}

bool SessionSettingsFile::read(Portal &portal, const QString &path, QString *text,
                               QString *error)
{
    // Cleared first, so a failed read leaves no earlier text behind. *error is set only on
    // failure.
    text->clear();
    QByteArray bytes;
    QString message;
    const int code = portal.readBinaryFile(path, bytes, &message);
    if (code != FileSystemError::Success) {
        const QString why = describe(code, message);
        qWarning("Unable to read the session file %s: %s", qPrintable(path), qPrintable(why));
        if (error)
            *error = why;
        return false;
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

bool SessionSettingsFile::saveObject(Portal &portal, const QString &path, Saveable &object)
{
    return write(portal, path, object.save());
}

bool SessionSettingsFile::loadObject(Portal &portal, const QString &path, Saveable &object)
{
    QString text;
    // The object is not touched unless the read succeeded.
    return read(portal, path, &text) && object.load(text);
}

bool SessionSettingsFile::write(Portal &portal, const QString &path, const QString &text)
{
    QString error;
    const int code = portal.writeBinaryFile(path, text.toUtf8(), &error);
    if (code == FileSystemError::Success)
        return true;
    qWarning("Unable to write the session file %s: %s", qPrintable(path),
             qPrintable(describe(code, error)));
    return false;
}
