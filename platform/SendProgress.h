#pragma once
// The progress of a send that takes a while: bytes taken by the driver of the
// total, and the percentage. The blocking writes keep the window from
// reacting, so the text is handed to the display from inside them (the port's
// write observer) and must be painted at once. A send that ends within
// kShowAfterMs shows nothing; the text is cleared when the send ends, also by
// a failure.

#include <QElapsedTimer>
#include <QString>
#include <functional>

class TComPortN;

class SendProgress {
public:
    // Shows a text; an empty text clears it.
    using Display = std::function<void(const QString &text)>;

    SendProgress(TComPortN &port, qint64 total, Display display);
    ~SendProgress();
    SendProgress(const SendProgress &) = delete;
    SendProgress &operator=(const SendProgress &) = delete;

    static QString text(qint64 sent, qint64 total);

    static constexpr int kShowAfterMs = 500;
    static constexpr int kRefreshMs = 100;

private:
    void update();

    TComPortN &port_;
    qint64 total_;
    qint64 startCount_;
    Display display_;
    QElapsedTimer clock_;
    qint64 shownAtMs_ = -1; // when the text was last given to the display
    qint64 shownSent_ = -1;
};
