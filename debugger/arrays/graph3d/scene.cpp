/*
 * Keeps named models with a shown flag and draws the shown ones. Adding, deleting, showing and
 * hiding set m_dirty, and updateBBox rebuilds the joint box only when that is set, on the next
 * getBBox or render.
 */
#include "debugger/arrays/graph3d/scene.h"

#include "debugger/arrays/graph3d/model.h"

Scene::Scene() = default;
// Defined here because the unique_ptr in Entry needs the complete Model to delete it, and the
// header only declares that class.
Scene::~Scene() = default;

void Scene::addModel(const QString &name, Model *model)
{
    m_dirty = true;
    Entry &entry = m_models[name];
    entry.shown = true;
    // Deletes the model previously held under the name, so pointers that model() gave out for it
    // become invalid.
    entry.model.reset(model);
}

void Scene::delModel(const QString &name)
{
    m_dirty = true;
    m_models.erase(name);
}

void Scene::showModel(const QString &name)
{
    m_dirty = true;
    auto it = m_models.find(name);
    if (it != m_models.end())
        it->second.shown = true;
}

void Scene::hideModel(const QString &name)
{
    m_dirty = true;
    auto it = m_models.find(name);
    if (it != m_models.end())
        it->second.shown = false;
}

Model *Scene::model(const QString &name) const
{
    auto it = m_models.find(name);
    return it == m_models.end() ? nullptr : it->second.model.get();
}

bool Scene::isShown(const QString &name) const
{
    auto it = m_models.find(name);
    return it != m_models.end() && it->second.shown;
}

void Scene::updateBBox()
{
    if (!m_dirty)
        return;
    // Starting from a fresh box lets the bounds shrink when a model is hidden or deleted.
    BBox box;
    for (const auto &named : m_models) {
        if (!named.second.shown || !named.second.model)
            continue;
        const BBox b = named.second.model->getBoundingBox();
        box.minX = qMin(box.minX, b.minX);
        box.maxX = qMax(box.maxX, b.maxX);
        box.minY = qMin(box.minY, b.minY);
        box.maxY = qMax(box.maxY, b.maxY);
        box.minZ = qMin(box.minZ, b.minZ);
        box.maxZ = qMax(box.maxZ, b.maxZ);
    }
    m_box = box;
    m_dirty = false;
}

BBox Scene::getBBox()
{
    updateBBox();
    return m_box;
}

void Scene::render(RenderType type, float base, bool useColour)
{
    if (m_models.empty())
        return;
    updateBBox();
    for (auto &named : m_models)
        if (named.second.shown && named.second.model)
            named.second.model->render(type, base, useColour);
}
