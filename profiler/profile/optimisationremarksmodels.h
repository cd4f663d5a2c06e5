#pragma once

#include "profiler/profile/optimisationremarksfilecache.h"
#include "profiler/profile/optimisationremarksmodel.h"

#include <QHash>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QXmlStreamReader;
class QXmlStreamWriter;

// The compiler-remarks models of one profile, by source path.
using OptimisationRemarksModels = QHash<QString, QSharedPointer<OptimisationRemarksModel>>;

// What a profile does with its remarks models and its report file cache;
// the profile object calls these with its own members.
namespace OptimisationRemarksModelSet {

// A model with the profile as Qt parent, held by a shared pointer that
// schedules its deletion; a profile that went first (and took the model
// with it) leaves nothing to delete.
QSharedPointer<OptimisationRemarksModel> makeModel(QObject *profile, const QString &debugPath);

// True when any model was read from the profile file.
bool hasEmbedded(const OptimisationRemarksModels &models);

// The model of one source file, made and set loading on first request;
// null when the profile carries remarks and none for this file (such a
// profile never looks for reports).
QSharedPointer<OptimisationRemarksModel> modelFor(QObject *profile,
                                                  OptimisationRemarksModels &models,
                                                  OptimisationRemarksFileCache &cache,
                                                  const QString &path);

// Drops the models and makes one for every non-empty source path, gives
// the build directories of the configuration and of the sources to the
// cache, then lists once. made runs for each new model before the listing
// can answer (the profile relays remarksFinished from there).
void populate(QObject *profile, OptimisationRemarksModels &models,
              OptimisationRemarksFileCache &cache, const QSet<QString> &sourcePaths,
              const std::function<void(OptimisationRemarksModel *model)> &made);

// New build directories: the cache lists again when they differ.
void buildDirectoriesChanged(OptimisationRemarksFileCache &cache, const QStringList &dirs);

// "compiler_remarks": one "item" with "debugPath" per model, the model's
// remarks for the write mode inside.
void writeXml(QXmlStreamWriter &writer, const OptimisationRemarksModels &models, int mode);

// Reads the "compiler_remarks" element the reader stands on into new
// embedded models (emptying models first); false with the error text on
// malformed input, the models read so far dropped.
bool readXml(QXmlStreamReader &reader, QString *error, QObject *profile,
             OptimisationRemarksModels &models);

} // namespace OptimisationRemarksModelSet
