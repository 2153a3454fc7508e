// SPDX-License-Identifier: MIT
#pragma once
// A main window as the user gets it after start-up, in an application context
// of its own, with the fake dialogs installed and a pseudo-terminal "board"
// ready to be opened as the port.
//
// The window's timers run on a held clock: none of them ticks until the test
// steps the clock (clock.advance), so no tick can come between two steps of a
// test however loaded the machine is. Displays and reception keep the
// system's frame pace, unless the test holds the frames too
// (Time::HeldFrames). Tests against a board with a clock of its own run on
// the system clock (Time::System).

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "FakeUi.h"
#include "PtyPair.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "base/SteppedClock.h"

class FormFixture {
public:
    enum class Time { Held, HeldFrames, System };
    // demo: whether the port list offers the demo board, as the program's does.
    // settingsPath: where the window keeps its settings ("Einstellungen
    // merken"); none by default, so a test never reads a user's.
    explicit FormFixture(Time time = Time::Held, AppContext::Demo demo = AppContext::Demo::NotOffered,
                         const QString &settingsPath = {});
    explicit FormFixture(AppContext::Demo demo) : FormFixture(Time::Held, demo) {}
    ~FormFixture();

    AppContext context; // made first, ends last
    SteppedClock clock; // installed unless the fixture runs on the system clock
    FakeUi ui;
    PtyPair board;
    std::unique_ptr<TForm1> form;

    // Types the board's pty path into the port list, as a user does, and
    // presses "Open"; true when the port lamp is on afterwards.
    bool openPort();
    // The same for any device path.
    bool openPortAt(const QString &path);
    // Types a port name into the port list in place of its text.
    static void typePortName(QComboBox *list, const QString &name);
    // Clicks into a text field and types text in place of what it holds.
    static void typeInto(QLineEdit *field, const QString &text);
    // A click as the mouse gives it: through the window system, so that an
    // open popup (a completion list, a menu) gets it first, as on a desk.
    static void clickAsUser(QWidget *widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {});
    // The board sends bytes; returns after the program has read and handled
    // all of them (right away when the port is closed).
    void boardSends(const QByteArray &bytes);
    // The board streams bytes as fast as the program takes them in (the event
    // loop runs meanwhile); returns when all are on the line.
    void boardStreams(const QByteArray &bytes);
    // Lets the event loop run for ms milliseconds (queued notifications, the
    // error box, batched log updates).
    static void pump(int ms = 20);
    // Error boxes shown so far (after letting queued ones come up).
    QStringList errors();
    // Lets the event loop run until every save started has ended: its file
    // is in place, or its failure is queued for the error box. A save runs in
    // steps while the window goes on.
    void waitForSaves();
    // Lets the event loop run until the file chosen in "Send-File" is read
    // and listed, or its failure is queued for the error box: its bytes are
    // read while the window goes on.
    void waitForLoad();

    template <class W>
    W *find(const QString &name) const
    {
        return form->findChild<W *>(name);
    }
    // A user's pick in a drop-down list: opens its popup with a click and
    // clicks the entry there (at a human pace); fails the test when the pick
    // does not take.
    static void userPick(QComboBox *list, int index);
};
