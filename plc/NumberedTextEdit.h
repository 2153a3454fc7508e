// SPDX-License-Identifier: MIT
#pragma once
// A plain text box with the numbers of its lines in a margin at the left,
// and one line that can be marked (an error the board reported in it).

#include <QPlainTextEdit>

class NumberedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NumberedTextEdit(QWidget *parent = nullptr);

    // Marks line (1 for the first) and shows it with the cursor at its start;
    // 0 takes the mark away.
    void markLine(int line);
    int markedLine() const { return marked_; }
    int numberMarginWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class LineNumberMargin;
    void paintNumbers(QPaintEvent *event);
    void updateMargin(const QRect &rect, int dy);

    QWidget *margin_;
    int marked_ = 0;
};
