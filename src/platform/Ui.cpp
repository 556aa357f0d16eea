/*
 * Implements the Ui seam over Qt. ui() returns the installed replacement, or else a DesktopUi
 * built on first use. Every message box goes through showBox, which shows the text with
 * DisplayText's line breaks over the active window and returns 1 when OK was pressed and 0
 * otherwise.
 */
#include "platform/Ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

namespace {
DesktopUi& desktopUi()
{
    // A function-local static, built on the first call to ui() that finds no replacement
    // installed, and then kept for the rest of the run.
    static DesktopUi instance;
    return instance;
}
Ui* current = nullptr;

int showBox(const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, DisplayText(text), QMessageBox::Ok, QApplication::activeWindow());
    return box.exec() == QMessageBox::Ok ? 1 : 0;  // IDOK
}
}  // namespace

Ui& ui() { return current ? *current : desktopUi(); }
void setUi(Ui* replacement) { current = replacement; }

QString DisplayText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // CR LF must be replaced before a lone CR: "a\r\nb" becomes "a\nb", whereas the other order
    // would give "a\n\nb", an extra blank line.
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void DesktopUi::ShowMessage(const QString& text)
{
    showBox(text, kApplicationTitle, QMessageBox::NoIcon);
}

int DesktopUi::MessageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Only the icon bits 0xF0 are looked at: MB_ICONERROR | MB_OK = 0x10 gives Critical, 0x40
    // gives Information, and any other value gives no icon.
    if ((flags & 0xF0) == MB_ICONERROR)
        icon = QMessageBox::Critical;
    else if ((flags & 0xF0) == MB_ICONINFORMATION)
        icon = QMessageBox::Information;
    return showBox(text, caption, icon);
}

void DesktopUi::ShowError(const QString& text)
{
    showBox(text, kApplicationTitle, QMessageBox::Critical);
}

void DesktopUi::Beep() { QApplication::beep(); }

void DesktopUi::SetHourglass(bool on)
{
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void DesktopUi::Sleep(int milliseconds)
{
    // Zero or a negative time returns at once.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QDateTime DesktopUi::Now() { return QDateTime::currentDateTime(); }

void DesktopUi::ProcessMessages() { QCoreApplication::processEvents(); }

QString DesktopUi::GetOpenFileName(QWidget* parent, const QString& title)
{
    return QFileDialog::getOpenFileName(parent, title);
}

QString DesktopUi::GetSaveFileName(QWidget* parent, const QString& title, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog, or one with no file chosen, gives the empty string that callers read as
    // a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
