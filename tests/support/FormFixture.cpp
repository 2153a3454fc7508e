// SPDX-License-Identifier: MIT
#include "FormFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QWindow>

#include <poll.h>
#include <unistd.h>
#include <QTest>

#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "widgets/SnapshotSave.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"

FormFixture::FormFixture(Time time, AppContext::Demo demo, const QString &settingsPath)
    : context(demo), clock(time == Time::HeldFrames ? SteppedClock::Frames::Held : SteppedClock::Frames::System)
{
    // Time::System leaves the clock alone; with any other value the stepped clock is installed,
    // and only HeldFrames holds its frames.
    if (time != Time::System)
        Clock::install(&clock);
    setUi(&ui);
    form = std::make_unique<TForm1>();
    form->setSettingsPath(settingsPath);
    form->show();
}

FormFixture::~FormFixture()
{
    // The form goes first, while the boxes and the clock it may use are still installed; one pass
    // of events then runs what its end posted.
    form.reset();
    pump(0);
    setUi(nullptr);
    Clock::install(nullptr);
}

bool FormFixture::openPort() { return openPortAt(board.slavePath()); }

bool FormFixture::openPortAt(const QString &path)
{
    typePortName(form->comSettings->CB_ComPort, path);
    form->comSettings->Btn_ComOpen->click();
    // No events are processed between the click and this look at the LED, so only an opening that
    // is complete when click() returns counts.
    return form->LED_Comport->Checked();
}

// The list must be editable, as lineEdit() is null otherwise.
void FormFixture::typePortName(QComboBox *list, const QString &name) { typeInto(list->lineEdit(), name); }

// Key events replace the old text, so the field reacts as to a user's typing (textEdited,
// validators), which setText() would bypass.
void FormFixture::typeInto(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void FormFixture::clickAsUser(QWidget *widget, Qt::MouseButton button, QPoint at)
{
    QWindow *window = widget->window()->windowHandle();
    // A null point means the centre, so (0, 0) cannot be used to click the top left corner.
    if (at.isNull())
        at = widget->rect().center();
    // The click goes to the window, not to the widget: Qt looks for what lies at that point, and a
    // widget covering this one gets the click instead.
    const QPoint inWindow = window->mapFromGlobal(widget->mapToGlobal(at));
    QTest::mouseMove(window, inWindow);
    QTest::mouseClick(window, button, {}, inWindow);
    QCoreApplication::processEvents();
}

void FormFixture::boardSends(const QByteArray &bytes)
{
    // In pieces that fit the line's input buffer, each handled before the next.
    constexpr qsizetype kPiece = 2048;
    // 5000 bytes go as 2048, 2048 and 904; the test for at == 0 gives empty input one pass as
    // well.
    for (qsizetype at = 0; at < bytes.size() || at == 0; at += kPiece) {
        const QByteArray piece = bytes.mid(at, kPiece);
        // Asked again for each piece, since handling the one before may have opened or closed the
        // port.
        if (!form->ComPort->Connected()) {
            board.write(piece); // nobody reads: the bytes wait on the line
            continue;
        }
        // The bytes are on the line before the program may look (however
        // late a loaded system delivers them: the limits are generous and
        // cost nothing when the bytes come), then the program reads all of
        // them, and what its reading posted runs too.
        const int before = board.unread();
        if (!board.writeArrived(piece)) {
            const QByteArray why = QStringLiteral("%1 bytes did not arrive: %2 unread before, %3 after, %4 waiting at the port")
                                       .arg(piece.size()).arg(before).arg(board.unread()).arg(form->ComPort->InputCount())
                                       .toLatin1();
            // qFail() records the failure but does not leave the loop; the remaining pieces are
            // still sent.
            QTest::qFail(why.constData(), __FILE__, __LINE__);
        }
        QElapsedTimer clock;
        clock.start();
        while (board.unread() > 0 && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
}

// Unlike boardSends(), this does not wait until a piece has been read: it writes whatever the line
// takes and processes events once per turn.
void FormFixture::boardStreams(const QByteArray &data)
{
    qsizetype sent = 0;
    QElapsedTimer clock;
    clock.start();
    while (sent < data.size() && clock.elapsed() < 60000) {
        const ssize_t n = ::write(board.masterFd(), data.constData() + sent,
                                  size_t(qMin<qsizetype>(data.size() - sent, 4096)));
        if (n > 0)
            sent += n;
        else {
            pollfd pfd{board.masterFd(), POLLOUT, 0};
            ::poll(&pfd, 1, 1);
        }
        QCoreApplication::processEvents();
    }
}

void FormFixture::pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The body runs before the time is checked, so pump(0) still processes events once.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() < ms)
            QThread::msleep(1);
    } while (clock.elapsed() < ms);
}

void FormFixture::waitForSaves()
{
    QElapsedTimer clock;
    clock.start();
    while (!form->findChildren<SnapshotSave *>().isEmpty() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents() alone can leave deleteLater() objects waiting, and an ended save would
        // then still be found as a child of the form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // an ended save goes
    }
    if (!form->findChildren<SnapshotSave *>().isEmpty())
        QTest::qFail("a save did not end within a minute", __FILE__, __LINE__);
    pump(0); // what its end posted
}

void FormFixture::waitForLoad()
{
    QElapsedTimer clock;
    clock.start();
    while (form->sendFile->loading() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // an ended load goes
    }
    if (form->sendFile->loading())
        QTest::qFail("a load did not end within a minute", __FILE__, __LINE__);
    pump(0); // what its end posted
}

QStringList FormFixture::errors()
{
    // Lets errors that are already on their way reach the record first; plain message boxes are
    // not part of the result.
    pump(5);
    return ui.errorTexts();
}

void FormFixture::userPick(QComboBox *list, int index)
{
    // A click on the arrow opens the popup; after a moment (no double click)
    // the user scrolls to the entry and clicks it, which closes the popup.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, list);
    QTest::mouseClick(list, Qt::LeftButton, {}, arrow.isValid() ? arrow.center() : QPoint(list->width() - 8, list->height() / 2));
    QAbstractItemView *view = list->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000))
        return QTest::qFail("the list's popup did not open", __FILE__, __LINE__);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Built with the list's own column and root, so that it names the entry the popup shows in
    // that row.
    const QModelIndex entry = list->model()->index(index, list->modelColumn(), list->rootModelIndex());
    if (!entry.isValid())
        return QTest::qFail(qPrintable(QStringLiteral("the list has no entry %1").arg(index)), __FILE__, __LINE__);
    // Must come before visualRect(): an entry scrolled out of sight has its rectangle outside the
    // viewport, and the click would miss it.
    view->scrollTo(entry);
    const QPoint at = view->visualRect(entry).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    if (!QTest::qWaitFor([view] { return !view->isVisible(); }, 5000))
        return QTest::qFail("the list's popup stayed open after the pick", __FILE__, __LINE__);
    if (list->currentIndex() != index)
        QTest::qFail(qPrintable(QStringLiteral("entry %1 was picked, the list shows %2").arg(index).arg(list->currentIndex())),
                     __FILE__, __LINE__);
}
