#pragma once

#include "kivutilgui_global.h"

#include <QIcon>
#include <QWidget>

#include <memory>

class DetailsWidgetPrivate;

// A framed panel: a one-line summary bar (optional check box, summary text
// with links, tool widget, details button) above a details widget that can
// be shown or hidden.
class KIVUTILGUI_EXPORT DetailsWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString summaryText READ summaryText WRITE setSummaryText)
    Q_PROPERTY(QString additionalSummaryText READ additionalSummaryText WRITE setAdditionalSummaryText)
    Q_PROPERTY(bool useCheckBox READ useCheckBox WRITE setUseCheckBox)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool expanded READ isExpanded)
    Q_PROPERTY(State state READ state WRITE setState)

public:
    enum State { Expanded = 0, Collapsed = 1, NoSummary = 2 };
    Q_ENUM(State)

    explicit DetailsWidget(QWidget *parent = nullptr);
    ~DetailsWidget() override;

    void setSummaryText(const QString &text);
    QString summaryText() const;
    void setAdditionalSummaryText(const QString &text);
    QString additionalSummaryText() const;
    void setUseCheckBox(bool b);
    bool useCheckBox() const;
    void setCheckBoxEnabled(bool b);
    bool checkBoxEnabled() const;
    bool isChecked() const;
    void setIcon(const QIcon &icon);
    void setSummaryFontBold(bool b);
    // A wrapping summary is shown whole on as many lines as it needs and
    // asks for no width of its own; otherwise it is cut with an ellipsis.
    void setSummaryWordWrap(bool on);
    void setState(State state);
    State state() const;
    bool isExpanded() const;
    void setWidget(QWidget *widget, int margin = -1);
    QWidget *widget() const;
    void setToolWidget(QWidget *widget);
    QWidget *toolWidget() const;
    void setDetailButtonVisible(bool b);
    bool detailButtonVisible() const;
    void setDetailButtonEnabled(bool b);
    bool detailButtonEnabled() const;
    void setSummaryToolTip(const QString &toolTip);
    void setDetailButtonText(const QString &text);
    void setDetailButtonText(const QString &uncheckedText, const QString &checkedText);
    void setToggleDetailsOnSummaryBarClicks(bool b);
    bool toggleDetailsOnSummaryBarClicks() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void setChecked(bool b);

signals:
    void checked(bool b);
    void expanded(bool b);
    void linkActivated(const QString &link);
    void detailsClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void setExpanded(bool on);
    void summaryCheckBoxToggled(bool on);
    void on_labelBackgroundClicked();

private:
    std::unique_ptr<DetailsWidgetPrivate> d;
};
