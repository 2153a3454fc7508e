// SPDX-License-Identifier: MIT
#pragma once
// An application that times every event the window handles, to name the
// longest ones in a stall report: a stall is the event loop busy with one of
// them.

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <ctime>

class TimedApplication : public QApplication {
    static qint64 threadCpuNs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

public:
    using QApplication::QApplication;
    struct Slowest {
        qint64 ns = 0;
        QString what;
    };
    Slowest slowest[3];
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (depth_++ > 0) { // only the outermost event is one pass of the loop
            const bool r = QApplication::notify(receiver, event);
            --depth_;
            return r;
        }
        QElapsedTimer t;
        t.start();
        const qint64 cpu0 = threadCpuNs();
        const int type = event->type();
        const char *receiverClass = receiver->metaObject()->className(); // the receiver may delete itself
        const bool r = QApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        const qint64 cpu = threadCpuNs() - cpu0;
        --depth_;
        if (ns > slowest[2].ns) {
            slowest[2] = {ns, QStringLiteral("event %1 to %2, %3 ms CPU, at %4 s")
                                  .arg(type)
                                  .arg(QLatin1String(receiverClass))
                                  .arg(double(cpu) / 1e6, 0, 'f', 1)
                                  .arg(sinceStart.isValid() ? double(sinceStart.elapsed()) / 1e3 : -1.0, 0, 'f', 2)};
            std::sort(std::begin(slowest), std::end(slowest), [](const Slowest &a, const Slowest &b) { return a.ns > b.ns; });
        }
        return r;
    }

    QElapsedTimer sinceStart; // started with the probe

private:
    int depth_ = 0;
};

