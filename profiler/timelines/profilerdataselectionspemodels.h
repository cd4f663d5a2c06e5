#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class EditorConfig;
class ProfilerData;
class SourceLinesCache;
class SPEFileProfileModel;
class SPEModelRootItem;

// The models that show the SPE tables of one profile: a tree and a flat
// root per table, and a per-line model per source file and table. SPE
// tables cover the whole run, so these do not follow the selected range.
// Every model is made on first request and kept while this object lives.
class ProfilerDataSelectionSpeModels : public QObject
{
    Q_OBJECT

public:
    // Without a profile every request gives null.
    explicit ProfilerDataSelectionSpeModels(ProfilerData *profile);
    ~ProfilerDataSelectionSpeModels() override;

    // Null for an empty name or without the profile; a name the profile
    // has no table of gives the root of an empty table. The source lines
    // reach a root when it is made, not when it is found again.
    SPEModelRootItem *speModel(const QString &tableName, SourceLinesCache &cache);
    SPEModelRootItem *speFlatModel(const QString &tableName, SourceLinesCache &cache);
    // Null for an empty path or without the profile; an empty table name is
    // allowed.
    SPEFileProfileModel *speFileProfileModel(const QString &path, const QString &tableName);

    void addSourceLines(const SourceLinesCache &cache);
    void editorConfigChanged(const EditorConfig *config);

private:
    SPEModelRootItem *root(QHash<QString, SPEModelRootItem *> &roots, const QString &tableName,
                           SourceLinesCache &cache, bool tree);

    QPointer<ProfilerData> mProfile;
    QHash<QString, SPEModelRootItem *> mTreeModels;
    QHash<QString, SPEModelRootItem *> mFlatModels;
    QMap<QString, QMap<QString, SPEFileProfileModel *>> mFileModels;
};
