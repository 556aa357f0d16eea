// A whole session as a new user runs it, in one process with the windows the program
// makes at start-up: log in to the BIR service, search a NIP, check it on the VAT status
// page ("Wynik wg MF") and with VIES ("checkVAT"), log out, close. Every service is a
// loopback one; the settings file is written at the end.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "common/Memo.h"
#include "platform/Paths.h"
#include "registry/frm_Main.h"
#include "support/BirService.h"
#include "support/PortalServer.h"
#include "support/QtPrinters.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/ViesService.h"
#include "support/WebEngineSanitizerOptions.h"
#include "vies/ZizeZEReu.h"

TEST(Session, LogInSearchCheckBothWaysLogOutAndClose)
{
    RecordingUi ui(false);
    BirService bir(LoopbackServer::Https);
    PortalSettings quick;
    quick.captionDelayMs = 20;
    PortalServer portal(quick);
    ViesService vies;
    vies.answerWithFixture("valid_pre2022_soap.xml");
    WriteFileBytes(UserConfigDir() + "/SprawdzenieVAT.ini",
                   QStringLiteral("[Form_CheckNIPpl]\ned_for.Value=5\ned_Delay.Value=10\ned_WWW.Text=%1\n"
                                  "sb_AfterError.Value=100\n")
                       .arg(portal.pageUrl())
                       .toUtf8());
    QFile::remove(MainSettingsFileName());

    auto mainWindow = std::make_unique<TForm_Morvane>();
    Form_Morvane = mainWindow.get();
    auto viesWindow = std::make_unique<TForm_CheckNIPeu>();
    Form_CheckNIPeu = viesWindow.get();
    viesWindow->ServiceURL = vies.url();
    mainWindow->show();
    TForm_Morvane& form = *mainWindow;

    form.ed_Usluga->setText(bir.url());
    QTest::mouseClick(form.Button_Zaloguj, Qt::LeftButton);
    EXPECT_FALSE(form.ed_SID->text().isEmpty());
    EXPECT_TRUE(form.Button_Wyloguj->isEnabled());

    form.ed_NIP->setText("526-000-12-52");
    QTest::mouseClick(form.button_DaneSzukaj, Qt::LeftButton);
    EXPECT_FALSE(form.e_Nazwa->text().isEmpty());
    EXPECT_FALSE(form.ed_pREGON->text().isEmpty());

    QTest::mouseClick(form.Button_WynikWgMF, Qt::LeftButton);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "[1] Wynik sprawdzenia 526-000-12-52: podatnik VAT czynny");

    QTest::mouseClick(form.button_checkVAT, Qt::LeftButton);
    EXPECT_EQ(MemoLines(form.Memo_Res), (QStringList{"*** checkVATsoap ***", "zarejestrowany"}));

    // The window refuses to close while the session is open, and closes after the log-out.
    EXPECT_FALSE(form.close());
    QTest::mouseClick(form.Button_Wyloguj, Qt::LeftButton);
    EXPECT_TRUE(form.Button_Zaloguj->isEnabled());
    EXPECT_TRUE(form.close());

    viesWindow.reset();
    mainWindow.reset();
    const QString settings = QString::fromUtf8(ReadFileBytes(MainSettingsFileName()));
    EXPECT_TRUE(settings.contains("<ed_NIP.Text>526-000-12-52</ed_NIP.Text>")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("<ed_Usluga.Text>" + bir.url() + "</ed_Usluga.Text>"));
    EXPECT_EQ(bir.requests().size(), 3u);
    EXPECT_EQ(vies.requests().size(), 1u);
}
