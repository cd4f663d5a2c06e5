#pragma once

#include "debugger/arrays/graph3d/graph3dtypes.h"

#include <QString>
#include <map>
#include <memory>

class Model;

// Named models of the 3D graph that can be shown and hidden, with the joint
// bounding box of the shown ones, recomputed only after a change. Models are
// drawn in name order; the scene owns them.
class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Takes the model; one already under the name is deleted.
    void addModel(const QString &name, Model *model);
    void delModel(const QString &name);
    void showModel(const QString &name);
    void hideModel(const QString &name);

    BBox getBBox();
    void render(RenderType type, float base, bool useColour);
    // Every model held, shown or hidden.
    int numShowing() const { return static_cast<int>(m_models.size()); }

    // The model under the name, or null; whether it is shown.
    Model *model(const QString &name) const;
    bool isShown(const QString &name) const;

private:
    struct Entry
    {
        bool shown = true;
        std::unique_ptr<Model> model;
    };
    void updateBBox();

    bool m_dirty = true;
    BBox m_box;
    std::map<QString, Entry> m_models;
};
