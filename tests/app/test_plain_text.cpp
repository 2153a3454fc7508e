// SPDX-License-Identifier: MIT
// What a board sends, a path and a port name are shown as text, never as
// markup: an image tag in them would make the window read the file it names
// (a FIFO hangs it, /dev/zero eats the memory). Every label of the window,
// every box shown through the dialog seam and a tool tip that quotes what was
// typed take their text as it is.

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "FifoTrap.h"
#include "FormFixture.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "terminal/TerminalTab.h"
#include "widgets/TLineView.h"

namespace {

// The labels among widgets whose text would be taken for markup, with their
// object names (or the class of the unnamed).
QStringList notPlain(const QList<QLabel *> &labels)
{
    QStringList names;
    for (QLabel *label : labels)
        if (label->textFormat() != Qt::PlainText && label->pixmap().isNull()) // a picture has no text
            names << (label->objectName().isEmpty() ? QString::fromLatin1(label->metaObject()->className()) + ": " +
                                                          label->text()
                                                    : label->objectName());
    return names;
}

// The dialog fake, but its boxes are also shown as the program shows them
// (the Qt boxes); each is drawn once and its labels looked at, then answered.
class ShownBoxes : public FakeUi {
public:
    struct Shown {
        QStringList texts;    // of every label in the box
        QStringList notPlain; // labels that would take markup
    };
    QList<Shown> shown;

    void messageBox(const QString &caption, const QString &text, const QString &detail) override
    {
        FakeUi::messageBox(caption, text, detail);
        answerWhenShown();
        qtUiSeam().messageBox(caption, text, detail);
    }
    void errorBox(const QString &caption, const QString &text, const QString &detail) override
    {
        FakeUi::errorBox(caption, text, detail);
        answerWhenShown();
        qtUiSeam().errorBox(caption, text, detail);
    }

private:
    void answerWhenShown()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            box->grab(); // drawn as on a screen: a rich text would load its images now
            Shown s;
            const QList<QLabel *> labels = box->findChildren<QLabel *>();
            for (QLabel *label : labels)
                if (!label->text().isEmpty())
                    s.texts << label->text();
            s.notPlain = notPlain(labels);
            shown << s;
            QTest::keyClick(box, Qt::Key_Return); // "OK"
        });
    }
};

} // namespace

class PlainTextTest : public QObject {
    Q_OBJECT
private slots:
    // The board's error answer with an image tag pointing at a FIFO: the
    // line under the Terminal tab's pages shows it literally, and nothing
    // opens the FIFO (which would hang the window).
    void boardErrorLineIsShownAsText()
    {
        FifoTrap fifo;
        QVERIFY(fifo.made());
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->terminal->Terminal_EN->click();
        f.form->PC_Main->setCurrentWidget(f.form->terminal);
        const QString line = QStringLiteral("ERROR <img src=\"%1\"> <b>bold</b>").arg(fifo.path());
        f.boardSends(line.toLatin1() + '\r');
        QLabel *error = f.find<QLabel>(QStringLiteral("Terminal_Error"));
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().endsWith(QStringLiteral("  ") + line), qPrintable(error->text()));
        f.form->grab(); // the window drawn as on a screen
        FormFixture::pump();
        QVERIFY2(!fifo.read(), "the window read the file an image tag from the board named");
        QCOMPARE(error->textFormat(), Qt::PlainText);
    }

    // Every label the window makes, those of the find bars included (made
    // when first opened), shows its text as it is.
    void everyLabelOfTheWindowIsPlainText()
    {
        FormFixture f;
        for (int tab = 0; tab < f.form->PC_Main->count(); ++tab)
            f.form->PC_Main->setCurrentIndex(tab); // as a user clicks through them
        const QList<TLineView *> views = f.form->findChildren<TLineView *>();
        QVERIFY(!views.isEmpty());
        for (TLineView *view : views)
            QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(f.form->findChildren<QLabel *>(QRegularExpression(QStringLiteral("_FindStatus$"))).size() ==
                views.size());
        const QStringList markup = notPlain(f.form->findChildren<QLabel *>());
        QVERIFY2(markup.isEmpty(), qPrintable(markup.join(QStringLiteral(", "))));
    }

    // A port name and a file name with an image tag, in the boxes that name
    // them: both shown literally, in the message box's text or in the
    // smaller print under it, and the FIFO the tag names is never opened.
    void namesInBoxesAreShownAsText_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("port name, open failure box (smaller print)") << "port";
        QTest::newRow("file name, load failure box (text)") << "file";
    }
    void namesInBoxesAreShownAsText()
    {
        QFETCH(QString, where);
        FifoTrap fifo;
        QVERIFY(fifo.made());
        // A relative image source is looked up from the working folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFileInfo(fifo.path()).absolutePath()));
        const QString name = QStringLiteral("<img src=\"fifo\"><font size=7>x</font>");
        FormFixture f;
        ShownBoxes boxes;
        setUi(&boxes);
        if (where == QLatin1String("port")) {
            QVERIFY(!f.openPortAt(name));
        } else {
            boxes.fileAnswers << QDir::current().filePath(name); // no such file
            f.form->PC_Main->setCurrentWidget(f.form->sendFile);
            QTest::mouseClick(f.form->sendFile->BtnLoad, Qt::LeftButton);
        }
        QTRY_COMPARE(boxes.shown.size(), 1);
        setUi(&f.ui);
        QDir::setCurrent(before);
        QVERIFY2(!fifo.read(), "the box read the file an image tag in a name named");
        QVERIFY2(boxes.shown[0].notPlain.isEmpty(), qPrintable(boxes.shown[0].notPlain.join(QStringLiteral(", "))));
        const QStringList texts = boxes.shown[0].texts;
        QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(name); }),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    // A field that is no number says so in its tool tip, quoting what was
    // typed: an image tag typed there is shown as typed when the mouse
    // rests on the field, and the FIFO it names is never opened.
    void typedTextInAToolTipIsShownAsText()
    {
        FifoTrap fifo;
        QVERIFY(fifo.made());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFileInfo(fifo.path()).absolutePath()));
        FormFixture f;
        f.form->comSettings->RB_User->click();
        QLineEdit *field = f.form->comSettings->ED_UserBaud;
        FormFixture::typeInto(field, QStringLiteral("<img src=\"fifo\">"));
        QVERIFY(!field->toolTip().isEmpty());
        const QPoint at = field->rect().center();
        QHelpEvent hover(QEvent::ToolTip, at, field->mapToGlobal(at)); // the mouse rests there
        QApplication::sendEvent(field, &hover);
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = shownToolTip()) != nullptr);
        tip->grab(); // drawn as on a screen
        FormFixture::pump();
        QDir::setCurrent(before);
        QVERIFY2(!fifo.read(), "the tool tip read the file an image tag typed into a field named");
    }

private:
    static QWidget *shownToolTip()
    {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows)
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        return nullptr;
    }
};

QTEST_MAIN(PlainTextTest)
#include "test_plain_text.moc"
