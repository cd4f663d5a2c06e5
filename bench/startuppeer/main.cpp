// The start-up benchmark's peer: a plain Qt Widgets main window with what
// any desktop tool's window has (menus, a tool bar, a dock, a text view and
// a status bar), reporting its first shown window as strix does.
#include "common/startup/app/firstshowreport.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Peer"));

    QToolBar *tools = window.addToolBar(QStringLiteral("Tools"));
    for (const char *name : {"&File", "&Edit", "&View", "&Control", "&Window", "&Help"}) {
        QMenu *menu = window.menuBar()->addMenu(QString::fromLatin1(name));
        for (int i = 0; i < 8; ++i) {
            QAction *action = menu->addAction(QStringLiteral("Action %1").arg(i + 1));
            if (i == 0)
                tools->addAction(action);
        }
    }

    auto *files = new QTreeWidget;
    files->setHeaderLabel(QStringLiteral("Files"));
    for (int i = 0; i < 20; ++i)
        new QTreeWidgetItem(files, {QStringLiteral("file%1.c").arg(i)});
    auto *dock = new QDockWidget(QStringLiteral("Project Files"), &window);
    dock->setWidget(files);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);

    auto *text = new QPlainTextEdit;
    text->setPlainText(QStringLiteral("int main()\n{\n    return 0;\n}\n"));
    window.setCentralWidget(text);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(1024, 768);

    FirstShowReport::installFromEnvironment(&window);
    window.show();
    return app.exec();
}
