// SPDX-License-Identifier: MIT
#include "app/DemoBoard.h"

#include <QThread>

#include "board/FirmwareHost.h"
#include "board/PseudoTerminal.h"
#include "base/KError.h"
#include "serial/SerialContext.h"

namespace {

// Serves the master side on its own event loop. The board must not share the
// user-interface thread: a write of the program blocks that thread until the
// line has taken the bytes, and the line takes them only as fast as the
// board reads them.
class BoardThread : public QThread {
public:
    explicit BoardThread(int masterFd) : masterFd_(masterFd) {}

protected:
    void run() override
    {
        FirmwareHost host(masterFd_, steadyBoardClock());
        host.firmware().setIdentity("Kestrel demo board (simulated in the terminal)");
        exec();
    }

private:
    int masterFd_;
};

} // namespace

struct DemoBoard::Running {
    PseudoTerminal pty;
    std::unique_ptr<BoardThread> thread;

    ~Running()
    {
        if (!thread)
            return;
        // A quit before the loop has started still ends it at once.
        thread->quit();
        thread->wait();
    }
};

DemoBoard::DemoBoard(SerialContext &context) : context_(context)
{
    context_.virtualPorts.add(portName(), {[this] { return open(); }, [this] { board_.reset(); }});
}

DemoBoard::~DemoBoard()
{
    context_.virtualPorts.remove(portName());
    board_.reset();
}

QString DemoBoard::open()
{
    board_.reset();
    auto fresh = std::make_unique<Running>();
    QString error;
    if (!fresh->pty.open(&error))
        raise(QStringLiteral("Demo-Board: %1").arg(error));
    fresh->thread = std::make_unique<BoardThread>(fresh->pty.takeMaster());
    fresh->thread->start();
    const QString path = fresh->pty.slavePath();
    board_ = std::move(fresh);
    return path;
}
