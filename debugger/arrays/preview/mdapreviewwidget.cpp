/*
 * Shows how a distributed array is laid out, as two linked drawings: one of the process
 * arrangement and one of the block of values each process holds. setupUi() builds the frames and
 * labels; the constructor puts a scene widget in each frame and creates the scenes they can show.
 * setArrayExpression() does the main work: it sorts the dimensions by display axis into a process
 * side and an element side, writes an error or a summary for each, then picks, feeds and shows a
 * scene. setProcessCount() reruns it on the stored expression, since the texts depend on the
 * count.
 */
#include "debugger/arrays/preview/mdapreviewwidget.h"

#include "common/config/nomenclature.h"
#include "common/utils/mdautils.h"
#include "debugger/arrays/preview/scene.h"
#include "debugger/arrays/preview/scenewidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSpacerItem>
#include <climits>

void Ui::MDAPreviewWidget::setupUi(QWidget *widget)
{
    // A name the caller has already set is kept.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("MDAPreviewWidget"));
    widget->resize(513, 421);
    // The description spans the top row, the frames take columns 0 and 2 with a fixed 5 pixel gap
    // between them, each has its label below, and an expanding spacer in the last row takes up
    // spare height.
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(0);

    descriptionLabel = new QLabel(widget);
    descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    descriptionLabel->setWordWrap(true);
    gridLayout->addWidget(descriptionLabel, 0, 0, 1, 3);

    auto frame = [widget](const char *name) {
        auto *f = new QFrame(widget);
        f->setObjectName(QLatin1String(name));
        f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        f->setLineWidth(1);
        return f;
    };
    auto label = [widget](const char *name) {
        auto *l = new QLabel(widget);
        l->setObjectName(QLatin1String(name));
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    };
    arrayPreviewFrame = frame("arrayPreviewFrame");
    gridLayout->addWidget(arrayPreviewFrame, 1, 0);
    gridLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 1);
    processPreviewFrame = frame("processPreviewFrame");
    gridLayout->addWidget(processPreviewFrame, 1, 2);
    arrayPreviewLabel = label("arrayPreviewLabel");
    gridLayout->addWidget(arrayPreviewLabel, 2, 0);
    processPreviewLabel = label("processPreviewLabel");
    gridLayout->addWidget(processPreviewLabel, 2, 2);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    // Comes last because it sets texts on all three labels, which must exist by then.
    retranslateUi(widget);
}

void Ui::MDAPreviewWidget::retranslateUi(QWidget *widget)
{
    widget->setWindowTitle(QCoreApplication::translate("MDAPreviewWidget", "Form"));
    // These texts do not last through construction: the constructor clears the description, and
    // its closing setArrayExpression() call sets or clears the other two.
    const QString text = QCoreApplication::translate("MDAPreviewWidget", "TextLabel");
    descriptionLabel->setText(text);
    arrayPreviewLabel->setText(text);
    processPreviewLabel->setText(text);
}

MDAPreviewWidget::MDAPreviewWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MDAPreviewWidget>())
    , m_sceneProcessCube(std::make_unique<MDAPreview::SceneProcessCube>())
    , m_sceneProcessGrid(std::make_unique<MDAPreview::SceneProcessGrid>())
    , m_scene3D2D(std::make_unique<MDAPreview::Scene3D2D>())
    , m_scene3D3D(std::make_unique<MDAPreview::Scene3D3D>())
    , m_scene2D2D(std::make_unique<MDAPreview::Scene2D2D>())
    , m_scene2D3D(std::make_unique<MDAPreview::Scene2D3D>())
{
    m_ui->setupUi(this);
    for (QFrame *frame : {m_ui->arrayPreviewFrame, m_ui->processPreviewFrame}) {
        // A layout built with the frame as parent installs itself there, which is why layout()
        // finds it further down.
        auto *layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // Equal minimum and maximum pin the height at 220, while the width can still grow from
        // 200.
        frame->setMinimumHeight(220);
        frame->setMaximumHeight(220);
        frame->setMinimumWidth(200);
    }
    m_ui->descriptionLabel->clear();

    m_arraySceneWidget = new MDAPreview::SceneWidget(m_ui->arrayPreviewFrame);
    m_ui->arrayPreviewFrame->layout()->addWidget(m_arraySceneWidget);
    m_processSceneWidget = new MDAPreview::SceneWidget(m_ui->processPreviewFrame);
    m_ui->processPreviewFrame->layout()->addWidget(m_processSceneWidget);
    // Each drawing's drag turns the other; setRotation does not emit, so the
    // pair never loops.
    connect(m_arraySceneWidget, &MDAPreview::SceneWidget::rotationDragChanged,
            m_processSceneWidget, &MDAPreview::SceneWidget::setRotation);
    connect(m_processSceneWidget, &MDAPreview::SceneWidget::rotationDragChanged,
            m_arraySceneWidget, &MDAPreview::SceneWidget::setRotation);
    setDragRotateEnabled(false);

    // Scenes used when processes have a z axis start from this turn, so that their depth shows;
    // the others get no rotation here.
    const QVector3D turned(15.7f, -50.7f, 1.0f);
    m_sceneProcessCube->setLocation(-1, 0, 0);
    m_sceneProcessCube->setScale(1.4);
    m_sceneProcessCube->setRotation(turned);
    m_sceneProcessGrid->setLocation(-1, 0, 0);
    m_sceneProcessGrid->setScale(1.6);
    m_scene2D2D->setScale(0.65);
    m_scene2D3D->setScale(0.65);
    m_scene3D2D->setScale(1.2);
    m_scene3D2D->setRotation(turned);
    m_scene3D3D->setScale(1.2);
    m_scene3D3D->setRotation(turned);

    setArrayExpression(ArrayExpression(QString()));
}

