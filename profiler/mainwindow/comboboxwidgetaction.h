#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidgetAction>

class QAction;
class QComboBox;

// Stands for a list of checkable actions and shows them as a combo box
// wherever it is added to a tool bar or menu: choosing an item checks its
// action. The combo boxes follow their actions' checked and enabled states
// when refreshed.
class ComboBoxWidgetAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit ComboBoxWidgetAction(QObject *parent);
    ~ComboBoxWidgetAction() override;

    // Only combo boxes made afterwards list it; a null action is ignored.
    void addAction(QAction *action);
    void setObjectNameForComboBox(const QString &name);
    void refreshState();
    // Shows or hides every combo box made; the action itself stays as it is.
    void setVisible(bool visible);

signals:
    void stateChanged();

public slots:
    void receiveCurrentIndexChanged(int index);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QAction *actionOf(const QComboBox *box, int index) const;

    QList<QPointer<QAction>> mActions;
    QString mObjectName;
    bool mVisible = true;
};
