#pragma once
// One mouse drag of the score view without a nested event loop: the view's
// client widget grabs the mouse, every move and the final left release step
// the drag, and the drag ends when the release comes, a right press arrives,
// a key ends it or the grab is lost. Escape either ends the drag or is
// ignored; other keys end it or are swallowed, as the drag chooses. The drag
// reads every key itself: the window's shortcuts do not run while it lasts,
// so no command changes the score under it.
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

class ViewDragLoop : public QObject {
public:
    enum class Keys {
        EscapeIgnored,  // Escape is swallowed, any other key ends the drag
        EscapeEnds,     // Escape ends the drag, other keys are swallowed
    };
    using Step = std::function<void(QPoint client)>;

    ViewDragLoop(QWidget* client, Keys keys, Step step);
    ~ViewDragLoop() override;

    // The left release that ends the drag is handed on to the client widget
    // (after its step, before the drag finishes) instead of being consumed.
    void SetDispatchRelease(bool dispatch) { m_dispatchRelease = dispatch; }
    // Called once when the drag ends, however it ends.
    void SetOnFinished(std::function<void()> onFinished) { m_onFinished = std::move(onFinished); }
    // Where the button went down: until the pointer leaves that point the
    // drag takes no step, so a click that moves nothing changes nothing.
    void SetPressPoint(QPoint client) { m_pressPoint = client; }

    // False (and nothing happens) while some widget holds the mouse grab.
    bool Start();
    bool IsActive() const { return m_active; }
    bool HasStepped() const { return m_stepped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DoStep(QPoint client);
    void Finish();

    QPointer<QWidget> m_client;
    Keys m_keys;
    Step m_step;
    std::optional<QPoint> m_pressPoint;
    bool m_dispatchRelease = false;
    bool m_active = false;
    bool m_stepped = false;
    bool m_dispatching = false;
    std::function<void()> m_onFinished;
};
