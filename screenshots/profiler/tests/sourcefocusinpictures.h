#pragma once

// What the pictures of the window show as it was painted for them: for each
// picture, a fault a probe finds in the main window at the window's last
// paint before the picture was written into the working directory, a grab
// painting it.
//
// SourceFocusInPictures: a shown source view with the focus, which draws its
// text cursor. SummaryBarInPictures: the metrics dock's summary bar cut to
// an ellipsis.

#include "common/editor/codeeditor.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/mainwindow/mainwindow.h"
#include "screenshots/profiler/summarybarfit.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <functional>

class WindowFaultsInPictures : public QObject
{
public:
    // The probe names what is wrong with the window, or gives an empty text.
    WindowFaultsInPictures(const QStringList &pictures, std::function<QString(QWidget *)> probe)
        : mPictures(pictures)
        , mProbe(std::move(probe))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WindowFaultsInPictures() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        QWidget *window = MainWindow::getWindow();
        if (event->type() == QEvent::Paint && object->isWidgetType() && window
            && static_cast<QWidget *>(object)->window() == window) {
            const QString found = mProbe(window);
            for (const QString &picture : qAsConst(mPictures)) {
                if (QFileInfo::exists(picture))
                    continue;
                if (found.isEmpty())
                    mFaults.remove(picture);
                else
                    mFaults.insert(picture, found);
            }
        }
        return QObject::eventFilter(object, event);
    }

    // What is wrong with the picture; empty when nothing is.
    QString fault(const QString &picture) const
    {
        if (!mFaults.contains(picture))
            return QString();
        return QStringLiteral("%1 shows %2").arg(picture, mFaults.value(picture));
    }

private:
    QStringList mPictures;
    std::function<QString(QWidget *)> mProbe;
    QMap<QString, QString> mFaults;
};

class SourceFocusInPictures : public WindowFaultsInPictures
{
public:
    explicit SourceFocusInPictures(const QStringList &pictures)
        : WindowFaultsInPictures(pictures, &SourceFocusInPictures::focusedSource)
    {
    }

private:
    // The text cursor of the source whose shown view has the focus.
    static QString focusedSource(QWidget *window)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window || !focus->isVisible())
            return QString();
        for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
            if (!qobject_cast<CodeEditorBaseWidget *>(widget))
                continue;
            for (QWidget *up = widget; up; up = up->parentWidget())
                if (auto *editor = qobject_cast<CodeEditor *>(up))
                    return QStringLiteral("the text cursor of ") + editor->getDebugPath();
            return QStringLiteral("the text cursor of a source");
        }
        return QString();
    }
};

class SummaryBarInPictures : public WindowFaultsInPictures
{
public:
    explicit SummaryBarInPictures(const QStringList &pictures)
        : WindowFaultsInPictures(pictures, &SummaryBarInPictures::cutBar)
    {
    }

private:
    static QString cutBar(QWidget *window)
    {
        auto *bar = window->findChild<QWidget *>(QStringLiteral("LUMMainGUI::mSummaryBar"));
        if (!bar || !bar->isVisible())
            return QString();
        const int missing = widthMissingForSummaryBar(bar);
        return missing > 0 ? QStringLiteral("the summary bar %1 px short").arg(missing) : QString();
    }
};
