#include "FormFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "platform/TComPortN.h"
#include "platform/TLedCheck.h"

FormFixture::FormFixture(AppContext::Demo demo) : context(demo)
{
    setUi(&ui);
    form = std::make_unique<TForm1>();
    form->show();
}

FormFixture::~FormFixture()
{
    form.reset();
    pump(0);
    setUi(nullptr);
}

bool FormFixture::openPort() { return openPortAt(board.slavePath()); }

bool FormFixture::openPortAt(const QString &path)
{
    typePortName(form->comSettings->CB_ComPort, path);
    form->comSettings->Btn_ComOpen->click();
    return form->LED_Comport->Checked();
}

void FormFixture::typePortName(QComboBox *list, const QString &name) { typeInto(list->lineEdit(), name); }

void FormFixture::typeInto(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

void FormFixture::boardSends(const QByteArray &bytes)
{
    board.write(bytes);
    // Wait until the bytes have passed the port and the notifications ran.
    QElapsedTimer clock;
    clock.start();
    int quiet = 0;
    while (clock.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (form->ComPort->InputCount() == 0)
            ++quiet;
        else
            quiet = 0;
        if (quiet >= 4 && clock.elapsed() >= 20)
            break;
        QThread::msleep(2);
    }
}

void FormFixture::pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() < ms)
            QThread::msleep(1);
    } while (clock.elapsed() < ms);
}

QStringList FormFixture::errors()
{
    pump(5);
    return ui.errorTexts();
}

void FormFixture::userPick(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}
