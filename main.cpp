// SPDX-License-Identifier: MIT
// Kestrel Terminal: a serial terminal for microcontroller evaluation boards.

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <optional>

#include "app/AppContext.h"
#include "app/CommandLine.h"
#include "app/QtGerman.h"
#include "app/SettingsStore.h"
#include "app/TForm1.h"
#include "base/AppInfo.h"
#include "base/BaseContext.h"
#include "base/Errors.h"
#include "base/TerminationSignals.h"
#include "script/ScriptRunner.h"
#include "serial/SerialContext.h"

namespace {

// A script run without a window: only the core application object, the
// contexts of the floors below the widgets, and the demo board when asked
// for; no display is needed.
int runHeadless(int argc, char *argv[], const ScriptRunOptions &options)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(AppInfo::title());
    QCoreApplication::setApplicationVersion(AppInfo::version());
    BaseContext base;
    SerialContext serial;
    std::optional<DemoBoard> demo;
    if (options.port == DemoBoard::portName())
        demo.emplace(serial);
    return ScriptRunner::run(options);
}

} // namespace

int main(int argc, char *argv[])
{
    // Help, version and a wrong option are answered before the window system
    // starts, so they need no display.
    const CommandLine early = CommandLine::parse(CommandLine::arguments(argc, argv), CommandLine::Pass::BeforeToolkit);
    if (early.outcome == CommandLine::Outcome::Exit)
        return early.finish();
    if (early.run)
        return runHeadless(argc, argv, early.script);

    QApplication app(argc, argv);
    const CommandLine line = CommandLine::parse(QApplication::arguments(), CommandLine::Pass::Final);
    if (line.outcome == CommandLine::Outcome::Exit)
        return line.finish();
    QApplication::setApplicationName(AppInfo::title());
    QApplication::setApplicationVersion(AppInfo::version());
    QGuiApplication::setDesktopFileName(AppInfo::desktopId()); // the menu entry this window belongs to
    QApplication::setWindowIcon(QIcon::fromTheme(AppInfo::desktopId()));
    installQtGerman(app); // Qt's dialogs and menus speak the window's language
    AppContext context(AppContext::Demo::Offered); // "Demo-Board (simuliert)" at the end of the port list
    // A logout, Ctrl+C or a closed terminal ends the program as closing the
    // window does: nothing received is lost on the way out. The signals are
    // held until the window has gone, its last writes included, so that one
    // signal cannot cut them short (a second one ends the program at once).
    TForm1 *window = nullptr;
    const TerminationSignals ending([&window](int) {
        if (window)
            window->endProgram();
    });
    // The program ends when the window has closed and told what failed on
    // its way out, never earlier (a box at the end) and never later.
    QApplication::setQuitOnLastWindowClosed(false);
    TForm1 form;
    window = &form;
    form.setOnEnded([](int status) { QCoreApplication::exit(status); });
    form.setStartPort(line.start);
    form.setSettingsPath(SettingsStore::defaultPath()); // "Einstellungen merken"
    form.show();
    const int status = app.exec();
    window = nullptr; // a signal from now on finds the window going
    return status;
}
