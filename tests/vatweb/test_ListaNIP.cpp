// The list check on the scripted fake page, its marks and summary, and the list files.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include "platform/Paths.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "vatweb/CheckWindow.h"
#include "vatweb/FakePortal.h"
#include "vatweb/ListaNIP.h"

namespace {

// Each case pairs a list line with whether LiniaSprawdzona counts it as already checked. A
// lowercase "ok" anywhere counts, even inside a word such as "Kokosowa". Capital "OK", a bare "!"
// and a "!" glued to the text do not count.
TEST(ListaNIP, LinesWithAMarkAreDone)
{
    const std::pair<const char*, bool> cases[] = {
        {"1234563218 ok", true},
        {"1234563218 ! nie zarejestrowany", true},
        {"Kokosowa sp. z o.o. 1234563218", true},  // "ok" inside a word
        {"1234563218 OK", false},
        {"1234563218", false},
        {"", false},
        {"1234563218 !", false},
        {"1234563218!brak", false},
    };
    for (const auto& [line, done] : cases)
        EXPECT_EQ(LiniaSprawdzona(QString::fromUtf8(line)), done) << line;

    // Both positive codes tried give " ok", and each negative code gets its own " ! …" mark. The
    // leading space lets the mark be appended straight to the line.
    EXPECT_EQ(ZnakWyniku(1), QStringLiteral(" ok"));
    EXPECT_EQ(ZnakWyniku(7), QStringLiteral(" ok"));
    EXPECT_EQ(ZnakWyniku(-1), QStringLiteral(" ! nie zarejestrowany"));
    EXPECT_EQ(ZnakWyniku(-3), QStringLiteral(" ! błędna budowa NIPu"));
}

// Podsumowanie prints the number passed to it, not the number of codes added. Counts are padded to
// five characters, and every block ends with an empty line. A kind with a zero count is left out,
// except the active-taxpayer line, which is always shown.
TEST(ListaNIP, SummaryCountsEachKindRightAligned)
{
    WynikListy none;
    EXPECT_EQ(none.Podsumowanie(0), QStringList({"Na 0 zadanych numerów NIP", "    0 - jest podatnikami czynnymi VAT", ""}));

    WynikListy mixed;
    // Worked numbers: the three 1s give 3 active and -1 and -2 give 2 not registered. -3, -4, -4
    // and 0 give 4 that failed. The header says 12 because that is the argument, although only
    // nine codes were added.
    for (int code : {1, 1, 1, -1, -2, -3, -4, -4, 0})
        mixed.Dodaj(code);
    EXPECT_EQ(mixed.Podsumowanie(12),
              QStringList({"Na 12 zadanych numerów NIP", "    3 - jest podatnikami czynnymi VAT",
                           "    2 - nie jest zarejestrowanych jako podatnicy czynni VAT",
                           "    4 - nie udało się sprawdzić lub NIP miał niepoprawną budowę", ""}));

    // A count wider than the padding, 123456, is printed whole with no leading spaces; it is not
    // cut.
    WynikListy many;
    many.czynni = 123456;
    EXPECT_EQ(many.Podsumowanie(1).at(1), QStringLiteral("123456 - jest podatnikami czynnymi VAT"));
}

// A window on the fake portal, the list panel open.
class ListCheck : public ::testing::Test {
protected:
    ListCheck()
    {
        // Removes the saved settings file, so the window starts from its defaults and not from
        // values a previous run stored.
        QFile::remove(UserConfigDir() + QStringLiteral("/SprawdzenieVAT.ini"));
        auto browser = std::make_unique<FakeBrowser>();
        // The raw pointer is taken before the browser is moved into the window, which then owns
        // it. It is valid only while window lives.
        page = browser.get();
        portal = std::make_unique<FakePortal>(*page);
        // These two numbers get their own verdicts. Any other number the page accepts shows
        // FakePortal's default, the active verdict.
        portal->verdicts[QStringLiteral("2222222222")] = kNiezarejestrowany;
        portal->verdicts[QStringLiteral("3333333333")] = kZwolniony;
        window = std::make_unique<CheckWindow>(std::move(browser));
        // Opens the list panel, whose memo and button every test here uses.
        window->button_WieluClick();
    }

