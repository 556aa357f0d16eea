// The VIES window as a window: its components, the status texts, the number cleaner,
// the trace panel and the stored settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include "common/Memo.h"
#include "support/LoopbackServer.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"
#include "support/WindowFonts.h"
#include "vies/ViesTestSupport.h"
#include "vies/ZizeZEReu.h"

namespace {

// Collects the item texts in index order so a whole list can be compared in one expectation; an
// empty combo gives an empty list.
QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Pastes the clipboard into `edit` through the Paste item of its context menu, as the
// operator does with the mouse.
void pasteFromContextMenu(QLineEdit* edit)
{
    // Set only when the queued lambda finds and triggers a Paste item, so the final check fails if
    // the menu never appeared or had no such item.
    bool pasted = false;
    const auto pickPaste = [edit, &pasted] {
        if (auto* menu = edit->findChild<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                // Matched by prefix because the item's caption may be followed by its shortcut
                // text; going through QLineEdit::tr keeps the match working when a Qt translation
                // is loaded.
                if (action->text().startsWith(QLineEdit::tr("&Paste"))) {
                    action->trigger();
                    pasted = true;
                    break;
                }
            }
            // Closing the menu ends its own event loop, so sendEvent can return even when no Paste
            // item was found.
            menu->close();
        }
    };
    // The menu may run before the event returns, or stay open after it.
    QTimer::singleShot(0, edit, pickPaste);
    // A point just inside the field's top-left corner; the event also carries its global position,
    // where the menu pops up.
    const QPoint at(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &event);
    // Runs the zero-delay timer when the menu did not start a nested loop and is still open after
    // sendEvent returned.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pasted) << "no Paste item picked";
}

// Each window test stores its settings in a folder of its own.
class ViesWindow : public ::testing::Test {
protected:
    // As a fixture member it is built before the test body creates any form and outlives every
    // form declared there, so a write made while a form is destroyed still lands in this folder.
    OwnConfigDir config_;
};

}  // namespace

