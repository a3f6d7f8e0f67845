#pragma once
// A pair of small arrow buttons, one above the other, that report a step:
// +1 for the upper arrow, -1 for the lower. It keeps no value of its own;
// whoever owns it decides what a step changes.

#include <QWidget>

#include <functional>

class QToolButton;

class UpDownControl : public QWidget {
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    // What a user's click on an arrow does.
    void StepUp();
    void StepDown();

    std::function<void(int)> m_onStep;

private:
    QToolButton* m_pUp;
    QToolButton* m_pDown;
};