    // Joined with '\n', so each entry becomes one memo line; an empty list leaves the memo empty.
    void SetList(const QStringList& lines) { window->Memo_Lista->setPlainText(lines.join(QLatin1Char('\n'))); }
    QStringList List() const { return MemoLines(window->Memo_Lista); }
    // The numbers typed into the page, in order.
    QStringList Typed() const
    {
        // Each recorded "b-7.setValue <digits>" call yields the text after its first space. This
        // shows which numbers the check typed and in what order.
        QStringList numbers;
        for (const QString& call : page->CallsStartingWith(QStringLiteral("b-7.setValue ")))
            numbers << call.section(QLatin1Char(' '), 1);
        return numbers;
    }

    // Members are destroyed in reverse order, so window goes before portal and ui.
    RecordingUi ui;
    FakeBrowser* page = nullptr;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<CheckWindow> window;
};

// Traced line by line: 1234563218 is typed and gets " ok", and 9876543210 is skipped, being marked
// already. "Kokosowa 5260250274" is skipped because "ok" sits inside the word, and the empty line
// gets the bad-number mark without anything being typed. "222-222-22-22" is typed as 2222222222,
// and 3333333333 is exempt. The line with a phone number gets the bad-number mark, while "OK" in
// capitals is no mark, so 1111111111 is typed. The last line is already marked. That gives 2
// active, 2 not registered and 2 failed.
TEST_F(ListCheck, MarksEachUncheckedLineAndSumsUp)
{
    SetList({"1234563218", "9876543210 ok", "Kokosowa 5260250274", "", "NIP 222-222-22-22", "3333333333",
             "5260250274 tel. 22 123 45 67", "1111111111 OK", "5260250274 ! nie zarejestrowany"});
    // Kept so the test can check the memo's colour is back to what it was once the run ends.
    const QColor memoColour = window->Memo->palette().color(QPalette::Base);
    bool busyStateSeen = false;
    // Runs on every browser call, so it samples the window mid-run. Only the sample from the last
    // call is kept.
    page->onCall = [&](const QString&) {
        busyStateSeen = window->OnWork && !window->Panel_Stop->isHidden() && !window->Button_Sprawdz->isEnabled() &&
                        !window->Button_Lista->isEnabled();
    };

    window->Button_Lista->click();

    EXPECT_EQ(List(), QStringList({"1234563218 ok", "9876543210 ok", "Kokosowa 5260250274", " ! błędna budowa NIPu",
                                   "NIP 222-222-22-22 ! nie zarejestrowany", "3333333333 ! podatnik VAT zwolniony",
                                   "5260250274 tel. 22 123 45 67 ! błędna budowa NIPu", "1111111111 OK ok",
                                   "5260250274 ! nie zarejestrowany"}));
    EXPECT_EQ(Typed(), QStringList({"1234563218", "2222222222", "3333333333", "1111111111"}));
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("Na 9 zadanych numerów NIP\n"
                                                         "    2 - jest podatnikami czynnymi VAT\n"
                                                         "    2 - nie jest zarejestrowanych jako podatnicy czynni VAT\n"
                                                         "    2 - nie udało się sprawdzić lub NIP miał niepoprawną budowę\n"));
    EXPECT_TRUE(busyStateSeen);
    EXPECT_EQ(window->Memo->palette().color(QPalette::Base), memoColour);
    EXPECT_FALSE(window->OnWork);
    EXPECT_TRUE(window->Panel_Stop->isHidden());
    EXPECT_TRUE(window->Button_Sprawdz->isEnabled());
    EXPECT_TRUE(window->Button_Lista->isEnabled());

    // A second run finds every line marked.
    page->calls.clear();
    window->Button_Lista->click();
    EXPECT_TRUE(Typed().isEmpty());
    EXPECT_EQ(window->Memo->toPlainText(),
              QStringLiteral("Na 9 zadanych numerów NIP\n    0 - jest podatnikami czynnymi VAT\n"));
}

