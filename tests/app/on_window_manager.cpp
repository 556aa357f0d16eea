// Placement as the operator sees it, by the windows' frames. Frames exist only under a
// window manager, so these cases are not run on the tests' shared display: test_startup
// starts a display of its own with openbox and runs this program there.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "platform/Paths.h"
#include "registry/frm_Main.h"
#include "support/QtPrinters.h"
#include "support/WebEngineSanitizerOptions.h"
#include "vatweb/ZizeZERplWEB.h"
#include "vies/ZizeZEReu.h"

namespace {

// Shows the window and waits until the window manager has framed it and it has settled.
void showFramed(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 10000))
        << "the window manager framed " << window.objectName().toStdString();
    QRect last;
    for (int look = 0; look < 25 && last != window.frameGeometry(); ++look) {
        last = window.frameGeometry();
        QTest::qWait(200);
    }
}

void moveFramed(QWidget& window, QPoint topLeft)
{
    window.move(topLeft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().topLeft() == topLeft; }, 5000));
}

// Each case starts with no stored settings.
class UnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(UserConfigDir()).removeRecursively();
        QFile::remove(QDir(ExecutableDir()).filePath(QStringLiteral("ZizeZer_Ustawienia.xml")));
    }
};

}  // namespace

TEST_F(UnderAWindowManager, WindowsComeBackWithTheirFramesWhereTheOperatorLeftThem)
{
    const QPoint mainAt(150, 120);
    const QPoint viesAt(420, 560);
    {
        TForm_Morvane mainWindow;
        TForm_CheckNIPeu vies;
        showFramed(mainWindow);
        moveFramed(mainWindow, mainAt);
        showFramed(vies);
        moveFramed(vies, viesAt);
        vies.close();
        mainWindow.close();
    }  // the settings are written as the windows go

    TForm_Morvane mainWindow;
    TForm_CheckNIPeu vies;
    showFramed(mainWindow);
    showFramed(vies);
    EXPECT_EQ(mainWindow.frameGeometry().topLeft(), mainAt);
    EXPECT_EQ(vies.frameGeometry().topLeft(), viesAt);
}

TEST_F(UnderAWindowManager, AMaximisedWindowComesBackMaximisedAndItsNormalFrameWhereItWas)
{
    const QPoint normalAt(150, 120);
    QSize normalSize;
    {
        TForm_Morvane mainWindow;
        showFramed(mainWindow);
        moveFramed(mainWindow, normalAt);
        normalSize = mainWindow.size();
        mainWindow.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow.isMaximized(); }, 5000));
        mainWindow.close();
    }
    {
        // A run in which the window stays maximised keeps the normal placement it found.
        TForm_Morvane mainWindow;
        showFramed(mainWindow);
        EXPECT_TRUE(mainWindow.isMaximized());
        mainWindow.close();
    }
    TForm_Morvane mainWindow;
    showFramed(mainWindow);
    EXPECT_TRUE(mainWindow.isMaximized());
    mainWindow.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mainWindow.isMaximized(); }, 5000));
    showFramed(mainWindow);
    EXPECT_EQ(mainWindow.frameGeometry().topLeft(), normalAt);
    EXPECT_EQ(mainWindow.size(), normalSize);
}

TEST_F(UnderAWindowManager, CheckWindowsOpenWithTheirFramesCentredOverTheMainWindow)
{
    TForm_Morvane mainWindow;
    showFramed(mainWindow);
    moveFramed(mainWindow, QPoint(60, 40));
    const QPoint centre = mainWindow.frameGeometry().center();

    // The frame is known only once the window is on screen; until then the main window's
    // stands in for it. The fixed-size VIES window's frame is a few pixels lower (no resize
    // grip), which moves its centre by half of that.
    TForm_CheckNIPeu vies;
    showFramed(vies);
    EXPECT_LE((vies.frameGeometry().center() - centre).manhattanLength(), 2)
        << ::testing::PrintToString(vies.frameGeometry());

    // As the main window opens it: the page load starts, then the window is shown. It opens
    // at its smallest outer size, and centred at that size.
    TForm_CheckNIPpl vat;
    vat.ed_WWW->setText(QStringLiteral("about:blank"));
    ASSERT_TRUE(vat.OtworzStrone());
    showFramed(vat);
    EXPECT_EQ(vat.frameGeometry().size(), QSize(800, 553));
    EXPECT_LE((vat.frameGeometry().center() - centre).manhattanLength(), 1)
        << ::testing::PrintToString(vat.frameGeometry());
}
