#pragma once

#include <QColor>
#include <QDialog>
#include <QMap>

class ArrayResponse;
class Graph3DGL;
class LegendItem;
class ProcessData;
class QAction;
class QDialogButtonBox;
class QMenu;
class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace Ui {

// The widget tree of the visualisation window with its object names.
class MDAVisualise
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QVBoxLayout *verticalLayout = nullptr;
    QSplitter *splitter = nullptr;
    Graph3DGL *plot = nullptr;
    QScrollArea *mScrollView = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

} // namespace Ui

// The window in which the array viewer shows evaluated values as a 3D graph:
// every block of an answer becomes a surface coloured by its process, with a
// legend of check boxes that show and hide each process's surfaces, and
// menus for saving the picture, the render type, the display options and
// the viewpoints.
class MDAVisualise : public QDialog, public Ui::MDAVisualise
{
    Q_OBJECT

public:
    MDAVisualise(QWidget *parent, const char *name);
    ~MDAVisualise() override;

    // The table colour of a process; ranks below -1 wrap round the table.
    static QColor getColor(int rank);
    void showProcessData(const ProcessData *data);
    void hideProcessData(const ProcessData *data);
    void removeProcessData(const ProcessData *data);

    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *viewpointMenu() const { return m_viewpointMenu; }
    QList<LegendItem *> legendItems() const { return m_legendItems.values(); }
    const ProcessData *processData(int rank) const { return m_processes.value(rank); }
    int nextSurfaceNumber() const { return m_nextSurface; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void addData(const ArrayResponse *response);
    void clicked(int pid, bool c);
    void clear();
    void viewpointMenuAboutToShow();
    void viewMenuAboutToShow();
    void changeViewpoint(QAction *action);
    void on_buttonBox_helpRequested();

private:
    QVBoxLayout *m_legendLayout = nullptr;
    QMap<int, LegendItem *> m_legendItems;
    QMap<int, ProcessData *> m_processes;
    QMenu *m_viewpointMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    int m_nextSurface = 1;
};
