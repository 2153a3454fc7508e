// SPDX-License-Identifier: MIT
#pragma once
// A lamp: a small rectangle, bright green when on and dark green when off, with
// its caption to the right. Display only: clicks change nothing.
//
// Its look can tell more than on and off without changing its state: amber
// (bright or dim, for a blink) while something is awaited.

#include <QWidget>

class TLedCheck : public QWidget {
    Q_OBJECT
public:
    TLedCheck(const QString &name, const QString &caption, QWidget *parent = nullptr);

    bool Checked() const { return on_; }
    void setChecked(bool on);
    QString caption() const { return caption_; }

    enum class Look { Plain, AmberBright, AmberDim };
    // Plain: green by the state. Checked() is the same in every look.
    void setLook(Look look);
    Look look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString caption_;
    bool on_ = false;
    Look look_ = Look::Plain;
};
