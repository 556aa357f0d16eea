// The form storage: values of a window kept in an INI or XML file between runs, applied at
// the first showing, taken when the window closes, written whole when the store goes.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <functional>
#include <memory>

#include "platform/FormStorage.h"
#include "support/TestFiles.h"

namespace {

// A small window with one component of each stored kind.
struct Window : QDialog {
    // Builds one component of each stored kind; each object name is the part before the dot in a
    // kProps entry, so the tests read and write the stored values under those names.
    Window()
    {
        // The window's object name is the section (INI) or group (XML) the tests look for, as in
        // "[Form_Test]".
        setObjectName("Form_Test");
        spin = new QSpinBox(this);
        spin->setObjectName("ed_for");
        // The range holds every value the tests store (7, 42, 43); 10 is the value they expect
        // when nothing is applied or the stored text is not a number.
        spin->setRange(1, 100);
        spin->setValue(10);
        edit = new QLineEdit("default", this);
        edit->setObjectName("ed_WWW");
        trace = new QPlainTextEdit(this);
        trace->setObjectName("MemoTrace");
        // Hidden at first, so a stored MemoTrace.Visible=True shows as a change once the window is
        // shown.
        trace->hide();
        check = new QCheckBox(this);
        check->setObjectName("chb_Message");
    }
    QSpinBox* spin;
    QLineEdit* edit;
    QPlainTextEdit* trace;
    QCheckBox* check;
};

// Each entry is "component.Property"; each becomes one key in the window's section, for example
// ed_for.Value=42.
const QStringList kProps = {"ed_for.Value", "ed_WWW.Text", "MemoTrace.Visible", "chb_Message.Checked"};

// One run: a window with its store and form storage; `act` runs while it is shown.
template <class Fn>
void run(const QString& file, FormPlacement placement, Fn&& act, bool show = true)
{
    // Declared first, the store is destroyed last: the form storage goes at the end of the inner
    // block, then the window, and only then does the store write its file.
    AppIniFileStorage store(file);
    Window w;
    {
        // The form storage is made before the first showing, because values are applied at that
        // showing and taken when the window closes while the storage still exists.
        FormStorage storage(&w, &store, kProps, placement);
        if (show) {
            w.show();
            act(w);
            w.close();
        }
    }
}

TEST(IniFormStorage, KeepsPropertiesAndPlacementInTheWindowsSection)
{
    TempDir dir;
    const QString file = dir.file("Test.ini");
    // With this placement the test expects size and position to be written (Width, Left) and no
    // WindowState.
    run(file, FormPlacement{false, true, true}, [](Window& w) {
        w.spin->setValue(42);
        w.edit->setText("http://127.0.0.1:8/page");
        w.trace->show();
        w.check->setChecked(true);
        w.resize(640, 480);
        w.move(20, 30);
    });

    const QString text = QString::fromUtf8(ReadFileBytes(file));
    EXPECT_TRUE(text.startsWith("[Form_Test]\n")) << text.toStdString();
    // Booleans are written as True; of the placement keys only Width and Left are checked here.
    for (const char* line : {"ed_for.Value=42\n", "ed_WWW.Text=http://127.0.0.1:8/page\n",
                             "MemoTrace.Visible=True\n", "chb_Message.Checked=True\n", "Width=640\n", "Left=20\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_FALSE(text.contains("WindowState")) << "the state is not kept for this window";

    AppIniFileStorage store(file);
    Window w;
    FormStorage storage(&w, &store, kProps, FormPlacement{false, true, true});
    // Construction alone applies nothing; the stored 42 shows only after show().
    EXPECT_EQ(w.spin->value(), 10) << "nothing applied before the first showing";
    w.show();
    EXPECT_EQ(w.spin->value(), 42);
    EXPECT_EQ(w.edit->text(), "http://127.0.0.1:8/page");
    EXPECT_TRUE(w.trace->isVisible());
    EXPECT_TRUE(w.check->isChecked());
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_EQ(w.pos(), QPoint(20, 30));
}

TEST(IniFormStorage, AWindowNeverShownWritesNothing)
{
    TempDir dir;
    const QString file = dir.file("Test.ini");
    const QByteArray stored = "[Form_Test]\ned_for.Value=7\n";
    WriteFileBytes(file, stored);
    // The window is never shown, so the file must come back byte for byte as it was written.
    run(file, FormPlacement{}, [](Window&) {}, /*show=*/false);
    EXPECT_EQ(ReadFileBytes(file), stored);
}

TEST(IniFormStorage, KeepsOtherSectionsAndPassesOverWhatItCannotUse)
{
    TempDir dir;
    const QString file = dir.file("Test.ini");
    // The unusable value "not a number" leaves the spin box at 10, and 10 is what is written back
    // when the window closes; the [Other] section stays first.
    WriteFileBytes(file, "[Other]\nkey=value\n\n[Form_Test]\ned_for.Value=not a number\n");
    run(file, FormPlacement{}, [](Window& w) { EXPECT_EQ(w.spin->value(), 10); });
    const QString text = QString::fromUtf8(ReadFileBytes(file));
    EXPECT_TRUE(text.startsWith("[Other]\nkey=value\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("ed_for.Value=10\n"));

    // Text without a section holds no values; it stays ahead of the window's new section.
    WriteFileBytes(file, "garbage without a section\n\x01\x02");
    run(file, FormPlacement{}, [](Window& w) { EXPECT_EQ(w.edit->text(), "default"); });
    const QString rewritten = QString::fromUtf8(ReadFileBytes(file));
    // The text without a section is kept as it was and followed by a blank line, then the new
    // [Form_Test] section.
    EXPECT_TRUE(rewritten.startsWith("garbage without a section\n\x01\x02\n\n[Form_Test]\n"))
        << rewritten.toStdString();
}

// A file edited by hand: a byte-order mark, CR LF line ends, a comment of each kind, a
// line before the first section and one without "=", blanks around names and "=", the
// window's section and names in another case, and a section of someone else's.
const QByteArray kHandEditedIni = "\xEF\xBB\xBF; settings of the check windows\r\n"
                                  "stray line before any section\r\n"
                                  "[ form_test ]\r\n"
                                  "# days back\r\n"
                                  "ED_FOR.VALUE = 42\r\n"
                                  "ed_WWW.Text=http://127.0.0.1:8/a?b=c;d#e\r\n"
                                  "  chb_Message.Checked  =  yes  \r\n"
                                  "a line without an equals sign\r\n"
                                  "MemoTrace.Visible=True\r\n"
                                  "\r\n"
                                  "[Someone_Else]\r\n"
                                  "Key = other value\r\n";

TEST(IniFormStorage, ReadsAHandEditedFileAndKeepsWhatItDoesNotChange)
{
    TempDir dir;
    const QString file = dir.file("Test.ini");
    WriteFileBytes(file, kHandEditedIni);
    // The file's section "[ form_test ]" and key "ED_FOR.VALUE" match the window's names whatever
    // their case and blanks, and "yes" reads as checked.
    run(file, FormPlacement{false, false, false}, [](Window& w) {
        EXPECT_EQ(w.spin->value(), 42);
        EXPECT_EQ(w.edit->text(), "http://127.0.0.1:8/a?b=c;d#e");
        EXPECT_TRUE(w.check->isChecked());
        EXPECT_TRUE(w.trace->isVisible());
        w.spin->setValue(43);
    });

    const QString text = QString::fromUtf8(ReadFileBytes(file));
    SCOPED_TRACE(text.toStdString());
    // The byte-order mark is dropped, and each line is written back with its blanks around "="
    // removed and an LF end.
    EXPECT_TRUE(text.startsWith("; settings of the check windows\n")) << "the byte-order mark is not kept as text";
    for (const char* line : { "stray line before any section\n",
                             "# days back\n", "a line without an equals sign\n", "[Someone_Else]\n",
                             "Key=other value\n", "ED_FOR.VALUE=43\n"})
        EXPECT_TRUE(text.contains(line)) << line;
    // Updated where they stand, under the file's spelling, not added a second time.
    for (const char* name : {"[form_test]", "ed_for.value", "chb_message.checked", "memotrace.visible"})
        EXPECT_EQ(text.count(name, Qt::CaseInsensitive), 1) << name;
    // CR LF line ends are written back as LF alone.
    EXPECT_FALSE(text.contains('\r'));

    AppIniFileStorage again(file);
    // Lookup ignores case: the section is asked for as "Form_Test" and "someone_else" and the key
    // as "KEY", whatever the file's spelling.
    EXPECT_EQ(again.ReadInteger("Form_Test", "ed_for.Value", 0), 43);
    EXPECT_EQ(again.ReadString("Form_Test", "ed_WWW.Text", ""), "http://127.0.0.1:8/a?b=c;d#e");
    EXPECT_EQ(again.ReadString("someone_else", "KEY", ""), "other value");
}

// Files as another program or editor may leave them: each is read, and written back with
// every line it held (as UTF-8, with LF line ends).
TEST(IniFormStorage, ReadsTheEncodingsLineEndsAndHeadersAFileMayHave)
{
    // Each case gives a file's raw bytes and the lines that must appear, as UTF-8 with LF, after
    // the value is changed from 42 to 43.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList kept;
    } cases[] = {
        {"Windows-1250",
         "; ustawienia \xBF\xF3\xB3\xE6\r\n[Form_Test]\r\ned_for.Value=42\r\n[Inne]\r\nNazwa=Za\xBF\xF3\xB3\xE6\r\n",
         {"; ustawienia żółć\n", "[Inne]\nNazwa=Zażółć\n"}},
        {"CR line ends", "[Form_Test]\red_for.Value=42\r[Other]\rKey=value\r", {"[Other]\nKey=value\n"}},
        {"a comment after a header", "[Form_Test] ; the check window\ned_for.Value=42\n",
         {"[Form_Test] ; the check window\ned_for.Value=43\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const QString file = dir.file("Test.ini");
        WriteFileBytes(file, c.bytes);
        run(file, FormPlacement{false, false, false}, [](Window& w) {
            EXPECT_EQ(w.spin->value(), 42);
            w.spin->setValue(43);
        });
        const QString text = QString::fromUtf8(ReadFileBytes(file));
        SCOPED_TRACE(text.toStdString());
        for (const QString& line : c.kept)
            EXPECT_TRUE(text.contains(line)) << line.toStdString();
        // One header and one key each: the value is updated where it stands, not appended in a
        // second section.
        EXPECT_EQ(text.count("[Form_Test"), 1);
        EXPECT_EQ(text.count("ed_for.Value="), 1);
        EXPECT_TRUE(text.contains("ed_for.Value=43\n"));
    }
}

TEST(IniFormStorage, ANameIsNeverWrittenAsACommentOrASection)
{
    TempDir dir;
    const QString file = dir.file("Test.ini");
    // Each name holds a character that marks a comment, a section or the "=" in an INI file; a
    // second store must read each value back under its own name.
    const QStringList names = {"#days", "to;day", "[day]", "day=1"};
    {
        AppIniFileStorage store(file);
        for (const QString& name : names)
            store.WriteString("G", name, name);
    }
    AppIniFileStorage again(file);
    for (const QString& name : names)
        EXPECT_EQ(again.ReadString("G", name, "lost"), name) << name.toStdString();
}

// Characters an XML element name may not hold become "_": "Form Test" becomes Form_Test and "1st
// value" becomes _st_value, while the value's < and & are escaped.
TEST(XmlFormStorage, ReplacesCharactersANameMayNotHold)
{
    TempDir dir;
    const QString file = dir.file("Test.xml");
    {
        AppXMLFileStorage store(file, "Configuration");
        store.WriteString("Form Test", "1st value", "a<b&c");
    }
    const QString text = QString::fromUtf8(ReadFileBytes(file));
    EXPECT_TRUE(text.contains("<Form_Test>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<_st_value>a&lt;b&amp;c</_st_value>")) << text.toStdString();
    AppXMLFileStorage again(file, "Configuration");
    // Reading maps the name the same way, so the original spelling finds the value; "form test"
    // differs in case and is not found.
    EXPECT_EQ(again.ReadString("Form Test", "1st value", ""), "a<b&c");
    EXPECT_FALSE(again.ValueStored("form test", "1st value")) << "XML names are matched exactly";
}

TEST(XmlFormStorage, AFailedWriteLeavesTheOldFileWhole)
{
    TempDir dir;
    // A plain file stands where the folder should be: the folder cannot be made, nothing
    // can be written.
    WriteFileBytes(dir.file("sub"), "old");
    const QString file = dir.file("sub/Test.xml");
    {
        AppXMLFileStorage store(file, "Configuration");
        store.WriteString("G", "n", "v");
        EXPECT_FALSE(store.Flush());
    }
    // After the failed write no new file exists, and the file that blocked the folder keeps its
    // bytes.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ReadFileBytes(dir.file("sub")), "old");
}

TEST(FileStorage, CreatesTheMissingFolderOfItsFile)
{
    using Make = std::function<std::unique_ptr<AppStorage>(const QString&)>;
    // Both store kinds are checked the same way, each made through a factory for its file.
    const Make ini = [](const QString& f) { return std::make_unique<AppIniFileStorage>(f); };
    const Make xml = [](const QString& f) { return std::make_unique<AppXMLFileStorage>(f, "Configuration"); };
    const struct {
        const char* name;
        Make make;
    } stores[] = {{"Test.ini", ini}, {"Test.xml", xml}};
    for (const auto& c : stores) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Like a fresh account's settings folder: neither it nor its parent exists yet.
        const QString file = dir.file(QStringLiteral("config/settings/") + c.name);
        // The store is a temporary, destroyed at the end of this statement, so its file is written
        // before the existence check below.
        c.make(file)->WriteString("Form_Test", "ed_WWW.Text", "kept");
        ASSERT_TRUE(QFile::exists(file));
        // A second, fresh store reads the file from disk; "lost" would show that the value was not
        // kept.
        EXPECT_EQ(c.make(file)->ReadString("Form_Test", "ed_WWW.Text", "lost"), "kept");
    }
}

}  // namespace
