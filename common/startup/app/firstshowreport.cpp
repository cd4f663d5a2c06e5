#include "common/startup/app/firstshowreport.h"

#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Follows the widget to its native window (made when it is first shown),
// then waits there for the first exposure. The function runs a turn of the
// event loop later, once the exposure's paint is done; then the watcher
// goes.
class Watcher : public QObject
{
public:
    Watcher(QWidget *window, const std::function<void()> &function)
        : QObject(window)
        , m_function(function)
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
                m_function();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_function;
    bool m_done = false;
};

void report(const QByteArray &path)
{
    // Not Append: that seeks, which a FIFO refuses.
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        file.write(FirstShowReport::line, qstrlen(FirstShowReport::line));
}

} // namespace

void FirstShowReport::installFromEnvironment(QWidget *window)
{
    const QByteArray path = qgetenv(variable);
    if (!path.isEmpty())
        install(window, path);
}

void FirstShowReport::install(QWidget *window, const QByteArray &path)
{
    if (!path.isEmpty())
        afterFirstShow(window, [path] { report(path); });
}

void FirstShowReport::afterFirstShow(QWidget *window, const std::function<void()> &function)
{
    if (window && function)
        new Watcher(window, function);
}
