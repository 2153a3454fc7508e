#pragma once
// The kestrel-board program running beside the test, on a pseudo-terminal of
// its own; the program under test opens that pseudo-terminal as its port.

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "platform/TLedCheck.h"

class BoardProcess {
public:
    BoardProcess()
    {
        process_.start(qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tools/kestrel-board/kestrel-board"),
                       QStringList{});
        if (process_.waitForStarted(3000) && process_.waitForReadyRead(3000))
            path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~BoardProcess()
    {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    QString path() const { return path_; }

    // Types the path the board printed into the port list on "COM-Settings",
    // as a user does, and presses "Open".
    bool openFrom(FormFixture &f) const
    {
        if (path_.isEmpty())
            return false;
        FormFixture::typePortName(f.form->comSettings->CB_ComPort, path_);
        f.form->comSettings->Btn_ComOpen->click();
        return f.form->LED_Comport->Checked();
    }

private:
    QProcess process_;
    QString path_;
};
