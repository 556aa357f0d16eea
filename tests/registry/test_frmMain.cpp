// The main window as a window: defaults, stored settings, the refusal to close while a
// session is open, the log's clearing, the digit filter and the country-code field.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <memory>

#include "common/Memo.h"
#include "platform/Paths.h"
#include "registry/frm_Main.h"
#include "support/QtPrinters.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/WindowFonts.h"

namespace {

// Every test starts without a settings file.
class MainWindow : public ::testing::Test {
protected:
    // Removing the settings file both before and after each test means every test starts from the
    // built-in defaults and leaves no file behind for the next one.
    void SetUp() override { QFile::remove(MainSettingsFileName()); }
    void TearDown() override { QFile::remove(MainSettingsFileName()); }

    // One run of the program as the settings see it: the window is shown, the test acts
    // on it, the window closes and is destroyed (which writes the file).
    template <class Fn>
    void run(Fn&& act)
    {
        // A fresh window is created on the heap so that destroying it can be timed exactly, since
        // destruction is what writes the settings file.
        auto form = std::make_unique<TForm_Morvane>();
        form->show();
        act(*form);
        // Close must succeed here, so the test's action must not leave a session open; otherwise
        // the window refuses and this expectation fails.
        EXPECT_TRUE(form->close());
        // Destroying the window now, rather than at scope end, means the file exists and is
        // complete before the caller reads it with storedValues.
        form.reset();
    }

