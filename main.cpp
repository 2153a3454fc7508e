// Kestrel Terminal: a serial terminal for microcontroller evaluation boards.

#include <QApplication>

#include "app/AppContext.h"
#include "app/TForm1.h"
#include "platform/ErrorBox.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::title());
    AppContext context(AppContext::Demo::Offered); // "Demo-Board (simuliert)" at the end of the port list
    TForm1 form;
    form.show();
    return app.exec();
}
