/*
 * Fills and saves a profile's map from source path to remarks model. Models come in on request for
 * one path, in bulk for a set of paths, or from the profile's XML. The first two connect each
 * model to the report file cache, hand the cache its build directories and only then start a
 * listing, whose filesFinished signal drives the models. Models read from XML are not connected
 * here, and once one is in the map, requests for other paths give null.
 */
#include "profiler/profile/optimisationremarksmodels.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Writer and reader share these names, so changing one makes profiles saved earlier unreadable.
const QString compilerRemarksTag = QStringLiteral("compiler_remarks");
const QString itemTag = QStringLiteral("item");
const QString debugPathAttribute = QStringLiteral("debugPath");

QStringList configuredBuildDirectories()
{
    // A missing configuration gives an empty list, which the callers pass to the cache like any
    // other.
    const KIVConfig *config = KIVConfig::getInstance();
    const LUMConfig *lum = config ? config->getLUMConfig() : nullptr;
    return lum ? lum->buildDirectories() : QStringList();
}

QString directoryOf(const QString &path)
{
    // Purely textual: "/src/a.cpp" gives "/src" whether or not the file exists, and a relative
    // path is resolved against the current directory.
    return QFileInfo(path).absolutePath();
}

QString invalidToken(const QXmlStreamReader &reader, const QString &block)
{
    // One arg call fills all three places at once, so a "%1" inside the error text is not replaced
    // in turn.
    return QObject::tr("Invalid %1 element when reading '%2' block: %3")
        .arg(reader.tokenString(), block, reader.errorString());
}

} // namespace

namespace OptimisationRemarksModelSet {

QSharedPointer<OptimisationRemarksModel> makeModel(QObject *profile, const QString &debugPath)
{
    auto *model = new OptimisationRemarksModel(profile, debugPath);
    const QPointer<OptimisationRemarksModel> alive(model);
    // The deleter goes by the QPointer, which Qt nulls when the profile deletes its child first.
    // Using deleteLater lets the last reference be dropped inside one of the model's own slots.
    return QSharedPointer<OptimisationRemarksModel>(model, [alive](OptimisationRemarksModel *) {
        if (alive)
            alive->deleteLater();
    });
}

bool hasEmbedded(const OptimisationRemarksModels &models)
{
    // An empty map gives false, so a profile whose remarks element held no item still looks for
    // reports.
    for (const QSharedPointer<OptimisationRemarksModel> &model : models) {
        if (model && model->isEmbedded())
            return true;
    }
    return false;
}

QSharedPointer<OptimisationRemarksModel> modelFor(QObject *profile,
                                                  OptimisationRemarksModels &models,
                                                  OptimisationRemarksFileCache &cache,
                                                  const QString &path)
{
    const auto found = models.constFind(path);
    if (found != models.constEnd())
        return found.value();
    // Tested after the lookup, so that files with embedded remarks still get their model.
    if (hasEmbedded(models))
        return {};
    const QSharedPointer<OptimisationRemarksModel> model = makeModel(profile, path);
    models.insert(path, model);
    // Connected before fillCache, so that the model cannot miss the answer to the listing started
    // below.
    QObject::connect(&cache, &OptimisationRemarksFileCache::filesFinished, model.data(),
                     &OptimisationRemarksModel::compilerRemarksFilesReady, Qt::UniqueConnection);
    cache.updateUserBuildDirectories(configuredBuildDirectories());
    cache.updateAutodetectBuildDirectories(directoryOf(path));
    cache.fillCache();
    return model;
}

void populate(QObject *profile, OptimisationRemarksModels &models,
              OptimisationRemarksFileCache &cache, const QSet<QString> &sourcePaths,
              const std::function<void(OptimisationRemarksModel *model)> &made)
{
    models.clear();
    cache.updateUserBuildDirectories(configuredBuildDirectories());
    for (const QString &path : sourcePaths) {
        if (path.isEmpty())
            continue;
        const QSharedPointer<OptimisationRemarksModel> model = makeModel(profile, path);
        models.insert(path, model);
        if (made)
            made(model.data());
        QObject::connect(&cache, &OptimisationRemarksFileCache::filesFinished, model.data(),
                         &OptimisationRemarksModel::compilerRemarksFilesReady,
                         Qt::UniqueConnection);
        cache.updateAutodetectBuildDirectories(directoryOf(path));
    }
    // One listing after the loop serves every model, as all are connected by now.
    cache.fillCache();
}

void buildDirectoriesChanged(OptimisationRemarksFileCache &cache, const QStringList &dirs)
{
    // No model is touched here; connected ones hear of a new listing through filesFinished.
    cache.updateUserBuildDirectories(dirs);
    cache.fillCache();
}

void writeXml(QXmlStreamWriter &writer, const OptimisationRemarksModels &models, int mode)
{
    writer.writeStartElement(compilerRemarksTag);
    for (auto it = models.constBegin(); it != models.constEnd(); ++it) {
        writer.writeStartElement(itemTag);
        writer.writeAttribute(debugPathAttribute, it.key());
        // A null model still leaves an empty item with its path. Items follow the hash's order,
        // which is not sorted.
        if (it.value())
            it.value()->writeXml(writer, mode);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool readXml(QXmlStreamReader &reader, QString *error, QObject *profile,
             OptimisationRemarksModels &models)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        models.clear();
        return false;
    };
    if (!reader.isStartElement() || reader.name() != compilerRemarksTag) {
        return fail(QStringLiteral("Expected %1 element, got %2")
                        .arg(compilerRemarksTag, reader.name().toString()));
    }
    models.clear();
    if (!reader.isEndElement())
        reader.readNextStartElement();
    // Ends at the first end tag met here. Each item's own end tag is consumed by the readNext
    // below, so normally this is the closing compiler_remarks.
    while (!reader.isEndElement()) {
        if (reader.hasError())
            return fail(invalidToken(reader, compilerRemarksTag));
        if (reader.isStartElement() && reader.name() == itemTag) {
            const QString path = reader.attributes().value(debugPathAttribute).toString();
            QSharedPointer<OptimisationRemarksModel> model = makeModel(profile, path);
            QString modelError;
            if (!model->readXml(reader, &modelError))
                return fail(modelError);
            // Inserted only once fully read; a repeated path replaces the earlier model.
            models.insert(path, model);
        }
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::Invalid)
            return fail(invalidToken(reader, compilerRemarksTag));
    }
    // Catches foreign children: with <x/> inside, readNext steps from its start to its end tag,
    // the loop stops there, and "x" fails this test.
    if (reader.name() != compilerRemarksTag) {
        return fail(QStringLiteral("Expected end element for %1: %2")
                        .arg(compilerRemarksTag, reader.name().toString()));
    }
    return true;
}

} // namespace OptimisationRemarksModelSet
