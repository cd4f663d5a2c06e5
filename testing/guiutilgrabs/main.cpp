// Opens each widget of libkiv-util-gui on sample data beside the plain Qt
// widget that does the same job, and writes PNG grabs of them, so that they
// can be looked at after a change:
//     guiutil-grabs <output directory>
// Run under any platform plugin (QT_QPA_PLATFORM=offscreen works).

#include "gui-util/detailsbutton.h"
#include "gui-util/detailswidget.h"
#include "gui-util/flatcommandlinkbutton.h"
#include "gui-util/mdatable.h"
#include "gui-util/remotefiledialogbase.h"
#include "gui-util/terminalwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Each entry becomes one column in both kinds of table, so the column count and the table widths
// follow from this array.
const char *const sampleValues[] = {"9.63558",        "42",     "-7",  "3.14159265358979",
                                    "-123456789.125", "1e-300", "abc", "abcdefghijklmnop"};

// dialogsListed also takes the number of names from here, as the least number of rows a complete
// listing must have.
QStringList sampleFiles()
{
    return {"main.c", "solver.f90", "README", "build.log"};
}

bool writeSampleDirectory(const QString &path)
{
    for (const QString &name : sampleFiles()) {
        QFile file(path + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("sample\n");
    }
    // mkdir fails if the directory exists, so the path has to be a fresh one. A full listing then
    // has five entries, the four files and "src".
    return QDir(path).mkdir(QStringLiteral("src"));
}

// A window with a line edit that takes the focus first and the button under
// it, so that a Tab gives the button the keyboard focus.
QWidget *focusWindow(QAbstractButton *button)
{
    // The window has no parent and belongs to the caller; it owns the edit and the button in turn.
    // From here on button->window() gives this window, which is how step and isFocusWindow find
    // it.
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(new QLineEdit(window));
    button->setParent(window);
    layout->addWidget(button);
    return window;
}

// Call setUp, then start, then run the event loop: the grabs are made in step, which the timer
// drives, and the last stage ends the application.
class Grabber
{
public:
    explicit Grabber(const QString &outputDir)
        : out(outputDir)
    {
    }

    bool setUp()
    {
        if (!sampleDir.isValid() || !writeSampleDirectory(sampleDir.path()))
            return false;

        // The file dialog twice on the same directory: the second is built
        // with the first one's saved state and the same last directory.
        {
            // The braces destroy this dialog before the next ones are built; it is neither shown
            // nor grabbed.
            RemoteFileDialogBase first(nullptr, QStringLiteral("Open"), sampleDir.path());
        }
        auto dialog = std::make_unique<RemoteFileDialogBase>(nullptr, QStringLiteral("Open"),
                                                             sampleDir.path());
        auto detail = std::make_unique<RemoteFileDialogBase>(nullptr, QStringLiteral("Open"),
                                                             sampleDir.path());
        detail->setViewMode(QFileDialog::Detail);
        auto plainDialog
            = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Open"), sampleDir.path());
        // A native dialog would not be drawn by Qt's widgets, and so could not be grabbed like the
        // others.
        plainDialog->setOption(QFileDialog::DontUseNativeDialog);
        // The plain pointers have to be taken before the moves below empty the unique_ptrs. They
        // stay valid because only ownership moves, not the dialogs.
        dialogs = {dialog.get(), detail.get()};
        add(std::move(dialog), "filedialog-list");
        add(std::move(detail), "filedialog-detail");
        add(std::move(plainDialog), "qfiledialog");

        // The sparse table at its default column width and at 35 and 70
        // pixels, the plain table at the same widths.
        const int columns = int(sizeof sampleValues / sizeof *sampleValues);
        // A width of 0 means that the table keeps its own default, which the plain table then
        // copies through columnWidth().
        for (int width : {0, 35, 70}) {
            auto table = std::make_unique<MDATable>(2, columns);
            if (width > 0)
                table->setColumnWidth(width);
            auto plainTable = std::make_unique<QTableWidget>(2, columns);
            for (int c = 0; c < columns; ++c) {
                const QString value = QString::fromLatin1(sampleValues[c]);
                table->setText(0, c, value);
                table->setText(1, c, value);
                plainTable->setItem(0, c, new QTableWidgetItem(value));
                plainTable->setItem(1, c, new QTableWidgetItem(value));
                plainTable->setColumnWidth(c, table->columnWidth());
            }
            // With eight columns of 35 pixels this gives 8 * 35 + 80 = 360 pixels.
            table->resize(columns * table->columnWidth() + 80, 120);
            plainTable->resize(table->size());
            const QByteArray suffix
                = width > 0 ? "-" + QByteArray::number(width) : QByteArray("-default");
            // The temporary name, such as "mdatable-35", lives until the end of the statement,
            // which is enough because add copies it into a QString.
            add(std::move(table), QByteArray("mdatable" + suffix).constData());
            add(std::move(plainTable), QByteArray("qtablewidget" + suffix).constData());
        }

        auto terminal = std::make_unique<TerminalWidget>();
        terminal->setLineWrapColumnOrWidth(80); // as an attached terminal sets it
        terminal->appendString(QStringLiteral("$ ssh cluster\n"));
        // The numbers are padded on the left to 4 and 6 characters so that the columns line up;
        // for i = 3 the line is "   3      9 ok".
        for (int i = 0; i < 14; ++i)
            terminal->appendString(
                QStringLiteral("%1 %2 %3\n").arg(i, 4).arg(i * i, 6).arg(QStringLiteral("ok")));
        // Without a newline the prompt stays as the open last line.
        terminal->appendString(QStringLiteral("Password: "));
        terminal->resize(terminal->sizeHint());
        add(std::move(terminal), "terminalwidget");

        auto details = std::make_unique<DetailsWidget>();
        details->setSummaryText(QStringLiteral("MPI: 4 processes"));
        details->setUseCheckBox(true);
        details->resize(420, 60);
        add(std::move(details), "detailswidget");

        auto *flat = new FlatCommandLinkButton;
        flat->setText(QStringLiteral("Run and debug a program"));
        flat->setDescription(QStringLiteral("Start a program under the debugger"));
        focusButtons = {new DetailsButton, flat, new QPushButton(QStringLiteral("Push button"))};
        // The names match focusButtons by position, so both lists and the loop's count must change
        // together.
        const char *focusNames[]
            = {"detailsbutton-focus", "flatcommandlink-focus", "qpushbutton-focus"};
        for (int i = 0; i < 3; ++i)
            add(std::unique_ptr<QWidget>(focusWindow(focusButtons[i])), focusNames[i]);

        for (auto &shown : widgets)
            shown.widget->show();
        return true;
    }

    // Grabs once the file dialogs list their directory, or after 10 seconds.
    void start()
    {
        clock.start();
        // The timer is a member, so the connection ends with the Grabber and the lambda cannot
        // outlive the pointer it captures.
        QObject::connect(&poll, &QTimer::timeout, [this] { step(); });
        poll.start(50);
    }

    int failures = 0;

private:
    struct Shown
    {
        std::unique_ptr<QWidget> widget;
        QString name;
    };

    void add(std::unique_ptr<QWidget> widget, const char *name)
    {
        // Widgets are grabbed in the order in which they are added here.
        widgets.push_back({std::move(widget), QString::fromLatin1(name)});
    }

    bool dialogsListed() const
    {
        for (RemoteFileDialogBase *dialog : dialogs) {
            // QFileDialog's list view is found by its object name. If it were missing, the dialog
            // would count as not listed and the wait would run to its time limit.
            const QListView *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // Rows are counted below the view's root, the directory on display. Four rows are
            // enough, so the test can pass before the fifth entry appears.
            if (!view || view->model()->rowCount(view->rootIndex()) < sampleFiles().size())
                return false;
        }
        return true;
    }

    bool grab(const Shown &shown)
    {
        const QString path = out + QLatin1Char('/') + shown.name + QStringLiteral(".png");
        if (!shown.widget->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }

    // One stage per timer turn: wait for the listings, grab the plain
    // widgets, then for each button window: Tab to the button, grab it.
    void step()
    {
        if (stage == 0) {
            // Returning without advancing the stage makes the next timer turn check again.
            if (!dialogsListed() && clock.elapsed() < 10000)
                return;
            // Running out of time is counted as a failure, but the grabs are still made, so the
            // pictures show what the dialogs did list.
            if (!dialogsListed()) {
                std::fprintf(stderr, "the file dialogs do not list %s\n",
                             qPrintable(sampleDir.path()));
                ++failures;
            }
            for (const Shown &shown : widgets) {
                // Button windows are left for the later stages, since their buttons do not have
                // the focus yet.
                if (!isFocusWindow(shown) && !grab(shown))
                    ++failures;
            }
            ++stage;
            return;
        }
        // Each button takes two stages: 1 and 2 give button 0, 3 and 4 button 1, 5 and 6 button 2,
        // and 7 gives 3, which ends the run. Stage 0 has returned above, so the unsigned
        // subtraction cannot wrap.
        const size_t button = (stage - 1) / 2;
        if (button >= focusButtons.size()) {
            poll.stop();
            // This ends app.exec() in main with the given value, which becomes the exit code of
            // the program.
            QApplication::exit(failures ? 1 : 0);
            return;
        }
        QWidget *window = focusButtons[button]->window();
        if (stage % 2 == 1) {
            // A widget holds the keyboard focus only in the active window, and the edit must have
            // it first for Tab to go on to the button. Sending the key instead of calling setFocus
            // on the button makes it a focus change by keyboard, for which styles may draw a
            // different frame.
            QApplication::setActiveWindow(window);
            auto *edit = window->findChild<QLineEdit *>();
            edit->setFocus(Qt::OtherFocusReason);
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(edit, &tab);
        } else {
            // The grab comes one timer turn after the Tab, so the event loop can handle the focus
            // change and repaint in between.
            for (const Shown &shown : widgets) {
                if (shown.widget.get() == window && !grab(shown))
                    ++failures;
            }
        }
        ++stage;
    }

    bool isFocusWindow(const Shown &shown) const
    {
        for (QAbstractButton *button : focusButtons) {
            if (button->window() == shown.widget.get())
                return true;
        }
        return false;
    }

    QString out;
    // Members are destroyed in reverse order, so the directory outlives the dialogs that show it.
    QTemporaryDir sampleDir;
    std::vector<Shown> widgets;
    // This list and focusButtons only refer to widgets; ownership lies with the widgets list,
    // directly or through a button's window.
    std::vector<RemoteFileDialogBase *> dialogs;
    std::vector<QAbstractButton *> focusButtons;
    QTimer poll;
    QElapsedTimer clock;
    size_t stage = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A fixed style keeps the grabs from depending on the desktop's own.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // QApplication has already removed the options it handles itself, such as -platform, so only
    // the program's own arguments are counted.
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    if (!QDir().mkpath(args.at(1))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(args.at(1)));
        // A wrong command line or an output directory that cannot be made exits with 2; a failed
        // setup or failed grabs exit with 1.
        return 2;
    }
    // The dialogs' saved state goes to a settings store of this run only.
    QTemporaryDir settingsDir;
    // The path must be set before setUp builds the first dialog. The directory is declared ahead
    // of the grabber, so it still exists while the dialogs are destroyed.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    Grabber grabber(args.at(1));
    if (!grabber.setUp()) {
        std::fprintf(stderr, "cannot write the sample files\n");
        return 1;
    }
    grabber.start();
    return app.exec();
}
