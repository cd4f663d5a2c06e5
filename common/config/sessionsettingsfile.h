#pragma once

#include <QString>

class Portal;
class Saveable;

// Session files and single-object files on the host of a portal. A file is
// replaced whole or not at all (the portal writes beside it and renames);
// a file that cannot be read or written is reported as a warning and the
// result is false. The text is UTF-8, as an XML document without an
// encoding declaration is.
class SessionSettingsFile
{
public:
    // Every registered object (only the auto-saved ones when onlyAutoSave).
    static bool save(Portal &portal, const QString &path, bool onlyAutoSave);
    // The document text for the passes of Saveable::loadSettings; the
    // reason through *error when the file cannot be read.
    static bool read(Portal &portal, const QString &path, QString *text, QString *error = nullptr);

    static bool saveObject(Portal &portal, const QString &path, Saveable &object);
    // False, loading nothing, for a file that cannot be read or is not the
    // object's document.
    static bool loadObject(Portal &portal, const QString &path, Saveable &object);

private:
    static bool write(Portal &portal, const QString &path, const QString &text);
};
