#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class TemplateWidget;

// The "Queue Parameters" dialog: a queue template's variables in a form,
// with OK and Cancel. Callers load the template, set the stored values,
// exec() and on acceptance replace the stored values by getValues().
class TemplateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateDialog(QWidget *parent = nullptr, const char *name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
    ~TemplateDialog() override;

    bool load(const QString &path);
    QMap<QString, QString> getValues() const;
    void setValues(const QMap<QString, QString> &values);
    void setFocus(const QString &tag);

    TemplateWidget *templateWidget() const { return m_widget; }

private:
    TemplateWidget *m_widget;
};
