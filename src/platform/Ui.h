#pragma once
// The seam between the windows and the desktop: message boxes, the beep, the hourglass
// cursor, sleeping, the clock, handling pending window messages and the file dialogs.
// The real implementation talks to Qt; tests install a recording one with a fake clock.

#include <QDateTime>
#include <QString>

class QWidget;

// The application's title: the caption of every plain message box and of the error box.
inline const QString kApplicationTitle = QStringLiteral("Pellunar Tester");

// Flags of the application's MessageBox: an OK button with no icon, an error icon or an
// information icon.
enum MessageBoxFlags : int { MB_OK = 0x00, MB_ICONERROR = 0x10, MB_ICONINFORMATION = 0x40 };

class Ui {
public:
    virtual ~Ui() = default;

    // A plain message box: the text, an OK button, no icon, captioned kApplicationTitle.
    virtual void ShowMessage(const QString& text) = 0;
    // The application's MessageBox with its own caption and flags (MessageBoxFlags).
    virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
    // The application's error box for errors that escape a handler: error icon,
    // caption kApplicationTitle.
    virtual void ShowError(const QString& text) = 0;
    virtual void Beep() = 0;
    // Shows (true) or takes away (false) the hourglass cursor over the whole application.
    virtual void SetHourglass(bool on) = 0;
    // Blocks the thread; no window messages are handled meanwhile.
    virtual void Sleep(int milliseconds) = 0;
    virtual QDateTime Now() = 0;
    // Handles the window messages pending at this moment.
    virtual void ProcessMessages() = 0;
    // The file dialogs; an empty result means the operator cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& title) = 0;
    virtual QString GetSaveFileName(QWidget* parent, const QString& title,
                                    const QString& defaultSuffix) = 0;
};

// The Ui in use: the desktop one unless a test installed another.
Ui& ui();
// Installs a Ui (tests); nullptr puts the desktop one back. The caller keeps ownership.
void setUi(Ui* replacement);

// The desktop implementation over Qt.
class DesktopUi : public Ui {
public:
    void ShowMessage(const QString& text) override;
    int MessageBox(const QString& text, const QString& caption, int flags) override;
    void ShowError(const QString& text) override;
    void Beep() override;
    void SetHourglass(bool on) override;
    void Sleep(int milliseconds) override;
    QDateTime Now() override;
    void ProcessMessages() override;
    QString GetOpenFileName(QWidget* parent, const QString& title) override;
    QString GetSaveFileName(QWidget* parent, const QString& title,
                            const QString& defaultSuffix) override;
};

// Texts keep their CRs and LFs as the system writes them; for display each CR LF, lone CR
// or lone LF becomes one line break.
QString DisplayText(const QString& text);

// Shows the hourglass for the lifetime of the object, so that every path out of a send
// (errors included) restores the default cursor.
class HourglassCursor {
public:
    HourglassCursor() { ui().SetHourglass(true); }
    ~HourglassCursor() { restore(); }
    // Restores the default cursor early (before a message box is shown).
    void restore()
    {
        if (shown_) {
            shown_ = false;
            ui().SetHourglass(false);
        }
    }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

private:
    bool shown_ = true;
};