// With nothing in the list, no browser call is made at all, and the summary still shows its header
// and the zero active line.
TEST_F(ListCheck, AnEmptyListChecksNothing)
{
    window->Button_Lista->click();
    EXPECT_TRUE(page->calls.isEmpty());
    EXPECT_EQ(window->Memo->toPlainText(),
              QStringLiteral("Na 0 zadanych numerów NIP\n    0 - jest podatnikami czynnymi VAT\n"));
}

// The stop click is queued on a zero timer, so it fires when the check next handles window
// messages, not inside the browser call. The second number is still finished and marked, the last
// two stay unmarked, and the interruption line follows a blank line.
TEST_F(ListCheck, TheStopButtonEndsTheRunAfterTheCurrentLine)
{
    SetList({"1234563218", "2222222222", "3333333333", "1111111111"});
    // The operator presses the stop button while the second number is on the page.
    page->onCall = [&](const QString& call) {
        if (call == QStringLiteral("b-7.setValue 2222222222"))
            QTimer::singleShot(0, window->Button_break, &QPushButton::click);
    };
    window->Button_Lista->click();

    EXPECT_EQ(List(), QStringList({"1234563218 ok", "2222222222 ! nie zarejestrowany", "3333333333", "1111111111"}));
    EXPECT_EQ(window->Memo->toPlainText(), QStringLiteral("Na 4 zadanych numerów NIP\n"
                                                         "    1 - jest podatnikami czynnymi VAT\n"
                                                         "    1 - nie jest zarejestrowanych jako podatnicy czynni VAT\n"
                                                         "\n"
                                                         "Operację sprawdzania przerwano ..."));
    // The stop flag is reset once the run has ended.
    EXPECT_FALSE(window->Przerwij);
    EXPECT_FALSE(window->OnWork);
    EXPECT_TRUE(window->Panel_Stop->isHidden());
}

TEST_F(ListCheck, ACloseRequestDuringARunStopsItAndKeepsTheModalWindowOpen)
{
    SetList({"1234563218", "2222222222", "3333333333"});
    // Counts the close requests, to show the close during the run arrived exactly once.
    int closeRequests = 0;
    page->onCall = [&](const QString& call) {
        if (call == QStringLiteral("b-7.setValue 1234563218")) {
            ++closeRequests;
            window->close();
        }
    };
    bool openAfterRefusal = false;
    // The run is started from inside the modal loop, so exec is active while the close is refused.
    // The second close, with no run going, ends the loop.
    QTimer::singleShot(0, window.get(), [&] {
        window->Button_Lista->click();
        openAfterRefusal = window->isVisible();
        window->close();  // no run now: the window closes
    });
    window->exec();

    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_FALSE(window->isVisible());
    // Only the first line was finished before the close stopped the run.
    EXPECT_EQ(List(), QStringList({"1234563218 ok", "2222222222", "3333333333"}));
    EXPECT_TRUE(window->Memo->toPlainText().endsWith(QStringLiteral("Operację sprawdzania przerwano ...")));
}

TEST_F(ListCheck, LinesEditedDuringTheRunAreReadWhenTheirTurnComes)
{
    SetList({"1234563218", "2222222222", "3333333333"});
    // While the first number is checked the operator empties the list but for one line.
    page->onCall = [&](const QString& call) {
        if (call == QStringLiteral("b-7.setValue 1234563218"))
            SetList({"3333333333"});
    };
    window->Button_Lista->click();
    // The first line is annotated on its text after the check; the lines beyond the end
    // read as empty and their marks are dropped.
    EXPECT_EQ(List(), QStringList{"3333333333 ok"});
    EXPECT_EQ(Typed(), QStringList{"1234563218"});
    // The header counts one number, matching the one line the list has by then.
    EXPECT_TRUE(window->Memo->toPlainText().startsWith(QStringLiteral("Na 1 zadanych numerów NIP\n    1 - jest")));
}

