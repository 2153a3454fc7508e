#pragma once
// Brings a display up to date at most once per frame. Callers note what
// changed and request(); the update then runs from the event loop, at once
// when the last one is a frame ago, else at the next frame. A board that
// sends thousands of answers a second thus costs one widget update per frame,
// and a single answer is still shown right after its notification.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class FrameThrottle : public QObject {
public:
    explicit FrameThrottle(std::function<void()> update, QObject *parent = nullptr);

    void request();
    // Runs a pending update now.
    void flush();

    static constexpr int kFrameMs = 16;

private:
    void run();

    std::function<void()> update_;
    QTimer timer_;
    QElapsedTimer last_;
};
