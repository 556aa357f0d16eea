// The desktop Ui's message boxes (caption, icon, text and button of each kind of box) and
// its sleep.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "platform/Ui.h"
#include "support/QtPrinters.h"

namespace {

// What one message box showed, filled in by the timer callback in seen and compared field by field
// by the test.
struct SeenBox {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Shows one box through `show`, notes what is on screen and presses its OK button.
SeenBox seen(const std::function<void()>& show)
{
    // Captured by reference in the callback; show() blocks until the box is closed, so when it
    // returns the callback has already filled this in.
    SeenBox box;
    // A zero timeout queues the callback for the box's own modal event loop; it has to be queued
    // before show(), because show() does not return while the box is open.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // ASSERT in a void lambda only leaves the lambda; the fields then keep their defaults and
        // the comparisons below fail.
        ASSERT_NE(shown, nullptr);
        box = {shown->windowTitle(), shown->icon(), shown->text(), shown->standardButtons()};
        // Clicking OK closes the box so that show() returns, and gives the MessageBox cases the
        // answer they check.
        shown->button(QMessageBox::Ok)->click();
    });
    show();
    return box;
}

TEST(DesktopUi, EachKindOfBoxHasItsCaptionIconAndOneOkButton)
{
    DesktopUi desktop;
    int answer = 0;
    const struct {
        const char* name;
        std::function<void()> show;
        QString caption;
        QMessageBox::Icon icon;
    } cases[] = {
        {"plain box", [&] { desktop.ShowMessage("Wyloguj sesję\rdruga linia"); }, "Pellunar Tester",
         QMessageBox::NoIcon},
        {"error box", [&] { desktop.ShowError("Wyloguj sesję\rdruga linia"); }, "Pellunar Tester",
         QMessageBox::Critical},
        {"MessageBox 0", [&] { answer = desktop.MessageBox("Wyloguj sesję\rdruga linia", "StatusNIP", MB_OK); },
         "StatusNIP", QMessageBox::NoIcon},
        {"MessageBox 0x10",
         [&] { answer = desktop.MessageBox("Wyloguj sesję\rdruga linia", "VIES", MB_ICONERROR); }, "VIES",
         QMessageBox::Critical},
        {"MessageBox 0x40",
         [&] { answer = desktop.MessageBox("Wyloguj sesję\rdruga linia", "VIES", MB_ICONINFORMATION); }, "VIES",
         QMessageBox::Information},
    };
    for (const auto& c : cases) {
        // Reset so that an answer left over from an earlier MessageBox case cannot pass this one.
        answer = 0;
        const SeenBox box = seen(c.show);
        EXPECT_EQ(box.caption, c.caption) << c.name;
        EXPECT_EQ(box.icon, c.icon) << c.name;
        // Each case passes the line break as a lone CR, and the box shows it as LF.
        EXPECT_EQ(box.text, QStringLiteral("Wyloguj sesję\ndruga linia")) << c.name;
        EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << c.name;
        if (QString::fromUtf8(c.name).startsWith("MessageBox")) {
            EXPECT_EQ(answer, 1) << c.name << ": OK answers IDOK";
        }
    }
}

// The pauses that must not handle window messages rest on the sleep: it only waits.
TEST(DesktopUi, SleepHandlesNoWindowMessages)
{
    DesktopUi desktop;
    bool handled = false;
    // A queued call waits in the event queue until the loop processes events, so it shows whether
    // Sleep runs the loop.
    QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
    desktop.Sleep(20);
    EXPECT_FALSE(handled);
    // The queued call runs here and not during the sleep, so it was waiting and not lost.
    desktop.ProcessMessages();
    EXPECT_TRUE(handled) << "the message was pending all along";
}

}  // namespace
