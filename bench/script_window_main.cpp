// SPDX-License-Identifier: MIT
// kestrel-script-window-bench [--steps N]
//
// A script of N steps (default 1000; each a send and the expect of its
// answer) in the window "Skript" against the demo board, the real main
// window beside it (offscreen unless QT_QPA_PLATFORM names a platform),
// while a probe timer ticks every millisecond. Prints how long the steps
// took and the probe's longest gap (the window's longest stall while the
// script ran; goal: at most 20 ms).

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "BenchProcess.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "link/ScriptWindow.h"
#include "widgets/TLedCheck.h"

int main(int argc, char *argv[])
{
    offscreenUnlessAsked();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int steps = int(optionValue(args, "--steps", 1000));
    AppContext context(AppContext::Demo::Offered);
    TForm1 form;
    form.show();
    PortList *list = form.comSettings->CB_ComPort;
    list->setCurrentIndex(list->findText(DemoBoard::portName()));
    form.comSettings->Btn_ComOpen->click();
    if (!form.LED_Comport->Checked()) {
        std::fprintf(stderr, "the demo board did not open\n");
        return 1;
    }
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("steps.lua")));
    if (!script.open(QIODevice::WriteOnly))
        return 1;
    script.write("send('GPIO_OUT_B03')\nexpect('^OK')\n");
    script.write(QStringLiteral("for i = 1, %1 do\n  step('read ' .. i, function()\n"
                                "    send('GPIO_RD_B03')\n    expect('^GPIO_RD_B03=%d')\n  end)\nend\n")
                     .arg(steps)
                     .toLatin1());
    script.close();
    ScriptWindow &window = *form.debug->scriptWindow;
    window.show();
    window.ED_ScriptFile->setText(script.fileName());

    QElapsedTimer probe, took;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = probe.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer::singleShot(200, [&] { // the window settled
        probe.start();
        tick.start(1);
        took.start();
        window.Btn_ScriptRun->click();
    });
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (took.isValid() && window.Btn_ScriptRun->isEnabled())
            app.quit();
    });
    done.start(5);
    app.exec();
    std::printf("%d steps in the window: %.2f s (%.1f ms per step), the probe's longest gap %.1f ms (goal <= 20 ms)\n",
                steps, double(took.elapsed()) / 1000.0, double(took.elapsed()) / steps, double(longest) / 1e6);
    return 0;
}