// std::unique_ptr needs the complete scene types to delete them, and scene.h is included here.
MDAPreviewWidget::~MDAPreviewWidget() = default;

void MDAPreviewWidget::setProcessCount(unsigned int count)
{
    m_processCount = count;
    // The temporary copy keeps the argument separate from m_expression, which setArrayExpression()
    // assigns to.
    setArrayExpression(ArrayExpression(m_expression));
}

void MDAPreviewWidget::setRotation(const QVector3D &rotation)
{
    // Both drawings are set explicitly, since a programmatic turn is not passed on from one to the
    // other.
    m_arraySceneWidget->setRotation(rotation);
    m_processSceneWidget->setRotation(rotation);
}

void MDAPreviewWidget::setDragRotateEnabled(bool enabled)
{
    m_dragRotateEnabled = enabled;
    m_arraySceneWidget->setDragRotateEnabled(enabled);
    m_processSceneWidget->setDragRotateEnabled(enabled);
}

namespace {

// Indexed by the numbers axisOf() returns and translated only when a message is built.
const char *const axisNames[3] = {"X-axis", "Y-axis", "Z-axis"};

// The display axis of a dimension as 0 x, 1 y, 2 z, or -1 for none.
int axisOf(const ArrayExpression &e, int d)
{
    // An index outside the axes list counts as unmapped, so a caller need not check it first.
    if (d < 0 || d >= e.getAxes().size())
        return -1;
    if (e.isXAxis(d))
        return 0;
    if (e.isYAxis(d))
        return 1;
    if (e.isZAxis(d))
        return 2;
    return -1;
}

// Lengths, start indices and labels along x, y and z of one side.
struct Side
{
    // The defaults describe an unmapped axis: length 1 leaves the products of lengths unchanged.
    long long length[3] = {1, 1, 1};
    long long start[3] = {0, 0, 0};
    QString label[3] = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
    // The expression dimension that supplied each axis. The -1 matches no real index, so
    // blockCorner() passes over unmapped axes.
    int dimension[3] = {-1, -1, -1};
    // Tells a mapped axis of length 1 from an unmapped one, reveals a second dimension on the same
    // axis and, for z, selects the kind of scene.
    bool met[3] = {false, false, false};
    // Empty means that the side can be drawn; a later error replaces an earlier one.
    QString error;
};

int toInt(long long v)
{
    // Clamps rather than wraps: with a 32-bit int, 3000000000 becomes 2147483647.
    return int(qBound<long long>(INT_MIN, v, INT_MAX));
}

// The expression of a block's first or last element with every array
// subscript at its bound and every other replacement variable left as
// written ("$p" stands for the process's own index).
QString blockCorner(const ArrayExpression &e, const Side &elements, bool last)
{
    QString text;
    // Each piece pairs literal text with the index of the replacement variable after it, negative
    // where none follows.
    const QList<QPair<QString, int>> pieces = MDAUtils::splitArrayExpression(e.getExpression(), e.getReplacees());
    for (const auto &piece : pieces) {
        text += piece.first;
        const int d = piece.second;
        if (d < 0)
            continue;
        // Looks for the axis this subscript is mapped to. The index stays at 3 if none matches, as
        // for a distributed subscript, which is then written back as $ and its name.
        int axis = 0;
        while (axis < 3 && elements.dimension[axis] != d)
            ++axis;
        // Start 10 and length 5 give 10 for the first corner and 10 + 5 - 1 = 14 for the last.
        if (axis < 3)
            text += QString::number(elements.start[axis] + (last ? elements.length[axis] - 1 : 0));
        else
            text += QLatin1Char('$') + e.getReplacees().value(d);
    }
    return text;
}

} // namespace

