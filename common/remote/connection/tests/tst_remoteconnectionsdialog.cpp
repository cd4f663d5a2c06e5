/*
 * Works the remote connections dialog with its model and row delegate, and checks what ends up in
 * the shared configuration. One KIVConfig and one RemoteLaunchManager serve all tests, with init
 * clearing the stored list before each. dialogOn stores a list and then makes the dialog, which
 * takes its entries from the configuration. Clicks that open a modal window block until it closes,
 * so a ModalAnswers object has to be set up before the click and its timer acts on the window
 * meanwhile. The drawing test instead paints a row into an image and inspects the pixels.
 */
#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/remote/connection/remoteconnectionsdialog.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchoptions.h"
#include "common/remote/connection/remotelaunchsettingsmodel.h"
#include "common/remote/connection/hostnamecombobox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Each settings object made here gets a new id from a running counter, so two calls with the same
// arguments still give distinct entries. Copies keep their id.
RemoteLaunchSettings setting(const QString &name, const QString &host,
                             const QString &path = QStringLiteral("/opt/strix"))
{
    RemoteLaunchSettings s;
    s.name = name;
    s.host = host;
    s.path = path;
    return s;
}

// Reduces a list to its hosts, which is enough to compare order. Names would not do, as they may
// be empty.
QStringList hosts(const QList<RemoteLaunchSettings> &list)
{
    QStringList result;
    for (const RemoteLaunchSettings &s : list)
        result << s.host;
    return result;
}

// Acts on the modal windows that come up, one action each, in order.
class ModalAnswers : public QObject
{
public:
    using Action = std::function<void(QWidget *)>;

    // The timer keeps firing inside the event loop of a modal window, which is what lets an action
    // run while the test waits in a click.
    explicit ModalAnswers(QList<Action> actions)
        : m_actions(std::move(actions))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
        m_timer.start();
    }

    // True once every expected window has come up. An action left over means that a window did not
    // appear.
    bool done() const { return m_actions.isEmpty(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // Ticks without a visible modal window are passed over, so an action waits for its window
        // however long that takes to open.
        if (!modal || !modal->isVisible() || m_actions.isEmpty())
            return;
        m_actions.takeFirst()(modal);
    }

    QList<Action> m_actions;
    QTimer m_timer;
};

// The action runs later, so proposedName has to stay valid until then. A null host leaves the
// field as the dialog filled it; an empty but non-null one would clear it.
ModalAnswers::Action answerOptions(bool accept, QString *proposedName = nullptr,
                                   const QString &host = QString())
{
    return [=](QWidget *modal) {
        auto *options = qobject_cast<RemoteLaunchOptions *>(modal);
        if (!options) {
            // Closes an unexpected window so that the click waiting on it returns and the test can
            // fail on its checks instead of hanging.
            modal->close();
            return;
        }
        // Read before the dialog is accepted or rejected, so the proposal is known in both cases.
        if (proposedName)
            *proposedName = options->connectionName()->text();
        if (!host.isNull())
            options->hostname()->setEditText(host);
        if (accept)
            options->accept();
        else
            options->reject();
    };
}

// Copies the question before it answers it, since the box closes with the click. The text pointer
// must not be null here.
ModalAnswers::Action answerQuestion(QMessageBox::StandardButton answer, QString *text)
{
    return [=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        *text = box->text();
        box->button(answer)->click();
    };
}

} // namespace