// Codes 1 down to -4 each have a text of their own; 2, -5 and INT_MIN share one fallback text,
// covering values above and below that range, including the most negative int.
TEST(OpisStatusuEU, DescribesEveryCode)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {1, "zarejestrowany"},     {0, "nie zweryfikowano"},     {-1, "nie zarejestrowany"},
        {-2, "błąd odpowiedzi"},   {-3, "nieznany błąd"},        {-4, "błędny numer NIP"},
        {2, "błędny numer statusu"}, {-5, "błędny numer statusu"}, {INT_MIN, "błędny numer statusu"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpisStatusuEU(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST(OczyscNumerVAT, KeepsDigitsAndCapitalLetters)
{
    // Each case pairs a raw input with the cleaned number expected from it.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"PL 123-456-78-90", "PL1234567890"},
        {"pl 123-456-78-90", "1234567890"},
        {"de 12.34", "1234"},
        {"ÉZ9", "Z9"},
        {"", ""},
        {"abc -./", ""},
        {"٣٤ １２ 5", "5"},  // digits of other scripts and full-width digits are dropped
        {"AZ@[`{09", "AZ09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OczyscNumerVAT(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(ViesWindow, ComponentsAndDefaults)
{
    TForm_CheckNIPeu form;
    EXPECT_EQ(form.objectName(), QStringLiteral("Form_CheckNIPeu"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Komisja Europejska - Potwierdzenie numeru VAT (VIES)"));
    // 94 pixels is the height with the trace panel hidden; showing the panel makes it 300, as
    // later tests check.
    EXPECT_EQ(form.size(), QSize(431, 94));
    // The title bar offers closing only: neither minimize nor maximize.
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);

    // Every component under its name.
    for (const char* name : {"PanelTop", "button_checkVAT", "Label2", "cb_Odpowiedz", "ed_CountryCode", "ed_NIP",
                             "Label1", "PanelTrace", "Memo_Res", "sb_Trace", "chb_Message"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromUtf8(name)), nullptr) << name;

    EXPECT_EQ(form.ed_CountryCode->currentText(), QStringLiteral("PL-Polska"));
    // "FR-Francja " and "HR-Chorwacja " end in a space and are expected exactly so; index 11 is
    // the French item, used again further down.
    EXPECT_EQ(comboItems(form.ed_CountryCode),
              (QStringList{"AT-Austria", "BE-Belgia",    "BG-Bułgaria", "CY-Cypr",       "CZ-Czechy",
                           "DE-Niemcy",  "DK-Dania",     "EE-Estonia",  "EL-Grecja",     "ES-Hiszpania",
                           "FI-Finlandia", "FR-Francja ", "GB-Wielka Brytania", "HR-Chorwacja ", "HU-Węgry",
                           "IE-Irlandia", "IT-Włochy",   "LT-Litwa",    "LU-Luksemburg", "LV-Łotwa",
                           "MT-Malta",   "NL-Holandia",  "PL-Polska",   "PT-Portugalia", "RO-Rumunia",
                           "SE-Szwecja", "SI-Słowenia",  "SK-Słowacja"}));
    EXPECT_TRUE(form.ed_CountryCode->isEditable());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Kod kraju"));
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_EQ(form.Label1->buddy(), form.ed_CountryCode);

    EXPECT_TRUE(form.ed_NIP->text().isEmpty());
    EXPECT_EQ(form.ed_NIP_EditLabel->text(), QStringLiteral("NIP"));
    EXPECT_TRUE(form.ed_NIP_EditLabel->font().bold());
    EXPECT_EQ(form.ed_NIP_EditLabel->buddy(), form.ed_NIP);
    // The NIP field's background takes the form's tooltip background colour.
    EXPECT_EQ(form.ed_NIP->palette().color(QPalette::Base), form.palette().color(QPalette::ToolTipBase));

    EXPECT_EQ(form.button_checkVAT->text(), QStringLiteral("Sprawdź"));
    EXPECT_TRUE(form.button_checkVAT->isDefault());

    EXPECT_EQ(form.Label2->text(), QStringLiteral("Uzyskana odpowiedź"));
    EXPECT_EQ(form.Label2->buddy(), form.cb_Odpowiedz);
    EXPECT_EQ(comboItems(form.cb_Odpowiedz),
              (QStringList{"Płatnik zarejestrowany (ok)", "brak odczytu", "Płatnik NIE zarejestrowany",
                           "Błąd połączenia/serwera", "Inny błąd ...", "Błędny numer NIP"}));
    // The answer starts on its second item, not the first.
    EXPECT_EQ(form.cb_Odpowiedz->currentIndex(), 1);
    EXPECT_EQ(form.cb_Odpowiedz->currentText(), QStringLiteral("brak odczytu"));
    EXPECT_FALSE(form.cb_Odpowiedz->isEnabled());
    // Disabled, yet its text is not greyed.
    const QPalette answer = form.cb_Odpowiedz->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        EXPECT_EQ(answer.color(QPalette::Disabled, role), answer.color(QPalette::Active, role)) << role;

    EXPECT_EQ(form.chb_Message->text(), QStringLiteral("Komunikuj"));
    EXPECT_FALSE(form.chb_Message->isChecked());
    EXPECT_EQ(form.sb_Trace->text(), QStringLiteral("Un/Trace"));
    EXPECT_EQ(form.sb_Trace->toolTip(), QStringLiteral("Otwiera okienko ze śledzeniem przebiegu weryfikacji"));
    // NoFocus keeps the trace button out of the Tab order.
    EXPECT_EQ(form.sb_Trace->focusPolicy(), Qt::NoFocus);

    EXPECT_TRUE(form.PanelTrace->isHidden());
    // Trace() follows the panel: false while it is hidden.
    EXPECT_FALSE(form.Trace());
    // The memo starts with a single header line; later entries are appended below it.
    EXPECT_EQ(MemoLines(form.Memo_Res), QStringList{QStringLiteral("Result:")});
    EXPECT_EQ(form.Memo_Res->accessibleName(), QStringLiteral("Memo_Res"));
    EXPECT_TRUE(form.Firma.isEmpty());
}

// The panels must not keep the window's font from the controls on them: with a desktop
// font of another family and a larger size, every control still takes the window's.
TEST_F(ViesWindow, EveryControlShowsInTheWindowsFont)
{
    // A serif 11-point application font that differs from Tahoma 8 in both family and size, so any
    // control that takes the application's font instead of the window's shows up.
    const ScopedApplicationFont desktop(QFont(QStringLiteral("DejaVu Serif"), 11));
    TForm_CheckNIPeu form;
    // The trace panel is opened first so its memo is checked too.
    form.sb_TraceClick();
    form.show();
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form.font().pointSize(), 8);
    // Expects the names of the controls whose font differs from the window's; none should be
    // listed.
    EXPECT_EQ(WidgetsOffWindowFont(&form), QStringList{});
    // The captions keep their bold face.
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_TRUE(form.ed_NIP_EditLabel->font().bold());
}

// Each panel is bevelled on its left and top edges only.
TEST_F(ViesWindow, PanelsShowALightLineOnTheirLeftAndTopEdges)
{
    TForm_CheckNIPeu form;
    form.sb_TraceClick();
    form.show();
    for (QFrame* panel : {form.PanelTop, form.PanelTrace}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        const QImage image = panel->grab().toImage();
        const int w = image.width(), h = image.height();
        const QString light = panel->palette().color(QPalette::Light).name();
        // Unless Light differs from Window, the pixel checks below could not tell a line from the
        // plain background.
        ASSERT_NE(light, panel->palette().color(QPalette::Window).name());
        // The lines run the whole edge and are one pixel wide.
        for (const QPoint edge : {QPoint(0, h / 2), QPoint(0, h - 1), QPoint(w / 2, 0), QPoint(w - 1, 0)})
            EXPECT_EQ(image.pixelColor(edge).name(), light) << edge.x() << "," << edge.y();
        // The right and bottom edges carry no light line, and column 1 and row 1 show it is only
        // one pixel wide.
        for (const QPoint inside : {QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(1, h / 2), QPoint(w / 2, 1)})
            EXPECT_NE(image.pixelColor(inside).name(), light) << inside.x() << "," << inside.y();
    }
}

TEST_F(ViesWindow, TabOrderRunsThroughTheInputs)
{
    TForm_CheckNIPeu form;
    // Walk the focus chain from the country field and note the order of our inputs.
    QStringList order;
    QWidget* w = form.ed_CountryCode;
    // The chain is circular, so the walk stops after 50 steps or once all five inputs are found,
    // and repeats are skipped.
    for (int i = 0; i < 50 && order.size() < 5; ++i, w = w->nextInFocusChain()) {
        const QString name = w->objectName();
        if ((name == "ed_CountryCode" || name == "ed_NIP" || name == "button_checkVAT" || name == "cb_Odpowiedz" ||
             name == "chb_Message") &&
            !order.contains(name))
            order << name;
    }
    EXPECT_EQ(order, (QStringList{"ed_CountryCode", "ed_NIP", "button_checkVAT", "cb_Odpowiedz", "chb_Message"}));

    // Tab in the trace memo moves on to the next input rather than writing a tab.
    form.sb_TraceClick();
    form.show();
    form.activateWindow();
    // Focus only moves inside an active window; without this wait setFocus may not take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Memo_Res->setFocus();
    ASSERT_TRUE(form.Memo_Res->hasFocus());
    QTest::keyClick(form.Memo_Res, Qt::Key_Tab);
    EXPECT_FALSE(form.Memo_Res->hasFocus());
    // Focus wraps from the memo to the country field, so the memo comes last in the chain; the
    // unchanged memo shows no tab was written.
    EXPECT_TRUE(form.ed_CountryCode->hasFocus());
    EXPECT_EQ(MemoLines(form.Memo_Res), QStringList{QStringLiteral("Result:")});
}

TEST_F(ViesWindow, CountryFieldTakesTwoTypedCharactersButShowsItemsInFull)
{
    TForm_CheckNIPeu form;
    form.show();
    QLineEdit* edit = form.ed_CountryCode->lineEdit();
    ASSERT_NE(edit, nullptr);

    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("pla"));
    // The third typed character is refused, the letters keep their case and the list does not
    // complete "pl" to an item.
    EXPECT_EQ(form.ed_CountryCode->currentText(), QStringLiteral("pl"));  // no completion, no capitals

    form.ed_CountryCode->setCurrentIndex(11);
    // An item chosen by the program is shown in full, though it is longer than two characters.
    EXPECT_EQ(form.ed_CountryCode->currentText(), QStringLiteral("FR-Francja "));

    // A long text cannot grow by typing, but can be shortened.
    edit->setText(QStringLiteral("PL-Polska"));
    // Moves the cursor to the end without selecting, so the X is an insertion into a
    // nine-character text and is refused.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->text(), QStringLiteral("PL-Polska"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("PL-Polsk"));
    edit->selectAll();
    // With the whole text selected, typing replaces it, since the result fits in two characters.
    QTest::keyClicks(edit, QStringLiteral("de"));
    EXPECT_EQ(edit->text(), QStringLiteral("de"));
}

// The operator's edits of the country field behave as in a field of at most two
// characters: what is typed or pasted is cut to what still fits, an edit of which nothing
// fits changes nothing, and a long text that the program put there can still be
// shortened.
TEST_F(ViesWindow, CountryFieldCutsTypedAndPastedTextToTwoCharacters)
{
    TForm_CheckNIPeu form;
    form.show();
    QLineEdit* edit = form.ed_CountryCode->lineEdit();
    ASSERT_NE(edit, nullptr);

    enum How { Type, Paste, Press };
    enum class PasteBy { Keys, Menu };
    const struct Case {
        const char* what;
        QString before;
        // Cases for the two-character rule. "Paste before one character": the field holds "P", one
        // place is left, so only "D" of "DE-Niemcy" goes in at the cursor, giving "DP" with the
        // cursor at 1. "Paste over the end, leaving three": removing the selection leaves "PL-",
        // already three characters, so nothing fits and text and cursor stay as they were, at 9.
        int selectionStart, selectionLength;  // a length of 0: the cursor at selectionStart
        How how;
        QString input;  // typed or pasted
        Qt::Key key;    // pressed
        QString after;
        int cursor;
    } cases[] = {
        {"paste into the empty field", "", 0, 0, Paste, "DE-Niemcy", {}, "DE", 2},
        {"paste after one character", "P", 1, 0, Paste, "DE-Niemcy", {}, "PD", 2},
        {"paste before one character", "P", 0, 0, Paste, "DE-Niemcy", {}, "DP", 1},
        {"paste that fits", "P", 1, 0, Paste, "D", {}, "PD", 2},
        {"paste that ends as the field does", "L", 1, 0, Paste, "PL", {}, "LP", 2},
        {"paste over the whole long text", "PL-Polska", 0, 9, Paste, "DE-Niemcy", {}, "DE", 2},
        {"paste over the whole long text, same beginning", "PL-Polska", 0, 9, Paste, "PL-Niemcy", {}, "PL", 2},
        {"paste over the whole short text", "P", 0, 1, Paste, "DE-Niemcy", {}, "DE", 2},
        {"paste over all but the first character", "PL-Polska", 1, 8, Paste, "DE-Niemcy", {}, "PD", 2},
        {"paste over the end, leaving three", "PL-Polska", 3, 6, Paste, "DE", {}, "PL-Polska", 9},
        {"paste at the end of a long text", "PL-Polska", 9, 0, Paste, "DE", {}, "PL-Polska", 9},
        {"paste at the end of a full field", "PL", 2, 0, Paste, "DE", {}, "PL", 2},
        {"typing into the empty field", "", 0, 0, Type, "dex", {}, "de", 2},
        {"typing at the end of a long text", "PL-Polska", 9, 0, Type, "x", {}, "PL-Polska", 9},
        {"typing in the middle of a long text", "PL-Polska", 3, 0, Type, "x", {}, "PL-Polska", 3},
        {"typing over the beginning, leaving six", "PL-Polska", 0, 3, Type, "x", {}, "PL-Polska", 3},
        {"typing over the whole long text", "PL-Polska", 0, 9, Type, "dex", {}, "de", 2},
        {"backspace in a long text", "PL-Polska", 3, 0, Press, "", Qt::Key_Backspace, "PLPolska", 2},
        {"delete in a long text", "PL-Polska", 0, 0, Press, "", Qt::Key_Delete, "L-Polska", 0},
        {"delete the selected end of a long text", "PL-Polska", 3, 6, Press, "", Qt::Key_Delete, "PL-", 3},
    };
    for (const Case& c : cases) {
        // A paste goes by Ctrl+V and by the context menu.
        for (const PasteBy by : {PasteBy::Keys, PasteBy::Menu}) {
            // The menu pass is run only for paste cases; typing and key presses go through once.
            if (c.how != Paste && by == PasteBy::Menu)
                continue;
            SCOPED_TRACE(std::string(c.what) + (by == PasteBy::Menu ? ", from the menu" : ""));
            // Each pass starts from its own text; the cursor or selection is set after setText,
            // which moves the cursor to the end.
            edit->setText(c.before);
            if (c.selectionLength > 0)
                edit->setSelection(c.selectionStart, c.selectionLength);
            else
                edit->setCursorPosition(c.selectionStart);
            switch (c.how) {
            case Type:
                QTest::keyClicks(edit, c.input);
                break;
            case Paste:
                QGuiApplication::clipboard()->setText(c.input);
                // Stops the case on a platform without a working clipboard instead of comparing
                // against a stale paste.
                ASSERT_EQ(QGuiApplication::clipboard()->text(), c.input);  // the platform keeps a clipboard
                if (by == PasteBy::Keys)
                    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                else
                    pasteFromContextMenu(edit);
                break;
            case Press:
                QTest::keyClick(edit, c.key);
                break;
            }
            EXPECT_EQ(edit->text(), c.after);
            EXPECT_EQ(edit->cursorPosition(), c.cursor);
        }
    }
}

TEST_F(ViesWindow, TraceButtonSwitchesThePanelAndKeepsEntries)
{
    TForm_CheckNIPeu form;
    form.show();
    // While tracing is off, entries are dropped rather than kept for later.
    form.TraceStr(QStringLiteral("not traced"));
    EXPECT_EQ(MemoLines(form.Memo_Res), QStringList{QStringLiteral("Result:")});

    QTest::mouseClick(form.sb_Trace, Qt::LeftButton);
    EXPECT_TRUE(form.Trace());
    EXPECT_TRUE(form.PanelTrace->isVisible());
    EXPECT_EQ(form.size(), QSize(431, 300));
    form.TraceStr(QStringLiteral("first"));
    // A carriage return splits an entry into two memo lines.
    form.TraceStr(QStringLiteral("two\rlines"));

    QTest::mouseClick(form.sb_Trace, Qt::LeftButton);
    EXPECT_FALSE(form.Trace());
    // Closing the panel restores the short height but keeps everything written in the memo.
    EXPECT_EQ(form.size(), QSize(431, 94));
    EXPECT_EQ(MemoLines(form.Memo_Res), (QStringList{"Result:", "first", "two", "lines"}));
}

TEST_F(ViesWindow, TraceHoldsWhileTheWindowIsNotOnScreen)
{
    TForm_CheckNIPeu form;
    form.sb_TraceClick();
    // Tracing is switched and written without the window ever being shown.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.Trace());
    form.TraceStr(QStringLiteral("while hidden"));
    EXPECT_EQ(MemoLines(form.Memo_Res), (QStringList{"Result:", "while hidden"}));
}

class ViesSettings : public ::testing::Test {
protected:
    // The settings file lies in the fixture's own folder, so each test starts without stored
    // values unless it writes some.
    QString iniFile() const { return config_.file(QStringLiteral("PotwierdzenieVIES.ini")); }
    // The stored values of the window, as any INI reader sees them.
    QVariant stored(const QString& key) const
    {
        QSettings ini(iniFile(), QSettings::IniFormat);
        // Reads through QSettings in INI format, independent of the form, with every key under the
        // Form_CheckNIPeu group.
        return ini.value(QStringLiteral("Form_CheckNIPeu/") + key);
    }

    OwnConfigDir config_;
};

TEST_F(ViesSettings, FileIsInTheUserConfigFolder)
{
    EXPECT_EQ(ViesSettingsFileName(), iniFile());
}

TEST_F(ViesSettings, ShownWindowWritesLocationAndTwoPropertiesAtTheEnd)
{
    {
        TForm_CheckNIPeu form;
        form.show();
        form.sb_TraceClick();
        form.chb_Message->setChecked(true);
        form.move(120, 80);
        form.close();
        // Closing alone writes nothing; the file appears only once the form is destroyed at the
        // end of this block.
        EXPECT_FALSE(QFile::exists(iniFile()));  // written only when the store goes
    }
    ASSERT_TRUE(QFile::exists(iniFile()));
    // Booleans are written as the text "True", and only the position is stored: no size and no
    // window state.
    EXPECT_EQ(stored(QStringLiteral("PanelTrace.Visible")).toString(), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("chb_Message.Checked")).toString(), QStringLiteral("True"));
    EXPECT_EQ(stored(QStringLiteral("Left")).toInt(), 120);
    EXPECT_EQ(stored(QStringLiteral("Top")).toInt(), 80);
    EXPECT_FALSE(stored(QStringLiteral("Width")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("Height")).isValid());
    EXPECT_FALSE(stored(QStringLiteral("WindowState")).isValid());
}

TEST_F(ViesSettings, StoredValuesApplyAtTheFirstShowing)
{
    // "yes" and "Y" are both read as true.
    WriteFileBytes(iniFile(), "[Form_CheckNIPeu]\nPanelTrace.Visible=yes\nchb_Message.Checked=Y\n");
    TForm_CheckNIPeu form;
    // Before the first showing the window has its defaults: a check then traces nothing.
    EXPECT_FALSE(form.Trace());
    EXPECT_FALSE(form.chb_Message->isChecked());

    form.show();
    EXPECT_TRUE(form.Trace());
    EXPECT_TRUE(form.chb_Message->isChecked());
    // The stored visible trace panel also brings the taller size.
    EXPECT_EQ(form.size(), QSize(431, 300));
}

TEST_F(ViesSettings, WindowNeverShownWritesNothing)
{
    const QByteArray before = "[Form_CheckNIPeu]\nPanelTrace.Visible=True\nchb_Message.Checked=True\nLeft=5\n";
    WriteFileBytes(iniFile(), before);
    {
        RecordingUi ui;
        TForm_CheckNIPeu form;
        // A loopback port with nothing listening, so the check fails locally instead of reaching a
        // real service.
        form.ServiceURL = QStringLiteral("http://127.0.0.1:%1/").arg(RefusedLoopbackPort());
        form.sb_TraceClick();
        form.chb_Message->setChecked(true);
        form.SprawdzNIPeu(QStringLiteral("PL"), QStringLiteral("1"), false);
    }
    // A form that was never shown leaves an existing file byte for byte as it was, despite the
    // changed switches and a check.
    EXPECT_EQ(ReadFileBytes(iniFile()), before);

    QFile::remove(iniFile());
    { TForm_CheckNIPeu form; }
    EXPECT_FALSE(QFile::exists(iniFile()));
}

TEST_F(ViesSettings, FirstShowingTakesTheStoredLocationOrCentresOverTheOwner)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    {
        TForm_CheckNIPeu form(&owner);
        form.show();
        // With no stored place the window is centred over its owner; two pixels allow for rounding
        // when the sizes differ by an odd amount.
        EXPECT_LE((form.geometry().center() - owner.geometry().center()).manhattanLength(), 2);
    }

    const int ppi = qRound(owner.screen()->logicalDotsPerInch());
    // PixelsPerInch matches the screen's logical value, so the stored Left and Top are expected to
    // be used exactly as written.
    WriteFileBytes(iniFile(), QStringLiteral("[Form_CheckNIPeu]\nPixelsPerInch=%1\nLeft=300\nTop=200\n").arg(ppi).toUtf8());
    TForm_CheckNIPeu form(&owner);
    form.show();
    EXPECT_EQ(form.pos(), QPoint(300, 200));
}

TEST_F(ViesSettings, LaterShowingsKeepThePlace)
{
    TForm_CheckNIPeu form;
    form.show();
    // As the operator drags it: the window manager moves it, the program did not.
    form.move(200, 150);
    // move() marks the window as moved by the program; clearing that mark makes it look like a
    // window-manager move, and the place still survives hiding and showing again.
    form.setAttribute(Qt::WA_Moved, false);
    form.hide();
    form.show();
    EXPECT_EQ(form.pos(), QPoint(200, 150));
}
