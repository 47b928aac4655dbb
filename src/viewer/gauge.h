#pragma once
// A flat horizontal progress gauge for the status bar: a blue bar over the
// button-face colour, no border and no text, for a progress of 0 to 100.

#include <QWidget>

class Gauge : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int progress READ progress WRITE setProgress)

public:
    static constexpr int minimum = 0;
    static constexpr int maximum = 100;

    explicit Gauge(QWidget* parent = nullptr);

    int progress() const { return m_progress; }

    QSize sizeHint() const override;

public slots:
    // Values below 0 show as 0 and values above 100 as 100.
    void setProgress(int progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_progress = 0;
};