    // The names of the values stored under the window's group, in file order, with texts.
    static QList<QPair<QString, QString>> storedValues()
    {
        // A missing or unreadable file yields an empty list, so a test comparing names then fails
        // on every expected entry.
        QFile file(MainSettingsFileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QXmlStreamReader xml(&file);
        QList<QPair<QString, QString>> values;
        // The root element must be Configuration; any other root is treated as no stored values at
        // all.
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("Configuration"))
            return {};
        // Each child of the root is one window's group; the inner loop walks its entries. Every
        // group is read through, so groups before and after Form_Morvane do not break the scan,
        // but only entries under Form_Morvane are kept.
        while (xml.readNextStartElement()) {
            const bool ours = xml.name() == QLatin1String("Form_Morvane");
            while (xml.readNextStartElement()) {
                const QString name = xml.name().toString();
                // readElementText consumes the entry up to its end tag, so the next
                // readNextStartElement moves on to the following sibling.
                const QString text = xml.readElementText();
                if (ours)
                    values.append({name, text});
            }
        }
        return values;
    }
};

TEST_F(MainWindow, OpensWithTheDefaultsAndTheFocusInTheNipField)
{
    TForm_Morvane form;
    form.show();
    form.activateWindow();
    // Waiting until the window is active makes focusWidget reflect the focus the window sets on
    // showing, not whatever had focus before.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    EXPECT_EQ(form.windowTitle(), "Test NIP via GUS 0.3");
    EXPECT_EQ(QApplication::focusWidget(), form.ed_NIP);
    EXPECT_EQ(form.ed_pKluczUzytkownika->text(), "qrtuv80716qrtuv80716");
    EXPECT_EQ(form.ed_Usluga->text(), "https://wyszukiwarkaregontest.stat.gov.pl/wsBIR/UslugaBIRzewnPubl.svc");
    EXPECT_EQ(form.ed_CountryCode->text(), "PL");
    EXPECT_EQ(form.ed_NazwaParametru->currentText(), "StatusSesji");
    EXPECT_EQ(form.ed_pNazwaRaportu_F->currentText(), "PublDaneRaportDzialalnoscFizycznejCeidg");
    EXPECT_EQ(form.ed_pNazwaRaportu_P->currentText(), "PublDaneRaportPrawna");
    // The item counts pin the three lists' contents, so adding or removing a choice must update
    // these numbers.
    EXPECT_EQ(form.ed_NazwaParametru->count(), 6);
    EXPECT_EQ(form.ed_pNazwaRaportu_F->count(), 10);
    EXPECT_EQ(form.ed_pNazwaRaportu_P->count(), 7);
    // A new log holds a single line, its own object name.
    EXPECT_EQ(MemoLines(form.Memo_Res), QStringList{"Memo_Res"});
    EXPECT_EQ(form.GroupBox_DaneSzukaj->title(), " DaneSzukaj f(NIP) ");
    EXPECT_FALSE(form.chb_req->isChecked());
    EXPECT_FALSE(form.chb_Res->isChecked());
    for (QLineEdit* empty : {form.ed_NIP, form.ed_SID, form.ed_pREGON, form.ed_TypJednostki, form.ed_Path,
                             form.e_Regon, form.e_SilosID})
        EXPECT_TRUE(empty->text().isEmpty()) << empty->objectName().toStdString();

    // Only "Zaloguj" of the five BIR buttons can be pressed before a log-in.
    EXPECT_TRUE(form.Button_Zaloguj->isEnabled());
    for (QPushButton* b : {form.Button_Wyloguj, form.Button_GetValue, form.button_DaneSzukaj, form.Button_PelnyRaport})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // The NIP field's caption is its buddy, bold, so the field is reached by what the
    // operator reads.
    const QLabel* nipCaption = nullptr;
    // Every label is scanned and the last one whose buddy is the NIP field is kept, so exactly one
    // such caption is expected.
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (label->buddy() == form.ed_NIP)
            nipCaption = label;
    ASSERT_NE(nipCaption, nullptr);
    EXPECT_EQ(nipCaption->text(), "Szukany NIP");
    EXPECT_TRUE(nipCaption->font().bold());
}

TEST_F(MainWindow, TabRunsThroughEveryControlInOrderAndLeavesTheLog)
{
    // The BIR buttons are enabled before showing because disabled buttons are skipped by Tab and
    // would drop out of the chain.
    TForm_Morvane form;
    // As after a log-in, so that the BIR buttons take the focus too.
    for (QPushButton* b : {form.Button_Wyloguj, form.Button_GetValue, form.button_DaneSzukaj, form.Button_PelnyRaport})
        b->setEnabled(true);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // 0 to 17, then the result group's ten fields (18), then 19 to 22, and round again.
    const QList<QWidget*> expected = {
        form.ed_pKluczUzytkownika, form.ed_Usluga, form.Button_Zaloguj, form.ed_SID, form.Button_Wyloguj,
        form.Button_GetValue, form.ed_NazwaParametru, form.button_DaneSzukaj, form.ed_NIP, form.ed_CountryCode,
        form.button_checkVAT, form.Button_PelnyRaport, form.ed_pREGON, form.ed_TypJednostki, form.ed_pNazwaRaportu_F,
        form.ed_pNazwaRaportu_P, form.Button_Clear, form.Memo_Res, form.e_Regon, form.e_Nazwa, form.e_Wojewodztwo,
        form.e_Powiat, form.e_Gmina, form.e_Miejscowosc, form.e_KodPocztowy, form.e_Ulica, form.e_typ,
        form.e_SilosID, form.chb_req, form.chb_Res, form.ed_Path, form.Button_WynikWgMF, form.ed_pKluczUzytkownika};
    // The log is a QPlainTextEdit, which by default takes Tab as typed text; this snapshot shows
    // whether the key moved on instead.
    const QString logBefore = form.Memo_Res->toPlainText();
    form.ed_pKluczUzytkownika->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // The loop presses Tab one time fewer than the list has entries; the list ends with the key
    // field again, so the last press proves the chain wraps back to its start.
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QStringList names;
    for (const QWidget* w : expected)
        names << w->objectName();
    EXPECT_EQ(visited, names);
    EXPECT_EQ(form.Memo_Res->toPlainText(), logBefore) << "Tab typed into the log";
}

TEST_F(MainWindow, EveryControlShowsInTheWindowsFont)
{
    // The application font is set to a different family and size, so any control inheriting it
    // instead of the window's Tahoma shows up in the list that must stay empty.
    const ScopedApplicationFont desktop(QFont(QStringLiteral("DejaVu Serif"), 11));
    TForm_Morvane form;
    form.show();
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(WidgetsOffWindowFont(&form), QStringList{});
}

TEST_F(MainWindow, StoresTheTenPropertiesAndThePlacementAndBringsThemBack)
{
    run([](TForm_Morvane& form) {
        form.ed_pKluczUzytkownika->setText("abcdefghijabcdefghij");
        form.ed_NIP->setText("PL 526-025-09-95");
        form.ed_Path->setText("/tmp/bir-");
        form.ed_Usluga->setText("https://127.0.0.1:4443/svc");
        form.ed_NazwaParametru->setCurrentIndex(0);
        form.ed_pNazwaRaportu_F->setCurrentIndex(9);
        form.ed_pNazwaRaportu_P->setCurrentIndex(2);
        form.ed_CountryCode->setText("DE");
        form.chb_req->setChecked(true);
        form.chb_Res->setChecked(true);
        // Not stored: the session, the report inputs, the results and the log.
        form.ed_SID->setText("sid-123");
        form.ed_pREGON->setText("123456789");
        form.ed_TypJednostki->setText("LP");
        form.e_Nazwa->setText("FIRMA");
        MemoAdd(form.Memo_Res, "a log line");
        form.resize(1000, 600);
        form.move(40, 30);
    });

    // Dotted names such as ed_NIP.Text are the control properties; undotted names are the window
    // placement.
    const auto values = storedValues();
    QStringList names;
    for (const auto& v : values)
        names << v.first;
    const QStringList properties = {"ed_pKluczUzytkownika.Text", "ed_NIP.Text",
                                    "ed_Path.Text",              "ed_Usluga.Text",
                                    "ed_NazwaParametru.ItemIndex", "ed_pNazwaRaportu_F.ItemIndex",
                                    "ed_pNazwaRaportu_P.ItemIndex", "ed_CountryCode.Text",
                                    "chb_req.Checked",           "chb_Res.Checked"};
    QStringList storedProperties;
    for (const QString& n : names)
        if (n.contains('.'))
            storedProperties << n;
    // The comparison is ordered, so the properties must be written in exactly this sequence, and
    // none of the session, report, result or log fields may appear.
    EXPECT_EQ(storedProperties, properties);
    // Placement entries are only checked for presence, in any order.
    for (const char* placement : {"WindowState", "Left", "Top", "Width", "Height", "PixelsPerInch"})
        EXPECT_TRUE(names.contains(placement)) << placement;

    TForm_Morvane again;
    // The stored values are applied when the window is first shown, so right after construction
    // the NIP field is still empty.
    EXPECT_EQ(again.ed_NIP->text(), "") << "applied at the first showing, not at creation";
    again.show();
    EXPECT_EQ(again.ed_pKluczUzytkownika->text(), "abcdefghijabcdefghij");
    EXPECT_EQ(again.ed_NIP->text(), "PL 526-025-09-95");
    EXPECT_EQ(again.ed_Path->text(), "/tmp/bir-");
    EXPECT_EQ(again.ed_Usluga->text(), "https://127.0.0.1:4443/svc");
    EXPECT_EQ(again.ed_NazwaParametru->currentIndex(), 0);
    EXPECT_EQ(again.ed_pNazwaRaportu_F->currentIndex(), 9);
    EXPECT_EQ(again.ed_pNazwaRaportu_P->currentIndex(), 2);
    EXPECT_EQ(again.ed_CountryCode->text(), "DE");
    EXPECT_TRUE(again.chb_req->isChecked());
    EXPECT_TRUE(again.chb_Res->isChecked());
    EXPECT_EQ(again.size(), QSize(1000, 600));
    EXPECT_EQ(again.pos(), QPoint(40, 30));

    EXPECT_EQ(again.ed_SID->text(), "");
    EXPECT_EQ(again.ed_pREGON->text(), "");
    EXPECT_EQ(again.ed_TypJednostki->text(), "");
    EXPECT_EQ(again.e_Nazwa->text(), "");
    // The log is not restored; it comes back as a new one, holding only its own name.
    EXPECT_EQ(MemoLines(again.Memo_Res), QStringList{"Memo_Res"});
    again.close();
}

TEST_F(MainWindow, ReadsBooleanWordsWithoutRegardToCase)
{
    struct Case {
        const char* word;
        bool checked;
    } cases[] = {{"TRUE", true}, {"yes", true}, {"y", true}, {"False", false}, {"NO", false}, {"n", false}};
    for (const Case& c : cases) {
        // Each case rewrites the file, replacing whatever the previous iteration's window wrote
        // when it was destroyed.
        WriteFileBytes(MainSettingsFileName(),
                       QByteArray("<?xml version=\"1.0\"?><Configuration><Form_Morvane><chb_req.Checked>") + c.word +
                           "</chb_req.Checked></Form_Morvane></Configuration>");
        TForm_Morvane form;
        // Starting the box in the opposite state proves the value read from the file was applied,
        // rather than a default that happened to match.
        form.chb_req->setChecked(!c.checked);
        form.show();
        EXPECT_EQ(form.chb_req->isChecked(), c.checked) << c.word;
        form.hide();
    }
}

TEST_F(MainWindow, ABrokenSettingsFileGivesTheDefaults)
{
    // The four cases are a truncated document, bytes that are not XML, a wrong root element and a
    // list index far outside the list.
    const QByteArray broken[] = {"<Configuration><Form_Morvane><ed_NIP.Text>123",  // cut off
                                 "not xml at all \x01\x02",
                                 "<Other><Form_Morvane><ed_NIP.Text>1</ed_NIP.Text></Form_Morvane></Other>",
                                 "<Configuration><Form_Morvane><ed_NazwaParametru.ItemIndex>77"
                                 "</ed_NazwaParametru.ItemIndex></Form_Morvane></Configuration>"};
    for (const QByteArray& bytes : broken) {
        WriteFileBytes(MainSettingsFileName(), bytes);
        TForm_Morvane form;
        form.show();
        EXPECT_EQ(form.ed_NIP->text(), "") << bytes.constData();
        // Index 3 is where StatusSesji sits by default; the list has 6 entries, 0 to 5, so a
        // stored 77 must not be applied.
        EXPECT_EQ(form.ed_NazwaParametru->currentIndex(), 3) << bytes.constData();
        EXPECT_EQ(form.ed_pKluczUzytkownika->text(), "qrtuv80716qrtuv80716");
        form.close();
    }
}

TEST_F(MainWindow, AStoredPlacementOffEveryScreenIsNotApplied)
{
    // A left and top of -30000 lie off any screen, so showing must keep the position the window
    // had before.
    WriteFileBytes(MainSettingsFileName(),
                   "<Configuration><Form_Morvane><PixelsPerInch>96</PixelsPerInch><Left>-30000</Left>"
                   "<Top>-30000</Top><Width>950</Width><Height>600</Height></Form_Morvane></Configuration>");
    TForm_Morvane form;
    const QPoint before = form.pos();
    form.show();
    EXPECT_EQ(form.pos(), before);
    form.close();
}

TEST_F(MainWindow, AnUnwritableSettingsFileStaysAsItWas)
{
    const QByteArray old = "<Configuration><Form_Morvane><ed_NIP.Text>old</ed_NIP.Text></Form_Morvane></Configuration>";
    WriteFileBytes(MainSettingsFileName(), old);
    // The file is made read-only and the program's directory non-writable, so the file can neither
    // be rewritten nor replaced by a new one in that directory.
    ASSERT_EQ(chmod(QFile::encodeName(MainSettingsFileName()).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(ExecutableDir()).constData(), 0555), 0);
    // The parent directory is opened for traversal by all users, which the unprivileged run needs
    // to reach the file at all.
    ASSERT_EQ(chmod(QFile::encodeName(ExecutableDir() + "/..").constData(), 0755), 0);

    // A run by a user who may read the file but not write it.
    const int code = RunUnprivileged([] {
        auto form = std::make_unique<TForm_Morvane>();
        form->show();
        if (form->ed_NIP->text() != "old")
            return 1;
        form->ed_NIP->setText("new");
        form->close();
        form.reset();
        return 0;
    });
    // The directory's write permission is restored before the checks, so a failed expectation does
    // not leave it locked.
    chmod(QFile::encodeName(ExecutableDir()).constData(), 0755);
    EXPECT_EQ(code, 0);
    // The bytes must match exactly, so a failed write may not leave a truncated or partly written
    // file.
    EXPECT_EQ(ReadFileBytes(MainSettingsFileName()), old);
    chmod(QFile::encodeName(MainSettingsFileName()).constData(), 0644);
}

TEST_F(MainWindow, RefusesToCloseWhileASessionIsOpen)
{
    RecordingUi ui;
    TForm_Morvane form;
    form.show();
    form.Button_Wyloguj->setEnabled(true);

    // An enabled Wyloguj button marks an open session; close is refused and the window stays
    // visible.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // RecordingUi collects message boxes instead of showing them; exactly one plain box asking to
    // log out must be raised.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Plain);
    EXPECT_EQ(ui.boxes[0].text, "Wyloguj sesję");

    form.Button_Wyloguj->setEnabled(false);
    // With the session closed, close succeeds and no further box appears, so the count stays at
    // one.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST(TylkoCyfry, KeepsTheLatinDigitsOnly)
{
    const struct {
        QString text, digits;
    } cases[] = {
        {"12-34 a5", "12345"},
        {"no digits", ""},
        {"", ""},
        {"PL 526-025-09-95", "5260250995"},
        {QString::fromUtf8("１２٣४5"), "5"},  // full-width, Arabic-Indic, Devanagari digits dropped
    };
    // Only ASCII 0 to 9 are kept, in order; separators, letters and other scripts' digits are
    // dropped, and empty input gives an empty result.
    for (const auto& c : cases)
        EXPECT_EQ(TylkoCyfry(c.text), c.digits) << c.text.toStdString();
}

TEST(MainWindowFields, CountryCodeShowsCapitalsAndTakesTwoCharacters)
{
    TForm_Morvane form;
    form.show();
    form.ed_CountryCode->clear();
    // Three lowercase keys give "PL": letters are stored as capitals and the third character is
    // refused, so the field holds at most two.
    QTest::keyClicks(form.ed_CountryCode, "plx");
    EXPECT_EQ(form.ed_CountryCode->text(), "PL");
}

TEST(MainWindowFields, ClearEmptiesTheLog)
{
    TForm_Morvane form;
    MemoAdd(form.Memo_Res, "one");
    // Clear empties the log completely, removing even the initial line holding its name.
    QTest::mouseClick(form.Button_Clear, Qt::LeftButton);
    EXPECT_TRUE(form.Memo_Res->toPlainText().isEmpty());
}

TEST(MainWindowFields, AcceptsEveryServerCertificate)
{
    TForm_Morvane form;
    bool validate = false;
    ASSERT_TRUE(form.ElHTTPSClient.OnCertificateValidate);
    // The handler is called with an empty certificate and must set the flag to true, so the client
    // accepts whatever the server presents.
    form.ElHTTPSClient.OnCertificateValidate(HttpCertificate{}, validate);
    EXPECT_TRUE(validate);
}

TEST(MainWindowFields, KeepsItsMinimumSizeAndTheLogGrowsWithIt)
{
    TForm_Morvane form;
    form.show();
    // A short wait lets the window's show events be processed before the resize, so the minimum
    // size is already in force.
    QTest::qWait(1);
    form.resize(100, 100);
    // Frame geometry includes the window decorations, so these bounds are checked on the outer
    // size after resizing to 100 by 100 has been clamped.
    EXPECT_GE(form.frameGeometry().width(), 910);
    EXPECT_GE(form.frameGeometry().height(), 512);

    // Growing the window grows the log; the result group, the check boxes and the path
    // field keep their distance to the right edge and their height.
    const auto layOut = [&] { QApplication::sendPostedEvents(); };
    layOut();
    // Rectangles are mapped into window coordinates, so moves of a parent group also show up.
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&form, QPoint()), w->size()); };
    const QSize memoBefore = form.Memo_Res->size();
    const QList<QWidget*> rightColumn = {form.GroupBox_DaneSzukaj, form.chb_req, form.chb_Res, form.ed_Path};
    QList<QRect> before;
    for (QWidget* w : rightColumn)
        before << inWindow(w);
    form.resize(form.width() + 200, form.height() + 150);
    layOut();
    // Growing the window by 200 by 150 must grow the log by exactly the same amount in both
    // directions.
    EXPECT_EQ(form.Memo_Res->size(), memoBefore + QSize(200, 150));
    for (int i = 0; i < rightColumn.size(); ++i)
        EXPECT_EQ(inWindow(rightColumn[i]), before[i].translated(200, 0)) << rightColumn[i]->objectName().toStdString();
}

}  // namespace
