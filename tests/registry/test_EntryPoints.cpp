// The main window's four ways into the two VAT checks, end to end: the VAT status window
// with its real embedded browser against the local portal page, and the VIES window
// against the loopback VIES service.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <memory>

#include "common/ClickableLabel.h"
#include "common/Memo.h"
#include "platform/Paths.h"
#include "registry/frm_Main.h"
#include "support/LoopbackServer.h"
#include "support/PortalServer.h"
#include "support/QtPrinters.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/ViesService.h"
#include "support/WebEngineSanitizerOptions.h"
#include "vatweb/ZizeZERplWEB.h"
#include "vies/ZizeZEReu.h"

namespace {

QList<TForm_CheckNIPpl*> vatWindows()
{
    QList<TForm_CheckNIPpl*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* vat = qobject_cast<TForm_CheckNIPpl*>(w))
            windows << vat;
    return windows;
}

// Runs `inspect` on the modal window as soon as it is shown, then closes it.
void whenModalShown(const std::function<void(QWidget*)>& inspect)
{
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        inspect(modal);
        modal->close();
    });
}

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        PortalSettings quick;
        quick.captionDelayMs = 20;
        portal.setSettings(quick);
        // The VAT status window finds the local page and short waits in its settings.
        storeVatSettings(portal.pageUrl());
        mainWindow = std::make_unique<TForm_Morvane>();
        viesWindow = std::make_unique<TForm_CheckNIPeu>();
        Form_CheckNIPeu = viesWindow.get();
        viesWindow->ServiceURL = vies.url();
        mainWindow->show();
    }

    void TearDown() override
    {
        viesWindow.reset();
        mainWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(vatSettingsFile());
    }

    static QString vatSettingsFile() { return UserConfigDir() + "/SprawdzenieVAT.ini"; }

    static void storeVatSettings(const QString& address)
    {
        WriteFileBytes(vatSettingsFile(), QStringLiteral("[Form_CheckNIPpl]\ned_for.Value=5\ned_Delay.Value=10\n"
                                                         "ed_WWW.Text=%1\nsb_AfterError.Value=100\n")
                                              .arg(address)
                                              .toUtf8());
    }

    QStringList resultBoxes() const
    {
        QStringList texts;
        for (const RecordedBox& box : ui.boxes)
            if (box.kind == RecordedBox::Plain && box.text.startsWith('['))
                texts << box.text;
        return texts;
    }

    RecordingUi ui{false};  // the real clock: the browser works in real time
    PortalServer portal;
    ViesService vies;
    std::unique_ptr<TForm_Morvane> mainWindow;
    std::unique_ptr<TForm_CheckNIPeu> viesWindow;
};

TEST_F(EntryPoints, SilentCheckShowsTheResultWithTheNipAsTyped)
{
    const QString typed = "PL 526-000-12-52";  // an active payer on the local page
    mainWindow->ed_NIP->setText(typed);

    // While the check waits, its window is on the task bar only: minimised, no inputs.
    bool sawWindow = false;
    ui.onProcessMessages = [&] {
        if (TForm_CheckNIPpl* w = Form_CheckNIPpl; w && w->isVisible()) {
            sawWindow = true;
            EXPECT_TRUE(w->isMinimized());
            EXPECT_TRUE(w->Paneltop->isHidden());
            EXPECT_TRUE(w->PanelLista->isHidden());
        }
    };
    // By the result box the window is gone, its settings written, and nothing refers to it.
    ui.onBox = [&](const RecordedBox& box) {
        if (box.text.startsWith('[')) {
            EXPECT_TRUE(vatWindows().isEmpty()) << "destroyed before the result box";
            EXPECT_EQ(Form_CheckNIPpl, nullptr);
            EXPECT_TRUE(ReadFileBytes(vatSettingsFile()).contains("PixelsPerInch="));
        }
    };
    QTest::mouseClick(mainWindow->Button_WynikWgMF, Qt::LeftButton);

    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(resultBoxes(), QStringList{"[1] Wynik sprawdzenia PL 526-000-12-52: podatnik VAT czynny"});
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(EntryPoints, SilentCheckOfAShortNipEndsAtOnceAndOfAnUnreachablePageWithAnError)
{
    mainWindow->ed_NIP->setText("123-45");
    QTest::mouseClick(mainWindow->Button_WynikWgMF, Qt::LeftButton);
    EXPECT_EQ(resultBoxes(), QStringList{"[-3] Wynik sprawdzenia 123-45: błędna budowa NIPu"});
    EXPECT_EQ(ui.boxes.size(), 1u) << "the page is not driven";

    ui.boxes.clear();
    storeVatSettings(QStringLiteral("http://127.0.0.1:%1/").arg(RefusedLoopbackPort()));
    mainWindow->ed_NIP->setText("5260001252");
    QTest::mouseClick(mainWindow->Button_WynikWgMF, Qt::LeftButton);
    EXPECT_EQ(resultBoxes(), QStringList{"[-4] Wynik sprawdzenia 5260001252: błąd odpowiedzi"});
    // A silent check still reports the missing page element in its own box.
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes.front().caption, "StatusNIP");
    EXPECT_EQ(ui.boxes.front().text, "Nie odnaleziono pola \"b-8\"");
}