// Errors are kept per side, so one drawing can appear while the other side shows only a message.
// Scenes are fed their sizes and labels before they are handed to the widgets.
void MDAPreviewWidget::setArrayExpression(const ArrayExpression &expression)
{
    // Hides the inherited tr() so that lookups here use the MDAPreviewWidget context, including
    // those for texts that arrive as variables and are marked with QT_TRANSLATE_NOOP.
    auto tr = [](const char *text) {
        return QCoreApplication::translate("MDAPreviewWidget", text);
    };
    m_expression = expression;
    const ArrayExpression &e = m_expression;
    // Without an element dimension there is no block to describe, so both sides are given up
    // together.
    if (!e.isDefined() || e.getNonDistributedDimensionCount() <= 0) {
        m_ui->arrayPreviewLabel->setText(
            QStringLiteral("Unable to display preview for current expression"));
        m_ui->processPreviewLabel->clear();
        m_arraySceneWidget->setScene(nullptr);
        m_processSceneWidget->setScene(nullptr);
        return;
    }

    // A dimension needs both a minimum and a maximum to have a known start; one past the end of
    // the shorter list starts at 0.
    const int boundCount = qMin(e.getZMins().size(), e.getZMaxs().size());
    // Fills one side from dimensions from up to, but not including, to, skipping those without an
    // axis. If two share an axis the later one's values stay, along with the error. The size check
    // comes last, so its message replaces the one about multiple dimensions.
    auto walk = [&](int from, int to, Side &side, const char *multiple, const char *invalid) {
        for (int d = qMax(from, 0); d < to; ++d) {
            const int axis = axisOf(e, d);
            if (axis < 0)
                continue;
            if (side.met[axis])
                side.error = tr(multiple).arg(tr(axisNames[axis]));
            side.length[axis] = e.getDimensionLength(d);
            side.start[axis] = d < boundCount ? e.getZmin(d) : 0;
            side.label[axis] = QLatin1Char('$') + (d < e.getReplacees().size() ? e.getReplacee(d) : QString());
            side.dimension[axis] = d;
            side.met[axis] = true;
            if (side.length[axis] <= 0)
                side.error = tr(invalid).arg(tr(axisNames[axis])).arg(side.length[axis]);
        }
    };
    Side processes, elements;
    walk(e.distDimStartIndex(), e.distDimEndIndex(), processes,
         QT_TRANSLATE_NOOP("MDAPreviewWidget",
                           "Unable to preview as multiple distributed dimensions are mapped to the %1"),
         QT_TRANSLATE_NOOP("MDAPreviewWidget",
                           "Unable to preview as the distributed dimension mapped to the %1 has an invalid size (%2)"));
    // Without this check a side with no distributed dimension would pass as valid, because its
    // lengths all default to 1.
    if (e.getDistributedDimensionCount() < 1)
        processes.error = tr("No distributed dimensions");
    walk(e.normalDimStartIndex(), e.normalDimEndIndex(), elements,
         QT_TRANSLATE_NOOP("MDAPreviewWidget",
                           "Unable to preview as multiple array dimensions are mapped to the %1"),
         QT_TRANSLATE_NOOP("MDAPreviewWidget",
                           "Unable to preview as the array dimension mapped to the %1 has an invalid size (%2)"));

    // A minus counts as an operator unless > follows, so p->a passes. A star counts only after a
    // word character or a closing bracket, so a*b is caught while a leading dereference such as *a
    // passes.
    static const QRegularExpression operators(QStringLiteral("[\\+/\\^%=|]|\\-[^>]|[\\w\\])]\\s*\\*"));
    if (operators.match(e.getExpression()).hasMatch())
        elements.error = tr("Unable to preview complex array expressions (those including "
                            "operators i.e. + - * / ^ % = |)");

    // Stays empty without distributed dimensions, but then the process side has an error and the
    // text is not used.
    QString arrangement;
    if (e.getDistributedDimensionCount() == 1)
        arrangement = tr("in a line");
    else if (e.getDistributedDimensionCount() >= 2)
        arrangement = e.getDistributedDimensionLengthsString();

    const unsigned int count = m_processCount;
    MDAPreview::Scene *processScene = nullptr;
    if (!processes.error.isEmpty()) {
        m_ui->processPreviewLabel->setText(processes.error);
    } else {
        // The cast gives both branches the common base type, as the conditional operator cannot
        // find one for two sibling pointers by itself.
        processScene = processes.met[2] ? static_cast<MDAPreview::Scene *>(m_sceneProcessCube.get())
                                        : m_sceneProcessGrid.get();
        const QString arranged = count >= 2 ? tr(" arranged <tt>%0</tt>").arg(arrangement) : QString();
        QString text = tr("<tt>%0</tt> %1%2. ")
                           .arg(QString::number(count),
                                Nomenclature::process(false, count > 1, false, true), arranged);
        // 12 processes on a 4 by 4 arrangement leave 16 - 12 = 4 places empty, so the note
        // appears; an exact fit gives 0 and no note.
        const long long places = processes.length[0] * processes.length[1] * processes.length[2];
        if (places - static_cast<long long>(count) > 0)
            text += tr("There will be gaps.");
        m_ui->processPreviewLabel->setText(text);
    }

    MDAPreview::Scene *arrayScene = nullptr;
    const bool cuboid = elements.met[2];
    if (!elements.error.isEmpty()) {
        m_ui->arrayPreviewLabel->setText(elements.error);
    } else {
        // The first half of a scene's name follows the process side and the second the element
        // side: processes on z with elements on x and y only give m_scene3D2D.
        if (processes.met[2])
            arrayScene = cuboid ? static_cast<MDAPreview::Scene *>(m_scene3D3D.get()) : m_scene3D2D.get();
        else
            arrayScene = cuboid ? static_cast<MDAPreview::Scene *>(m_scene2D3D.get()) : m_scene2D2D.get();
        // A 4 by 3 block with z unmapped has 4 * 3 * 1 = 12 values, so its last offset is 11.
        const long long n = elements.length[0] * elements.length[1] * elements.length[2];
        // The offsets name nothing when the text holds a distributed
        // subscript (as it mostly does) and overflow past int: then the
        // corners are named with that subscript left as written.
        QString first = e.offsetToExpression(0);
        QString last = n - 1 <= INT_MAX ? e.offsetToExpression(int(n - 1)) : QString();
        if (first.isEmpty() || last.isEmpty()) {
            first = blockCorner(e, elements, false);
            last = blockCorner(e, elements, true);
        }
        m_ui->arrayPreviewLabel->setText(
            tr("Each %0 is a block of <tt>%1</tt> values from <tt>%2</tt> to <tt>%3</tt>.")
                .arg(Nomenclature::process(false, false, false, true),
                     e.getNormalDimensionLengthsString(), first, last));
    }

    // Shared by both drawings so that they get the same numbers, processes before elements,
    // clamped to the int range.
    auto feed = [&](MDAPreview::Scene *scene) {
        scene->setDimensions(toInt(processes.length[0]), toInt(processes.length[1]),
                             toInt(processes.length[2]), toInt(elements.length[0]),
                             toInt(elements.length[1]), toInt(elements.length[2]));
        scene->setStartIndex(toInt(processes.start[0]), toInt(processes.start[1]),
                             toInt(processes.start[2]), toInt(elements.start[0]),
                             toInt(elements.start[1]), toInt(elements.start[2]));
    };
    if (processScene) {
        feed(processScene);
        QString labels[3];
        // The word after each label depends on whether that axis holds more than one process; the
        // array drawing takes the bare labels instead.
        for (int axis = 0; axis < 3; ++axis)
            labels[axis] = processes.label[axis] + QLatin1Char(' ')
                + Nomenclature::process(false, processes.length[axis] > 1, false, true);
        processScene->setLabels(labels[0], labels[1], labels[2], elements.label[0],
                                elements.label[1], elements.label[2]);
    }
    if (arrayScene) {
        feed(arrayScene);
        arrayScene->setLabels(processes.label[0], processes.label[1], processes.label[2],
                              elements.label[0], elements.label[1], elements.label[2]);
    }
    // A side with an error still has a null pointer here, so its widget is not left with the scene
    // of an earlier expression.
    m_arraySceneWidget->setScene(arrayScene);
    m_processSceneWidget->setScene(processScene);

    m_ui->descriptionLabel->setText(
        tr("How data from multiple %0 is laid out in the visualization - each cell represents "
           "the %1 of data from its labelled rank.")
            .arg(Nomenclature::rank(false, true, false, true),
                 cuboid ? tr("cuboid") : tr("rectangle")));
}