class TestRemoteConnectionsDialog : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the manager goes first, then the configuration, while
    // their directory still exists.
    QTemporaryDir m_dir;
    configstoretest::CommandLine m_commandLine;
    std::unique_ptr<KIVConfig> m_config;
    std::unique_ptr<RemoteLaunchManager> m_manager;

    // The middle entry has no name, so tests also meet a row that shows its host. Each call makes
    // new ids, so a test that compares ids has to keep the list it passed on.
    QList<RemoteLaunchSettings> three()
    {
        return {setting(QStringLiteral("Cluster"), QStringLiteral("login1")),
                setting(QString(), QStringLiteral("gpu7")),
                setting(QStringLiteral("Lab"), QStringLiteral("lab3"))};
    }

    // The dialog on a stored list whose entry `active` is in use (-1: none).
    std::unique_ptr<RemoteConnectionsDialog> dialogOn(const QList<RemoteLaunchSettings> &list,
                                                      int active = -1)
    {
        // The list, the entry in use and the enabled flag are all set before the dialog is made,
        // so that it opens on this state.
        m_config->setRemoteLaunchSettings(list);
        if (active >= 0) {
            m_config->setCurrentRemoteLaunchSettings(list.at(active));
            m_config->setRemoteLaunchEnabled(true);
        }
        return std::make_unique<RemoteConnectionsDialog>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Anything written under a relative path lands in the temporary directory too.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        m_config = std::make_unique<KIVConfig>(m_dir.filePath(QStringLiteral("system.config")),
                                               m_dir.filePath(QStringLiteral("user.config")));
        m_manager = std::make_unique<RemoteLaunchManager>(QStringLiteral("localhost"));
    }
    void init()
    {
        // Runs before each test and each data row. It switches remote launch off as well, so an
        // entry made active by one test is not in use in the next.
        m_config->setRemoteLaunchEnabled(false);
        m_config->setRemoteLaunchSettings({});
    }

    void modelRows()
    {
        RemoteLaunchSettingsModel model(three());
        // Watches the model from here on and fails the test if a change below is signalled
        // inconsistently.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("gpu7"));
        QCOMPARE(model.data(model.index(0), Qt::UserRole).value<RemoteLaunchSettings>().name,
                 QStringLiteral("Cluster"));
        QVERIFY(!model.data(model.index(0), Qt::ToolTipRole).isValid());

        // An invalid index gives newly made settings and not a stored row. If the counter stood at
        // 41, they would carry 42.
        const int lastId = RemoteLaunchSettings::ID;
        QCOMPARE(model.getSettings(QModelIndex()).id, lastId + 1);

        const QModelIndex added = model.addSettings(setting(QString(), QStringLiteral("new1")));
        QCOMPARE(added.row(), 3);
        RemoteLaunchSettings replaced = setting(QStringLiteral("X"), QStringLiteral("x1"));
        model.updateSettings(added, replaced);
        // An update replaces the whole record, id included, so the row does not keep the id it was
        // added with.
        QCOMPARE(model.getSettings(added).id, replaced.id);
        model.updateSettings(QModelIndex(), replaced); // nothing

        QVERIFY(!model.removeRows(-1, 1));
        // There are four rows, 0 to 3. Two rows from row 3 would reach row 4, so the call is
        // refused as a whole and row 3 stays.
        QVERIFY(!model.removeRows(3, 2));
        QCOMPARE(model.rowCount(), 4);
        model.removeSettings(QModelIndex()); // nothing
        model.removeSettings(model.index(0));
        // "login1" was the row removed, and "x1" stands where "new1" was added.
        QCOMPARE(hosts(model.getAllSettings()), (QStringList{"gpu7", "lab3", "x1"}));
        QVERIFY(model.removeRows(0, 3));
        QCOMPARE(model.rowCount(), 0);
    }

    void firstLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("named") << "Cluster" << "Cluster";
        QTest::newRow("unnamed shows the host") << QString() << "login1";
    }
    void firstLine()
    {
        QFETCH(QString, name);
        QTEST(RemoteLaunchSettingsItemDelegate::title(setting(name, QStringLiteral("login1"))),
              "title");
    }

    void rowsHaveRoomForTwoLines()
    {
        RemoteLaunchSettingsModel model(three());
        RemoteLaunchSettingsItemDelegate delegate;
        QStyleOptionViewItem option;
        option.font = QApplication::font();
        QFont name = option.font;
        name.setPointSize(RemoteLaunchSettingsItemDelegate::NamePointSize);
        QFont path = option.font;
        path.setPointSize(RemoteLaunchSettingsItemDelegate::PathPointSize);
        // One line in each font plus 6 pixels: with line spacings of 20 and 15 a row would be 41
        // high.
        QCOMPARE(delegate.sizeHint(option, model.index(0)).height(),
                 QFontMetrics(name).lineSpacing() + QFontMetrics(path).lineSpacing() + 6);
    }

    // A selected row as the list draws it: the name whole with its
    // descenders, the directory readable on the selection.
    void selectedRowReadsWhole()
    {
        // A long name over a short directory: right of the directory only
        // the name is drawn.
        RemoteLaunchSettingsModel model({setting(QStringLiteral("gypsy jpg queue gypsy jpg"),
                                                 QStringLiteral("gateway.example.org:2022 "
                                                                "login.example.org"),
                                                 QStringLiteral("/opt"))});
        RemoteLaunchSettingsItemDelegate delegate;
        QListView view;
        view.setModel(&model);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.font = view.font();
        // Selected and active together select the highlight colour of the active palette group,
        // the one the pixels are compared with below.
        option.state |= QStyle::State_Selected | QStyle::State_Active | QStyle::State_Enabled;
        const QModelIndex row = model.index(0);
        // The image is as large as the size hint, so whatever the delegate draws beyond its own
        // hint is cut off, as in a list.
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, row));
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        delegate.paint(&painter, option, row);
        painter.end();
        const QColor back = option.palette.color(QPalette::Active, QPalette::Highlight);

        QFont nameFont = option.font;
        nameFont.setPointSize(RemoteLaunchSettingsItemDelegate::NamePointSize);
        const QFontMetrics name(nameFont);
        QFont pathFont = option.font;
        pathFont.setPointSize(RemoteLaunchSettingsItemDelegate::PathPointSize);
        const QFontMetrics path(pathFont);
        // Ink on and below the name's baseline (the descenders), right of
        // where the directory ends.
        const int baseline = 2 + name.ascent();
        // The directory starts 6 pixels from the left, so with a text width of 30 it ends at 36.
        // From there on, ink belongs to the name.
        const int pathEnd = 6 + path.horizontalAdvance(QStringLiteral("/opt"));
        bool descenders = false;
        // Covers the part of the name's line from the baseline down, but no further than the
        // image. With an ascent of 15 and a height of 19 those are rows 17 to 20. A pixel that
        // differs from the highlight colour counts as ink.
        for (int y = baseline; y < std::min(image.height(), 2 + name.height()); ++y)
            for (int x = pathEnd; x < image.width(); ++x)
                descenders = descenders || QColor(image.pixel(x, y)) != back;
        QVERIFY(descenders);

        // The directory's ink stands out from the selection.
        const auto luminance = [](const QColor &c) {
            const auto linear = [](qreal v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF())
                 + 0.0722 * linear(c.blueF());
        };
        // A ratio of 1 means equal colours, the lowest there is.
        qreal best = 1.0;
        for (int y = baseline + 3; y < image.height(); ++y)
            for (int x = 0; x < pathEnd; ++x) {
                const qreal a = luminance(QColor(image.pixel(x, y)));
                const qreal b = luminance(back);
                // Keeps the strongest contrast found, since the smoothed edges of letters blend
                // into the background and would pull an average down. The lighter colour goes on
                // top, so it does not matter whether the text or the selection is darker.
                best = std::max(best, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
            }
        // White on a background of luminance 0.3 just reaches it: 1.05 / 0.35 = 3. On failure the
        // measured ratio is printed.
        QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
    }

    // The dialog as it opens: its buttons inside it, the list whole without
    // scroll bars.
    void opensWhole()
    {
        RemoteLaunchSettings example = setting(QStringLiteral("login via gateway"),
                                               QStringLiteral("gateway.example.org:2022 "
                                                              "login.example.org"),
                                               QStringLiteral("/opt/tavrel/strix"));
        auto dialog = dialogOn({example});
        dialog->show();
        // Sizes and positions are final once the window is on screen, so nothing is measured
        // before.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QPixmap picture = dialog->grab();
        const QRect window(QPoint(0, 0), picture.size());
        // Each button's rectangle is brought into the dialog's coordinates and has to lie wholly
        // inside. The message names the button that does not.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            QVERIFY2(window.contains(QRect(button->mapTo(dialog.get(), QPoint(0, 0)),
                                           button->size())),
                     qPrintable(button->objectName()));
        QListView *list = dialog->listView();
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(!list->verticalScrollBar()->isVisible());
        // Both rectangles are in viewport coordinates, so this holds only if no part of the row is
        // cut off.
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(0, 0))));
    }

    void emptyListOffersAddAndClose()
    {
        auto dialog = dialogOn({});
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Configure Remote Connections"));
        QVERIFY(dialog->addButton()->isEnabled());
        QVERIFY(dialog->closeButton()->isEnabled());
        // These five act on a selected entry, and an empty list has none.
        for (QPushButton *b : {dialog->editButton(), dialog->duplicateButton(),
                               dialog->removeButton(), dialog->upButton(), dialog->downButton()})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Nothing to edit: no options dialog comes up.
        dialog->on_editButton_clicked();
    }

    void movesKeepTheSelection()
    {
        const QList<RemoteLaunchSettings> list = three();
        auto dialog = dialogOn(list);
        QCOMPARE(dialog->listView()->currentIndex().row(), 0);
        QVERIFY(!dialog->upButton()->isEnabled());
        QVERIFY(dialog->downButton()->isEnabled());
        dialog->downButton()->click();
        QCOMPARE(dialog->listView()->currentIndex().row(), 1);
        // The id shows that the selection went along with the entry: "login1" moved from row 0 to
        // row 1 and is still the selected one.
        QCOMPARE(dialog->model()->getSettings(dialog->listView()->currentIndex()).id,
                 list.at(0).id);
        QCOMPARE(hosts(dialog->model()->getAllSettings()), (QStringList{"gpu7", "login1", "lab3"}));
        QVERIFY(dialog->upButton()->isEnabled());
        QVERIFY(dialog->downButton()->isEnabled());
        // Takes "login1" to row 2, the last one, where Down has nothing left to do.
        dialog->downButton()->click();
        QVERIFY(!dialog->downButton()->isEnabled());
        // Called directly, since a click on the disabled button would do nothing and so would not
        // test the method's own bound.
        dialog->swapItem(RemoteConnectionsDialog::Down); // no row below: nothing
        QCOMPARE(hosts(dialog->model()->getAllSettings()), (QStringList{"gpu7", "lab3", "login1"}));
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("proposed");
        // The proposal is "Copy of " and the title the row shows, so an unnamed entry is proposed
        // under its host.
        QTest::newRow("named") << "Cluster" << true << "Copy of Cluster";
        QTest::newRow("unnamed") << QString() << true << "Copy of login1";
        QTest::newRow("cancelled") << "Cluster" << false << "Copy of Cluster";
    }
    void duplicate()
    {
        QFETCH(QString, name);
        QFETCH(bool, accept);
        const RemoteLaunchSettings original = setting(name, QStringLiteral("login1"));
        auto dialog = dialogOn({original});
        QString proposed;
        // Set up before the click, which does not return until the options dialog has closed.
        ModalAnswers answers({answerOptions(accept, &proposed)});
        dialog->duplicateButton()->click();
        QVERIFY(answers.done());
        // Checked for the cancelled row too, as the proposal is read before the dialog is
        // rejected.
        QTEST(proposed, "proposed");
        QCOMPARE(dialog->model()->rowCount(), accept ? 2 : 1);
        if (accept) {
            const RemoteLaunchSettings copy = dialog->model()->getSettings(dialog->model()->index(1));
            // The copy needs an id of its own, or it could not be told from the original.
            QVERIFY(copy.id != original.id);
            QCOMPARE(copy.name, proposed);
            QCOMPARE(dialog->listView()->currentIndex().row(), 1);
        }
    }

    void editingTheActiveConnectionAnsweredNo()
    {
        const QList<RemoteLaunchSettings> list = three();
        auto dialog = dialogOn(list, 0);
        QString question;
        // Two windows follow from one click, first the options and then the question about
        // restarting. The actions have to stand in that order.
        ModalAnswers answers({answerOptions(true, nullptr, QStringLiteral("login2")),
                              answerQuestion(QMessageBox::No, &question)});
        dialog->editButton()->click();
        QVERIFY(answers.done());
        QCOMPARE(question, QStringLiteral("Your changes will be applied once this connection is "
                                          "restarted. Would you like to restart the connection now?"));
        QCOMPARE(dialog->model()->getSettings(dialog->model()->index(0)).host,
                 QStringLiteral("login2"));
        // An edit of the connection in use reaches the stored list at once, with the dialog still
        // open.
        QCOMPARE(m_config->getRemoteLaunchSettings().at(0).host, QStringLiteral("login2"));
        // The connection in use stays as it was.
        QCOMPARE(m_config->getRemoteLaunchHostname(), QStringLiteral("login1"));
    }

    void removingTheActiveConnection_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void removingTheActiveConnection()
    {
        QFETCH(bool, yes);
        auto dialog = dialogOn(three(), 0);
        QString question;
        ModalAnswers answers({answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No, &question)});
        dialog->removeButton()->click();
        QVERIFY(answers.done());
        QCOMPARE(question, QStringLiteral("You are about to remove the active connection. KIV will "
                                          "disconnect from the remote host. Continue?"));
        // The row goes only after a Yes. No leaves the three rows and, as checked next, remote
        // launch switched on.
        QCOMPARE(dialog->model()->rowCount(), yes ? 2 : 3);
        if (!yes)
            QVERIFY(m_config->remoteLaunchEnabled());
    }

    void removingAnotherConnectionAsksNothing()
    {
        auto dialog = dialogOn(three(), 0);
        // Row 0 is the one in use, so row 2 can go without a question. No answers are set up: if a
        // question came, the click would wait for it.
        dialog->select(dialog->model()->index(2));
        dialog->removeButton()->click();
        QCOMPARE(hosts(dialog->model()->getAllSettings()), (QStringList{"login1", "gpu7"}));
        QVERIFY(m_config->remoteLaunchEnabled());
        // The last row was removed, and the selection has to move to one that still exists.
        QVERIFY(dialog->listView()->currentIndex().isValid());
    }

    void escapeStoresTheList()
    {
        auto dialog = dialogOn(three());
        ModalAnswers answers({answerOptions(true, nullptr, QStringLiteral("added9"))});
        dialog->addButton()->click();
        QVERIFY(answers.done());
        QCOMPARE(dialog->model()->rowCount(), 4);
        QCOMPARE(dialog->listView()->currentIndex().row(), 3);
        // An added entry is in the model but not yet in the configuration, which gets it when the
        // dialog closes.
        QVERIFY(m_config->getRemoteLaunchSettings().size() == 3); // not yet
        dialog->show();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        // Escape rejects a plain QDialog. Here it has to close the dialog as accepted, so that the
        // list is stored.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(hosts(m_config->getRemoteLaunchSettings()),
                 (QStringList{"login1", "gpu7", "lab3", "added9"}));
        // Reads the file itself, to show that the entry was written out and not just kept in
        // memory.
        QVERIFY(configstoretest::readText(m_dir.filePath(QStringLiteral("user.config")))
                    .contains(QStringLiteral("added9")));
    }

    void cancelledAddAddsNothing()
    {
        auto dialog = dialogOn(three());
        // Types a host before rejecting, so the test shows that entered text is dropped as well.
        ModalAnswers answers({answerOptions(false, nullptr, QStringLiteral("added9"))});
        dialog->addButton()->click();
        QVERIFY(answers.done());
        QCOMPARE(dialog->model()->rowCount(), 3);
    }
};

QTEST_MAIN(TestRemoteConnectionsDialog)
#include "tst_remoteconnectionsdialog.moc"
