#pragma once
// A main window as the user gets it after start-up, in an application context
// of its own, with the fake dialogs installed and a pseudo-terminal "board"
// ready to be opened as the port.

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "FakeUi.h"
#include "PtyPair.h"
#include "app/AppContext.h"
#include "app/TForm1.h"

class FormFixture {
public:
    // demo: whether the port list offers the demo board, as the program's does.
    explicit FormFixture(AppContext::Demo demo = AppContext::Demo::NotOffered);
    ~FormFixture();

    AppContext context; // made first, ends last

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
    // The board sends bytes; returns after the program has handled them.
    void boardSends(const QByteArray &bytes);
    // Lets the event loop run for ms milliseconds (queued notifications, the
    // error box, batched log updates).
    static void pump(int ms = 20);
    // Error boxes shown so far (after letting queued ones come up).
    QStringList errors();

    template <class W>
    W *find(const QString &name) const
    {
        return form->findChild<W *>(name);
    }
    // A user's pick in a drop-down list: runs its change handler.
    static void userPick(QComboBox *list, int index);
};
