#pragma once

#include "common/tasks/backgroundtask.h"

#include <QMutex>
#include <QWaitCondition>

// Reads a tags file into IndexEntry values grouped by the absolute path of
// their source file.
//
// Lines, as read:
//   "!..."                      header, ignored (but "!_FILE" is not one)
//   "!_FILE" TAB path           one indexed file
//   name TAB file TAB address ;" TAB key:value (TAB key:value)*
// where the address is a "/^...$/" pattern or a line number, and the file is
// relative to the tags file's directory or absolute. Keys read: kind, line,
// signature, class and struct (members are kept only in qualified form),
// program and module (Fortran scope).
//
// Partial results (QVariantMultiMap) carry at most 256 entries each, keyed by
// file, with "####loadTagsIndexTaskId####" = id. The final result holds
// "filesInTagsIndex" (every file named) and "loadTagsIndexTaskId"; a
// cancelled load gives failureReturnValue().
class LoadTagsIndexTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString tagsFilename READ tagsFilename WRITE setTagsFilename)
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(bool quick READ quick WRITE setQuick)

public:
    Q_INVOKABLE LoadTagsIndexTask();

    QString tagsFilename() const { return mTagsFilename; }
    void setTagsFilename(const QString &name) { mTagsFilename = name; }
    int id() const { return mId; }
    void setId(int id) { mId = id; }
    bool quick() const { return mQuick; }
    void setQuick(bool quick) { mQuick = quick; }

    QVariant doTask() override;
    QVariant failureReturnValue() const;

    // The return type of a function from the text of its search pattern,
    // such as "int" from "int Foo::bar(int x)$/" and "Foo::bar".
    static QString parseReturnType(const QString &pattern, const QString &name);

    static constexpr int BatchSize = 256;

private:
    static QString returnType(const QStringRef &pattern, const QString &name);
    void pause(int msecs);

    QString mTagsFilename;
    int mId = 0;
    bool mQuick = false;
    QMutex mPauseMutex;
    QWaitCondition mPause;
};
