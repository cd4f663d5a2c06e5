#pragma once

#include "common/protocol/arrayexpression.h"

#include <QVector3D>
#include <QWidget>
#include <memory>

class QFrame;
class QGridLayout;
class QLabel;
class QSpacerItem;

namespace MDAPreview {
class Scene;
class SceneProcessCube;
class SceneProcessGrid;
class Scene3D2D;
class Scene3D3D;
class Scene2D2D;
class Scene2D3D;
class SceneWidget;
} // namespace MDAPreview

namespace Ui {

// The widget tree of the layout preview panel with its object names.
class MDAPreviewWidget
{
public:
    void setupUi(QWidget *widget);
    void retranslateUi(QWidget *widget);

    QGridLayout *gridLayout = nullptr;
    QLabel *descriptionLabel = nullptr;
    QFrame *arrayPreviewFrame = nullptr;
    QFrame *processPreviewFrame = nullptr;
    QLabel *arrayPreviewLabel = nullptr;
    QLabel *processPreviewLabel = nullptr;
};

} // namespace Ui

// Explains for one array expression how its distributed dimensions lie over
// the job's processes: on the left one cell per process as the whole array
// will be laid out, on the right the shape of the process arrangement, each
// with a text under it, and a description above both. A problem on one side
// becomes that side's text and leaves its drawing empty.
class MDAPreviewWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool dragRotateEnabled READ isDragRotateEnabled WRITE setDragRotateEnabled)

public:
    explicit MDAPreviewWidget(QWidget *parent);
    ~MDAPreviewWidget() override;

    void setArrayExpression(const ArrayExpression &expression);
    ArrayExpression arrayExpression() const { return m_expression; }
    unsigned int processCount() const { return m_processCount; }
    bool isDragRotateEnabled() const { return m_dragRotateEnabled; }
    void setDragRotateEnabled(bool enabled);

    const Ui::MDAPreviewWidget &form() const { return *m_ui; }
    MDAPreview::SceneWidget *arraySceneWidget() const { return m_arraySceneWidget; }
    MDAPreview::SceneWidget *processSceneWidget() const { return m_processSceneWidget; }

public slots:
    void setProcessCount(unsigned int count);
    void setRotation(const QVector3D &rotation);

private:
    std::unique_ptr<Ui::MDAPreviewWidget> m_ui;
    MDAPreview::SceneWidget *m_arraySceneWidget = nullptr;
    MDAPreview::SceneWidget *m_processSceneWidget = nullptr;
    ArrayExpression m_expression;
    unsigned int m_processCount = 1;
    std::unique_ptr<MDAPreview::SceneProcessCube> m_sceneProcessCube;
    std::unique_ptr<MDAPreview::SceneProcessGrid> m_sceneProcessGrid;
    std::unique_ptr<MDAPreview::Scene3D2D> m_scene3D2D;
    std::unique_ptr<MDAPreview::Scene3D3D> m_scene3D3D;
    std::unique_ptr<MDAPreview::Scene2D2D> m_scene2D2D;
    std::unique_ptr<MDAPreview::Scene2D3D> m_scene2D3D;
    bool m_dragRotateEnabled = false;
};
