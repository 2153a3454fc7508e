// SPDX-License-Identifier: MIT
// On a dark desktop (Fusion with a dark scheme, set before the window is
// made, as a desktop sets it): every read-only value field shows its text in
// a colour that stands out from its ground, as drawn on the screen.

#include <QtTest>

#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTabWidget>

#include "FormFixture.h"

namespace {
// A dark scheme as desktops give it: light text on dark grounds.
QPalette darkScheme()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    return p;
}

// How far apart two colours are for the eye (0 … 255).
int lightnessGap(const QColor &a, const QColor &b) { return qAbs(a.lightness() - b.lightness()); }

const char *const kFields[] = {"GPIO_Val", "ED_EZ", "ED_LZ", "QName", "QLen"};
} // namespace

class DarkDesktopTest : public QObject {
    Q_OBJECT
    QPalette saved_;
    QString savedStyle_;

private slots:
    void initTestCase()
    {
        saved_ = QApplication::palette();
        savedStyle_ = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkScheme());
    }
    void cleanupTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(savedStyle_));
        QApplication::setPalette(saved_);
    }

    void readOnlyFieldsAreReadable()
    {
        FormFixture f;
        QStringList names;
        for (const char *name : kFields)
            names << QLatin1String(name);
        for (int i = 1; i <= 16; ++i)
            names << QStringLiteral("Value%1").arg(i);
        for (const QString &name : names) {
            QLineEdit *field = f.find<QLineEdit>(name);
            QVERIFY2(field, qPrintable(name));
            QVERIFY(field->isReadOnly());
            const QPalette p = field->palette();
            QVERIFY2(lightnessGap(p.color(QPalette::Text), p.color(QPalette::Base)) >= 100,
                     qPrintable(QStringLiteral("%1: text %2 on %3")
                                    .arg(name, p.color(QPalette::Text).name(), p.color(QPalette::Base).name())));
            // As drawn: the ground is dark, the text on it light.
            for (QWidget *w = field; w; w = w->parentWidget()) // its page, on every tab widget above it
                if (w->parentWidget())
                    if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                        tabs->setCurrentWidget(w);
            QTRY_VERIFY(field->isVisible());
            const QImage shot = field->grab().toImage();
            int light = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    light += QColor(shot.pixel(x, y)).lightness() > 180;
            const QColor ground = shot.pixelColor(shot.width() / 2, 3);
            QVERIFY2(ground.lightness() < 128, qPrintable(name + QStringLiteral(" ground ") + ground.name()));
            QVERIFY2(light > 0, qPrintable(name + QStringLiteral(": no light text drawn")));
        }
    }
};

QTEST_MAIN(DarkDesktopTest)
#include "test_dark_desktop.moc"
