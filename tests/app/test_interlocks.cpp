// SPDX-License-Identifier: MIT
// The interlocks between the cyclic activities of different tabs, as the
// main window wires them.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "FormFixture.h"
#include "filexfer/SendFileTab.h"
#include "base/TPrecTimer.h"
#include "terminal/TerminalTab.h"

namespace {
// A control's own enabled state (the Terminal tab's pages may be disabled as
// a whole, which is not the control's state).
bool ownEnabled(const QWidget *w) { return !w->testAttribute(Qt::WA_ForceDisabled); }
} // namespace

class InterlocksTest : public QObject {
    Q_OBJECT
private slots:
    void cyclicLocksExactlyItsControls()
    {
        FormFixture f;
        SendFileTab *t = f.form->sendFile;
        TerminalTab *term = f.form->terminal;
        TPrecTimer *timer = f.form->Timer_Repeat;
        timer->setInterval(3600 * 1000); // only the state counts, not ticks
        const QList<QWidget *> locked{t->CBTime, t->BtnSend, t->CBLast, t->Endbyte, term->GPIO_Cyc, term->ADC_Cyc};
        const QList<QWidget *> untouched{t->BtnLoad, t->CBLast2, term->GPIO_Toggle};

        t->CBRepeat->setChecked(true);
        for (QWidget *w : locked)
            QVERIFY2(!ownEnabled(w), qPrintable(w->objectName()));
        for (QWidget *w : untouched)
            QVERIFY2(ownEnabled(w), qPrintable(w->objectName()));
        QVERIFY(!ownEnabled(t->Endbyte2)); // stays as CBLast2 left it
        QVERIFY(timer->Enabled());
        QVERIFY(timer->Periodic());

        t->CBRepeat->setChecked(false);
        for (QWidget *w : locked)
            QVERIFY2(ownEnabled(w), qPrintable(w->objectName()));
        QVERIFY(!timer->Enabled());
        QVERIFY(!timer->Periodic());
        QVERIFY(!t->CBLast2->isChecked() && !t->Endbyte2->isEnabled());
    }
};

QTEST_MAIN(InterlocksTest)
#include "test_interlocks.moc"
