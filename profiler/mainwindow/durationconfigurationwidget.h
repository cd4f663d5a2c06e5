#pragma once

#include <QWidget>

#include <memory>

// The run dialog's sampling window: when profiling starts after the program
// has started and when the program is stopped, each an optional number of
// whole seconds. A time's spin box is usable only while its check box is
// on, and the two rows limit each other so that the start stays before the
// stop.
class DurationConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    // The change asked of one row.
    enum State {
        SetValue = 0,
        Check = 1,
        Uncheck = 2,
        EnableSpinBox = 3,
        DisableSpinBox = 4,
    };
    Q_ENUM(State)

    // The largest time either row takes.
    static constexpr int maximumSeconds = 999999999;

    explicit DurationConfigurationWidget(QWidget *parent = nullptr);
    ~DurationConfigurationWidget() override;

    // One change of a row; a value above the largest time is taken as the
    // largest.
    void setStart(State state, unsigned int value);
    void setStop(State state, unsigned int value);
    void setStartTime(unsigned int seconds);
    void setStopTime(unsigned int seconds);
    void setStartTimeEnabled(bool enabled);
    void setStopTimeEnabled(bool enabled);

    bool isStartTimeEnabled() const;
    bool isStopTimeEnabled() const;
    // The row's seconds while it is on, else 0.
    unsigned int startTime() const;
    unsigned int stopTime() const;
    // The sentence the run dialog shows, "Sampling entire program" and the
    // like.
    QString summaryLine() const;

signals:
    // After every change, also one that changed nothing in effect.
    void configurationChanged();

public slots:
    void onStartTimeCheckBoxStateChanged(int state);
    void onStopTimeCheckBoxStateChanged(int state);
    void onStartTimeSpinBoxValueChanged(int value);
    void onStopTimeSpinBoxValueChanged(int value);

private:
    struct Form;

    // The other row's limit while this one is on.
    void limitStopFrom(int start);
    void limitStartFrom(int stop);

    std::unique_ptr<Form> m_form;
};