TEST_F(EntryPoints, ASecondSilentCheckInsideTheFirstFinishesFirstAndBothWindowsEnd)
{
    mainWindow->ed_NIP->setText("5260001252");  // active
    bool startedInner = false;
    ui.onProcessMessages = [&] {
        if (startedInner || !Form_CheckNIPpl || !Form_CheckNIPpl->isVisible())
            return;
        startedInner = true;
        mainWindow->ed_NIP->setText("9510002008");  // exempt
        QTest::mouseClick(mainWindow->Button_WynikWgMF, Qt::LeftButton);
    };
    QTest::mouseClick(mainWindow->Button_WynikWgMF, Qt::LeftButton);

    ASSERT_TRUE(startedInner);
    // Each check ran on its own window; the outer one quotes the field as it reads now.
    EXPECT_EQ(resultBoxes(), (QStringList{"[-2] Wynik sprawdzenia 9510002008: podatnik VAT zwolniony",
                                          "[1] Wynik sprawdzenia 9510002008: podatnik VAT czynny"}));
    EXPECT_TRUE(vatWindows().isEmpty());
    EXPECT_EQ(Form_CheckNIPpl, nullptr);
}

// Notes whether the VAT status window's page was already loading when the window was
// first shown.
class FirstShowing : public QObject {
public:
    FirstShowing() { qApp->installEventFilter(this); }
    std::optional<bool> pageLoading;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !pageLoading)
            if (auto* vat = qobject_cast<TForm_CheckNIPpl*>(watched))
                pageLoading = vat->WebBrowser1->Busy();
        return false;
    }
};

TEST_F(EntryPoints, TheVatWindowGetsTheDigitsOfTheNipLoadsThePageOpensCentredAndGoesWhenClosed)
{
    mainWindow->ed_NIP->setText("PL 526-000-12-52");
    mainWindow->move(0, 30);
    // Another window is active when the label is clicked: the VAT window still opens over
    // the main window.
    QWidget other;
    other.setGeometry(0, 420, 200, 150);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const FirstShowing firstShowing;
    QString shownNip;
    whenModalShown([&](QWidget* modal) {
        auto* vat = qobject_cast<TForm_CheckNIPpl*>(modal);
        ASSERT_NE(vat, nullptr);
        shownNip = vat->Edit_NIP->text();
        EXPECT_FALSE(vat->Paneltop->isHidden());
        // Without a stored placement the window opens centred over the main window, kept on
        // the screen. The test screen is 800 x 600, no wider than the window, so only the
        // height tells the main window's centre from the screen's.
        EXPECT_LE(qAbs(vat->frameGeometry().center().y() - mainWindow->frameGeometry().center().y()), 2);
        // The stored page address is loaded, with no check asked for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return portal.pageLoads() == 1; }, 10000));
    });
    QTest::mouseClick(mainWindow->Label2, Qt::LeftButton);
    EXPECT_EQ(shownNip, "5260001252");
    EXPECT_EQ(firstShowing.pageLoading, true) << "the page load starts before the first showing";
    EXPECT_TRUE(vatWindows().isEmpty());
    EXPECT_EQ(Form_CheckNIPpl, nullptr);
    EXPECT_EQ(mainWindow->ed_NIP->text(), "PL 526-000-12-52");
}

TEST_F(EntryPoints, CheckVatLogsOneDescriptionAndTheViesWindowShowsItLater)
{
    vies.answerWithFixture("valid_2022_env_ns2.xml");
    mainWindow->ed_NIP->setText("0403170701");
    mainWindow->ed_CountryCode->setText("BE");
    MemoAdd(mainWindow->Memo_Res, "an earlier line");

    ui.onBox = [&](const RecordedBox&) { EXPECT_FALSE(viesWindow->isVisible()); };
    QTest::mouseClick(mainWindow->button_checkVAT, Qt::LeftButton);

    EXPECT_EQ(MemoLines(mainWindow->Memo_Res), (QStringList{"*** checkVATsoap ***", "zarejestrowany"}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].flags, MB_ICONINFORMATION);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Tak, numer BE 0403170701 jest aktywny\rDla:\rSA ELECTRABEL"));
    ASSERT_EQ(vies.requests().size(), 1u);
    EXPECT_TRUE(vies.lastRequestText().contains("<ns1:countryCode>BE</ns1:countryCode>"));
    EXPECT_FALSE(viesWindow->isVisible());

    // The VIES window, shown from the main window, holds the main window's texts and the
    // answer the check left.
    mainWindow->ed_NIP->setText("PL 123");
    mainWindow->ed_CountryCode->setText("PL");
    whenModalShown([&](QWidget* modal) {
        EXPECT_EQ(modal, viesWindow.get());
        EXPECT_EQ(viesWindow->ed_NIP->text(), "PL 123");
        EXPECT_EQ(viesWindow->ed_CountryCode->currentText(), "PL");
        EXPECT_EQ(viesWindow->cb_Odpowiedz->currentIndex(), 0);
        EXPECT_EQ(viesWindow->cb_Odpowiedz->currentText(), "Płatnik zarejestrowany (ok)");
    });
    QTest::mouseClick(mainWindow->Label4, Qt::LeftButton);
    EXPECT_FALSE(viesWindow->isVisible());
    EXPECT_EQ(Form_CheckNIPeu, viesWindow.get()) << "the VIES window lives on";
}

TEST_F(EntryPoints, CheckVatWithAnEmptyCountryCodeStillLogsTheDescription)
{
    vies.answerWithFixture("fault_invalid_input_2022.xml", 500);
    mainWindow->ed_CountryCode->clear();
    QTest::mouseClick(mainWindow->button_checkVAT, Qt::LeftButton);
    EXPECT_EQ(MemoLines(mainWindow->Memo_Res), (QStringList{"*** checkVATsoap ***", "błąd odpowiedzi"}));
    EXPECT_TRUE(vies.lastRequestText().contains("<ns1:countryCode/>")) << vies.lastRequestText().toStdString();
}

}  // namespace
