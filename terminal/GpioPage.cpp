// SPDX-License-Identifier: MIT
#include "terminal/GpioPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "link/SerialLink.h"
#include "widgets/Handlers.h"
#include "base/TPrecTimer.h"
#include "terminal/TerminalProtocol.h"
#include "terminal/TerminalWidgets.h"

using namespace TerminalWidgets;
namespace tp = TerminalProtocol;

// Lets the user drive one board pin at a time. Each button, mode choice or timer tick ends in
// sendCommand(), which joins a fixed prefix to the pin selected at that moment and hands the text
// to the link. Answers come back through showGPIO(), which keeps the latest level and asks
// display_ for a frame; showLevel() then writes it to the field. The cyclic read and the toggle
// have a timer each, run from their check box handlers, and lock each other and the pin controls
// while active. stale_ watches a single source, index 0, whichever pin is selected.
GpioPage::GpioPage(SerialLink &link, QWidget *parent)
    : QWidget(parent), link_(link), display_(new FrameThrottle([this] { showLevel(); }, this, FrameThrottle::kNumberFieldFrames))
{
    // "PIN"
    GPIO_Port = named(new QComboBox, "GPIO_Port");
    // Filled in table order, because PinToStr() passes the bare list index on as the port
    // position.
    for (const char *item : tp::portItems())
        GPIO_Port->addItem(QLatin1String(item));
    GPIO_Port->setCurrentIndex(0);
    GPIO_Bit = named(new QComboBox, "GPIO_Bit");
    for (int bit = 0; bit < tp::kBitCount; ++bit)
        GPIO_Bit->addItem(tp::bitItem(bit));
    GPIO_Bit->setCurrentIndex(0);
    Label21 = named(textLabel(QString::fromUtf8("Vorsicht !! Prüfen ob Pin benutzt")), "Label21");
    Label22 = named(textLabel(QStringLiteral("werden kann (Kurzschlussgefahr)")), "Label22");
    auto *pinGroup = new QGroupBox(QStringLiteral("PIN"));
    auto *pinLayout = new QVBoxLayout(pinGroup);
    auto *pinRow = new QHBoxLayout;
    pinRow->addWidget(GPIO_Port);
    pinRow->addWidget(GPIO_Bit);
    pinLayout->addLayout(pinRow);
    pinLayout->addWidget(Label21);
    pinLayout->addWidget(Label22);
    pinLayout->setSpacing(2);

    // "SET-Mode": the four buttons share their group box, so selecting one
    // deselects the others.
    auto *modeGroup = new QGroupBox(QStringLiteral("SET-Mode"));
    auto *modeLayout = new QVBoxLayout(modeGroup);
    const char *const modeNames[tp::kModeCount] = {"Mode_0", "Mode_1", "Mode_2", "Mode_3"};
    // One index ties together the caption, the object name and the slot in modes_, and sendMode()
    // uses the same number to pick the prefix. modes_ has a fixed size of 4 in the header, so it
    // must grow along with kModeCount.
    for (int m = 0; m < tp::kModeCount; ++m) {
        modes_[size_t(m)] = named(new QRadioButton(QLatin1String(tp::modeCaptions()[size_t(m)])), modeNames[m]);
        modeLayout->addWidget(modes_[size_t(m)]);
    }
    Mode_0 = modes_[0];
    Mode_1 = modes_[1];
    Mode_2 = modes_[2];
    Mode_3 = modes_[3];

    // "SET Output"
    GPIO_Lo = named(new QPushButton(QStringLiteral("Lo")), "GPIO_Lo");
    GPIO_Hi = named(new QPushButton(QStringLiteral("Hi")), "GPIO_Hi");
    GPIO_Toggle = named(new QCheckBox(QStringLiteral("Toggle")), "GPIO_Toggle");
    Toggle_Time = intervalList("Toggle_Time");
    auto *outputGroup = new QGroupBox(QStringLiteral("SET Output"));
    auto *outputLayout = new QGridLayout(outputGroup);
    outputLayout->addWidget(GPIO_Lo, 0, 0);
    outputLayout->addWidget(GPIO_Hi, 0, 1);
    outputLayout->addWidget(GPIO_Toggle, 1, 0);
    outputLayout->addWidget(Toggle_Time, 1, 1);

    // "Read Input"
    GPIO_Read = named(new QPushButton(QStringLiteral("Read")), "GPIO_Read");
    Label11 = named(textLabel(QStringLiteral("Pegel")), "Label11");
    GPIO_Val = greyField(QStringLiteral("GPIO_Val"), QStringLiteral("0"), 50);
    GPIO_Cyc = named(new QCheckBox(QStringLiteral("Cyclic")), "GPIO_Cyc");
    GPIO_Time = intervalList("GPIO_Time");
    auto *readGroup = new QGroupBox(QStringLiteral("Read Input"));
    auto *readLayout = new QGridLayout(readGroup);
    readLayout->addWidget(GPIO_Read, 0, 0);
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(Label11);
    levelRow->addWidget(GPIO_Val);
    levelRow->addStretch(1);
    readLayout->addLayout(levelRow, 0, 1);
    readLayout->addWidget(GPIO_Cyc, 1, 0);
    readLayout->addWidget(GPIO_Time, 1, 1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(pinGroup, 0, 0);
    grid->addWidget(modeGroup, 1, 0);
    grid->addWidget(outputGroup, 0, 1);
    grid->addWidget(readGroup, 1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);

    onUserChange(GPIO_Port, [this] { GPIO_PortChange(); });
    onUserChange(GPIO_Bit, [this] { GPIO_BitChange(); });
    onUserSelect(Mode_0, [this] { Mode_0Click(); });
    onUserSelect(Mode_1, [this] { Mode_1Click(); });
    onUserSelect(Mode_2, [this] { Mode_2Click(); });
    onUserSelect(Mode_3, [this] { Mode_3Click(); });
    onClick(GPIO_Lo, [this] { GPIO_LoClick(); });
    onClick(GPIO_Hi, [this] { GPIO_HiClick(); });
    onClick(GPIO_Read, [this] { GPIO_ReadClick(); });
    onCheckChange(GPIO_Toggle, [this] { GPIO_ToggleClick(); });
    onCheckChange(GPIO_Cyc, [this] { GPIO_CycClick(); });
    onUserChange(Toggle_Time, [this] { Toggle_TimeChange(); });
    onUserChange(GPIO_Time, [this] { GPIO_TimeChange(); });
    connect(&GPIO_Repeat, &TPrecTimer::OnTimer, this, [this] { guarded([this] { GPIO_RepeatTimer(); }); });
    connect(&Toggle_Repeat, &TPrecTimer::OnTimer, this, [this] { guarded([this] { Toggle_RepeatTimer(); }); });
}

// With the phase back at 0 the next toggle tick sends Hi. Running timers, check boxes and the
// selected mode are left as they are.
void GpioPage::startupDefaults()
{
    GPIO_Port->setCurrentIndex(0);
    GPIO_Bit->setCurrentIndex(0);
    toggleHigh_ = 0;
}

// Port position 0 and bit position 5 give "A05"; with no bit selected (index -1) only "A" is left.
QString GpioPage::PinToStr() const { return tp::pinCode(GPIO_Port->currentIndex(), GPIO_Bit->currentIndex()); }

// The pin is read at every call, not remembered from when a cyclic activity began: "GPIO_HI_" with
// C and 13 selected goes out as "GPIO_HI_C13".
void GpioPage::sendCommand(const char *prefix)
{
    gpioCmd = QLatin1String(prefix);
    gpioCmd += PinToStr();
    link_.sendV24(gpioCmd);
}

// mode must be 0..3, as the array access is not range-checked.
void GpioPage::sendMode(int mode) { sendCommand(tp::modePrefixes()[size_t(mode)]); }

void GpioPage::Mode_0Click() { sendMode(0); }
void GpioPage::Mode_1Click() { sendMode(1); }
void GpioPage::Mode_2Click() { sendMode(2); }
void GpioPage::Mode_3Click() { sendMode(3); }
void GpioPage::GPIO_LoClick() { sendCommand(tp::kGpioLo); }
void GpioPage::GPIO_HiClick() { sendCommand(tp::kGpioHi); }
void GpioPage::GPIO_ReadClick() { sendCommand(tp::kGpioRead); }

void GpioPage::deselectModes()
{
    // Buttons of one group cannot all be deselected while they exclude each
    // other, so the exclusion is lifted for the moment.
    for (QRadioButton *mode : modes_) {
        mode->setAutoExclusive(false);
        mode->setChecked(false);
        mode->setAutoExclusive(true);
    }
}

// A selected mode button stands for what was sent to the previous pin. The board is not asked for
// the new pin's mode, so no button stays selected until the user picks one.
void GpioPage::GPIO_PortChange()
{
    deselectModes();
    clearLevel();
}

void GpioPage::GPIO_BitChange()
{
    deselectModes();
    clearLevel();
}

void GpioPage::clearLevel()
{
    // The level shown was the old pin's; one still waiting for its frame too.
    display_->cancel();
    GPIO_Val->clear();
    setStaleLook(GPIO_Val, false);
}

void GpioPage::setPinControlsEnabled(bool enabled)
{
    // The casts give the braced list one element type, which the loop needs to deduce it. The pin
    // lists are among the locked controls because a running timer would otherwise carry on with
    // the newly chosen pin.
    for (QWidget *w : {static_cast<QWidget *>(GPIO_Time), static_cast<QWidget *>(GPIO_Read),
                       static_cast<QWidget *>(GPIO_Port), static_cast<QWidget *>(GPIO_Bit),
                       static_cast<QWidget *>(GPIO_Lo), static_cast<QWidget *>(GPIO_Hi),
                       static_cast<QWidget *>(Toggle_Time)})
        w->setEnabled(enabled);
    for (QRadioButton *mode : modes_)
        mode->setEnabled(enabled);
}

void GpioPage::setOthersEnabled(bool enabled)
{
    // Calling an empty std::function throws, so the page also works with no peers connected.
    if (setPeersEnabled)
        setPeersEnabled(enabled);
}

void GpioPage::GPIO_CycClick()
{
    const bool on = GPIO_Cyc->isChecked();
    setPinControlsEnabled(!on);
    // GPIO_Cyc itself stays enabled, since unchecking it is how the user ends the read.
    GPIO_Toggle->setEnabled(!on);
    GPIO_Repeat.setEnabled(on);
    GPIO_Repeat.setPeriodic(on);
    setOthersEnabled(!on);
}

// The phase is not reset here: a toggle stopped after Hi begins with Lo when it is started again.
void GpioPage::GPIO_ToggleClick()
{
    const bool on = GPIO_Toggle->isChecked();
    setPinControlsEnabled(!on);
    GPIO_Cyc->setEnabled(!on);
    Toggle_Repeat.setEnabled(on);
    Toggle_Repeat.setPeriodic(on);
    setOthersEnabled(!on);
}

bool GpioPage::stopToggle()
{
    if (!GPIO_Toggle->isChecked())
        return false;
    GPIO_Toggle->setChecked(false); // its handler stops the timer and unlocks
    return true;
}

void GpioPage::GPIO_RepeatTimer()
{
    if (!GPIO_Cyc->isChecked())
        return;
    // The request is counted before it is sent. With no answers the count runs 1, 2, 3 and asked()
    // returns true only at 3, so the field turns grey as the third read goes out, 200 ms after the
    // first at a 100 ms interval. Reads from the "Read" button are not counted.
    if (stale_.asked(0))
        setStaleLook(GPIO_Val, true);
    // Sent even while the level is stale, so that a board that answers again can clear the grey.
    sendCommand(tp::kGpioRead);
}

void GpioPage::Toggle_RepeatTimer()
{
    if (!GPIO_Toggle->isChecked())
        return;
    // The phase flips on every tick that gets here, sent or not.
    const char *prefix = toggleHigh_ == 0 ? tp::kGpioHi : tp::kGpioLo;
    // From phase 0 a tick sends Hi and leaves 1, the next sends Lo and leaves 0; a full Hi/Lo
    // cycle thus takes two intervals.
    toggleHigh_ = toggleHigh_ == 0 ? 1 : 0;
    sendCommand(prefix);
}

void GpioPage::GPIO_TimeChange()
{
    // A list position without an interval leaves the timer at its previous one.
    if (const auto ms = tp::kIntervals.ms(GPIO_Time->currentIndex()))
        GPIO_Repeat.setInterval(*ms);
}

void GpioPage::Toggle_TimeChange()
{
    if (const auto ms = tp::kIntervals.ms(Toggle_Time->currentIndex()))
        Toggle_Repeat.setInterval(*ms);
}

void GpioPage::showGPIO(const QByteArray &line)
{
    // A line of another length changes nothing, and the count of unanswered reads goes on. Of
    // several answers within one frame only the last level is shown, as each overwrites level_.
    if (const auto level = tp::gpioLevel(line)) {
        stale_.answered(0); // the grey goes when the level is shown
        level_ = *level;
        display_->request();
    }
}

void GpioPage::flushDisplay() { display_->flush(); }

void GpioPage::showLevel()
{
    // The braces matter: with parentheses this would declare a function named text.
    const QString text{QLatin1Char(level_)};
    if (GPIO_Val->text() != text) // a field set to its own text still relayouts
        GPIO_Val->setText(text);
    // Asked again here because further reads may have gone out between the answer and this frame.
    if (!stale_.stale(0))
        setStaleLook(GPIO_Val, false);
}
