#include "app/DemoBoard.h"

#include <QThread>
#include <memory>

#include "board/FirmwareHost.h"
#include "board/PseudoTerminal.h"
#include "platform/KError.h"
#include "platform/TComPortN.h"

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
        exec();
    }

private:
    int masterFd_;
};

struct RunningBoard {
    PseudoTerminal pty;
    std::unique_ptr<BoardThread> thread;

    ~RunningBoard()
    {
        if (!thread)
            return;
        // A quit before the loop has started still ends it at once.
        thread->quit();
        thread->wait();
    }
};

std::unique_ptr<RunningBoard> &board()
{
    static std::unique_ptr<RunningBoard> instance;
    return instance;
}

QString openBoard()
{
    board().reset();
    auto fresh = std::make_unique<RunningBoard>();
    QString error;
    if (!fresh->pty.open(&error))
        raise(QStringLiteral("Demo-Board: %1").arg(error));
    fresh->thread = std::make_unique<BoardThread>(fresh->pty.takeMaster());
    fresh->thread->start();
    const QString path = fresh->pty.slavePath();
    board() = std::move(fresh);
    return path;
}

} // namespace

namespace DemoBoard {

void registerPort()
{
    TComPortN::registerVirtualPort(portName(), {openBoard, [] { board().reset(); }});
}

bool running() { return board() != nullptr; }

} // namespace DemoBoard
