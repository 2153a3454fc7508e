// SPDX-License-Identifier: MIT
#pragma once
// What the status bar's last panel paints while a send runs, to show that a
// long send's progress is painted while it runs.

#include <QEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>

class ProgressPaints : public QObject {
public:
    explicit ProgressPaints(QLabel *panel) { panel->installEventFilter(this); }
    bool sending = false;
    QStringList paintedWhileSending;

    // Empty when the texts painted are progress texts "Senden: n von total
    // Bytes (p %)" counting up, followed by the panel's own text again;
    // otherwise what is wrong. The window paints on while a send runs, so
    // the panel's own text may come first, before the progress shows, and
    // more than once at the end.
    QString problemWith(qint64 total, const QString &panelText) const
    {
        QStringList progress = paintedWhileSending;
        while (progress.size() > 1 && progress.first() == panelText)
            progress.removeFirst();
        while (progress.size() > 1 && progress.last() == panelText && progress[progress.size() - 2] == panelText)
            progress.removeLast();
        if (progress.isEmpty() || progress.takeLast() != panelText)
            return QStringLiteral("not cleared at the end: ") + paintedWhileSending.join(QLatin1Char('|'));
        if (progress.size() < 2)
            return QStringLiteral("too few updates: ") + progress.join(QLatin1Char('|'));
        const QRegularExpression shape(QStringLiteral("^Senden: (\\d+) von %1 Bytes \\((\\d+) %\\)$").arg(total));
        qint64 last = 0;
        for (const QString &text : progress) {
            const QRegularExpressionMatch m = shape.match(text);
            const qint64 sent = m.captured(1).toLongLong();
            if (!m.hasMatch() || sent < last || sent >= total || m.captured(2).toLongLong() != sent * 100 / total)
                return QStringLiteral("not a progress text counting up: ") + text;
            last = sent;
        }
        return {};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && sending)
            paintedWhileSending << static_cast<QLabel *>(watched)->text();
        return false;
    }
};
