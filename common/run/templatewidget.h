#pragma once

#include <QMap>
#include <QScrollArea>
#include <QString>
#include <QStringList>

class QFrame;
class QGridLayout;
class QLabel;
class TemplateParser;

// The form of a queue template's variables: one labelled field per custom
// tag and, after a load from a file, per required tag that is neither
// defined nor filled by the launch system. Values go in and out as a table
// from tag name to text.
class TemplateWidget : public QScrollArea
{
    Q_OBJECT

public:
    using Definition = QMap<QString, QString>;

    explicit TemplateWidget(QWidget *parent = nullptr);
    ~TemplateWidget() override;

    // Tags that never get a field.
    void setSupportedTags(const QStringList &tags) { m_supportedTags = tags; }

    // False, with the reason shown in place of the form, when the file
    // cannot be read.
    bool load(const QString &path);
    void loadBuffer(const QString &text);

    QMap<QString, QString> getValues() const;
    void setValues(const QMap<QString, QString> &values);
    // Does nothing when the tag has no field.
    void setFocus(const QString &tag);

    // The text a decimal field hands out: as many digits as it takes to
    // read back the same number.
    static QString formatDecimal(double value);

    // The whole form, every label and field at its own size, beside a
    // vertical scroll bar (the height within the screen); never narrower
    // than that width, so that no value is cut.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void createWidgets(const TemplateParser &parser, bool withUndefinedTags);
    QWidget *createCheckBox(const QString &label, const Definition &definition);
    QWidget *createComboBox(const Definition &definition);
    QWidget *createFileWidget(const Definition &definition);
    QWidget *createLineEdit(const Definition &definition);
    QWidget *createSpinBox(const Definition &definition);
    QWidget *createDoubleSpinBox(const Definition &definition);
    void addWidget(const QString &tag, const QString &label, QWidget *field);
    int valueToIndex(const QString &value, const QString &options, const QString &values) const;
    QString indexToValue(int index, const QString &options, const QString &values) const;

private:
    QStringList m_supportedTags;
    QFrame *m_contents = nullptr;
    QLabel *m_notice = nullptr;
    QGridLayout *m_grid = nullptr;
    QMap<QString, QWidget *> m_fields;
    QMap<QString, Definition> m_definitions;
};