// Each case writes its bytes, queues the path as the open-dialog answer and loads. The
// expectations show CRLF endings dropped, a UTF-8 byte-order mark dropped, code-page bytes read as
// the code page, no lines from an empty file and a NUL kept inside its line.
TEST_F(ListCheck, LoadsTheListAsUtf8OrInTheCodePage)
{
    TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } const cases[] = {
        {"utf8.txt", "Firma Łódź 1234563218\r\n222-222-22-22\n", {"Firma Łódź 1234563218", "222-222-22-22"}},
        {"bom.txt", "\xEF\xBB\xBFŻółw 3333333333\r\n", {"Żółw 3333333333"}},
        {"cp1250.txt", "Firma \xA3\xF3""d\x9F 1234563218\r\nza\xBF\xF3\xB3\xE6\r\n", {"Firma Łódź 1234563218", "zażółć"}},
        {"empty.txt", "", {}},
        {"nul.txt", QByteArray("1234563218\n22\0" "22\n3333333333\n", 28),
         {"1234563218", QString("22") + QChar(u'\0') + "22", "3333333333"}},
        // Characters that would end the list line within it: a paragraph separator becomes
        // a line separator, the document's frame marks (U+FDD0, U+FDD1) the replacement
        // character.
        {"separators.txt", "Firma A\xE2\x80\xA9oddzia\xC5\x82 1234563218\n\xEF\xB7\x90" "2222222222\xEF\xB7\x91\n",
         {QStringLiteral("Firma A\u2028oddział 1234563218"), QStringLiteral("\uFFFD2222222222\uFFFD")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.file(QString::fromLatin1(c.name)), c.bytes);
        ui.openFileAnswers.push_back(dir.file(QString::fromLatin1(c.name)));
        window->sm_WczytajzPliku->trigger();
        EXPECT_EQ(List(), c.lines);
    }
    // All loads succeeded, so no message box was shown; only the first dialog's title is checked.
    EXPECT_EQ(ui.dialogTitles.first(), QStringLiteral("Wczytaj listę numerów NIP (każdy NIP w nowej linii)"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ListCheck, AFailedOrCancelledLoadLeavesTheList)
{
    TempDir dir;
    SetList({"1234563218 ok", "2222222222"});
    // An empty answer stands for a cancelled dialog.
    ui.openFileAnswers.push_back(QString());  // cancelled
    window->sm_WczytajzPliku->trigger();
    EXPECT_EQ(List(), QStringList({"1234563218 ok", "2222222222"}));

    ui.openFileAnswers.push_back(dir.file(QStringLiteral("missing.txt")));
    window->sm_WczytajzPliku->trigger();
    EXPECT_EQ(List(), QStringList({"1234563218 ok", "2222222222"}));
    // A missing file gives exactly one error box, which names the path, and the list is left as it
    // was.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, RecordedBox::Error);
    EXPECT_TRUE(ui.boxes[0].text.contains(dir.file(QStringLiteral("missing.txt")))) << ui.boxes[0].text.toStdString();
}

TEST_F(ListCheck, SavesTheWholeListAndClearsIt)
{
    TempDir dir;
    SetList({"Firma Łódź 1234563218 ok", "", "2222222222 ! nie zarejestrowany"});
    ui.saveFileAnswers.push_back(dir.file(QStringLiteral("lista")));
    window->mi_Save->trigger();
    // The dialog offers the TXT suffix, and the name typed without an extension is saved as
    // "lista.TXT".
    EXPECT_EQ(ui.dialogTitles.last(), QStringLiteral("Zapisz zweryfikowana listę NIPów"));
    EXPECT_EQ(ui.dialogSuffixes.last(), QStringLiteral("TXT"));
    // Saved as UTF-8 with '\n' after every line, the last one included, and the empty line kept.
    EXPECT_EQ(ReadFileBytes(dir.file(QStringLiteral("lista.TXT"))),
              QByteArray("Firma \xC5\x81\xC3\xB3""d\xC5\xBA 1234563218 ok\n\n2222222222 ! nie zarejestrowany\n"));

    // Saved, cleared and loaded again, the list is as it was.
    window->sm_Clear->trigger();
    EXPECT_TRUE(List().isEmpty());
    ui.openFileAnswers.push_back(dir.file(QStringLiteral("lista.TXT")));
    window->sm_WczytajzPliku->trigger();
    EXPECT_EQ(List(), QStringList({"Firma Łódź 1234563218 ok", "", "2222222222 ! nie zarejestrowany"}));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ListCheck, LoadingRunningAndSavingChangeNothingButTheMarks)
{
    // A no-break space stays one, and a line separator keeps its line whole: the lines
    // after it keep their places, so each mark lands on the line that was checked.
    const QString nbsp(QChar(0x00A0));
    const QString lineSeparator(QChar(0x2028));
    // Each line is paired with the mark the run should add. "3333333333 ok" is already marked and
    // gets nothing.
    const std::pair<QString, QString> lines[] = {
        {"5260001252" + nbsp, " ok"},
        {"Firma A" + lineSeparator + "oddział 2222222222", " ! nie zarejestrowany"},
        {"Kowalski" + nbsp + "Jan 1234563218", " ok"},
        {"3333333333 ok", ""},
        {"3333333333", " ! podatnik VAT zwolniony"},
    };
    // loaded is the file as read in; marked is what the saved file must hold byte for byte.
    QByteArray loaded, marked;
    for (const auto& [line, mark] : lines) {
        loaded += line.toUtf8() + '\n';
        marked += (line + mark).toUtf8() + '\n';
    }
    TempDir dir;
    WriteFileBytes(dir.file(QStringLiteral("lista.txt")), loaded);

    ui.openFileAnswers.push_back(dir.file(QStringLiteral("lista.txt")));
    window->sm_WczytajzPliku->trigger();
    window->Button_Lista->click();
    ui.saveFileAnswers.push_back(dir.file(QStringLiteral("wynik.txt")));
    window->mi_Save->trigger();

    // Compared as text, for a readable difference (both are UTF-8).
    EXPECT_EQ(QString::fromUtf8(ReadFileBytes(dir.file(QStringLiteral("wynik.txt")))), QString::fromUtf8(marked));
    // Only the digits are typed: the no-break space after 5260001252 is not sent to the page.
    EXPECT_EQ(Typed(), QStringList({"5260001252", "2222222222", "1234563218", "3333333333"}));
    EXPECT_TRUE(window->Memo->toPlainText().startsWith(QStringLiteral("Na 5 zadanych numerów NIP\n    2 - jest")));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ListCheck, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString old = folder + QStringLiteral("/lista.txt");
    WriteFileBytes(old, "1234563218\n2222222222\n");
    // Others may enter the folder and read the file, but write neither.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(old).constData(), 0644);

    SetList({"1234563218 ok"});
    // Tried twice: once overwriting the existing file and once creating a new one in the same
    // folder.
    for (const QString& target : {old, folder + QStringLiteral("/nowa.txt")}) {
        SCOPED_TRACE(target.toStdString());
        // Cleared per target, so the check sees only this save's box.
        ui.boxes.clear();
        ui.saveFileAnswers.push_back(target);
        // The lambda returns 0 only when exactly one error box names the target, and that value
        // comes back as failed.
        const int failed = RunUnprivileged([&] {
            window->mi_Save->trigger();
            return ui.boxes.size() == 1 && ui.boxes[0].kind == RecordedBox::Error &&
                           ui.boxes[0].text.contains(target)
                       ? 0
                       : 1;
        });
        // Cleared in case the save left its answer unused.
        ui.saveFileAnswers.clear();
        EXPECT_EQ(failed, 0) << "no error box naming the file";
        EXPECT_EQ(ReadFileBytes(old), QByteArray("1234563218\n2222222222\n"));
        // Only lista.txt remains, with its old bytes, so neither save left a new or partial file
        // behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("lista.txt")});
    }
}

}  // namespace
