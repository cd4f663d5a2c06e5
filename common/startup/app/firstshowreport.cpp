#include "common/startup/app/firstshowreport.h"

#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Follows the widget to its native window (made when it is first shown),
// then waits there for the first exposure. The line is written a turn of
// the event loop later, once the exposure's paint is done; then the watcher
// goes.
class Watcher : public QObject
{
public:
    Watcher(QWidget *window, const QByteArray &path)
        : QObject(window)
        , m_path(path)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done)
            return false;
        if (event->type() == QEvent::Show && watched == parent()) {
            if (QWindow *native = static_cast<QWidget *>(watched)->windowHandle()) {
                watched->removeEventFilter(this);
                native->installEventFilter(this);
            }
        } else if (event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)
                   && static_cast<QWindow *>(watched)->isExposed()) {
            m_done = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                report();
                deleteLater();
            });
        }
        return false;
    }

private:
    void report() const
    {
        // Not Append: that seeks, which a FIFO refuses.
        QFile file(QFile::decodeName(m_path));
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            file.write(FirstShowReport::line, qstrlen(FirstShowReport::line));
    }

    QByteArray m_path;
    bool m_done = false;
};

} // namespace

void FirstShowReport::installFromEnvironment(QWidget *window)
{
    const QByteArray path = qgetenv(variable);
    if (!path.isEmpty())
        install(window, path);
}

void FirstShowReport::install(QWidget *window, const QByteArray &path)
{
    if (window && !path.isEmpty())
        new Watcher(window, path);
}
