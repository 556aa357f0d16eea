#include "support/RecordingUi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

RecordingUi::RecordingUi(bool fake) : fakeClock(fake) { setUi(this); }

RecordingUi::~RecordingUi() { setUi(nullptr); }

void RecordingUi::record(RecordedBox box)
{
    if (hourglassDepth > 0)
        hourglassWhenBoxShown = true;
    boxes.push_back(box);
    if (onBox)
        onBox(boxes.back());
}

// The plain box and the error box take no caption or flags from their caller: the box
// kind is what the code chose, and the desktop Ui gives each kind its caption and icon.
void RecordingUi::ShowMessage(const QString& text)
{
    record({RecordedBox::Plain, text, QString(), 0});
}

int RecordingUi::MessageBox(const QString& text, const QString& caption, int flags)
{
    record({RecordedBox::App, text, caption, flags});
    return 1;
}

void RecordingUi::ShowError(const QString& text)
{
    record({RecordedBox::Error, text, QString(), 0});
}

void RecordingUi::SetHourglass(bool on)
{
    if (on) {
        ++hourglassDepth;
        ++hourglassShows;
    } else {
        --hourglassDepth;
    }
}

void RecordingUi::Sleep(int milliseconds)
{
    sleeps.push_back(milliseconds);
    if (fakeClock) {
        now = now.addMSecs(milliseconds);
    } else if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
    if (onSleep)
        onSleep(milliseconds);
}

QDateTime RecordingUi::Now() { return fakeClock ? now : QDateTime::currentDateTime(); }

void RecordingUi::ProcessMessages()
{
    ++pumps;
    QCoreApplication::processEvents();
    if (onProcessMessages)
        onProcessMessages();
}

QString RecordingUi::GetOpenFileName(QWidget*, const QString& title)
{
    dialogTitles << title;
    dialogSuffixes << QString();
    if (openFileAnswers.empty())
        return {};
    QString answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
}

QString RecordingUi::GetSaveFileName(QWidget*, const QString& title, const QString& defaultSuffix)
{
    dialogTitles << title;
    dialogSuffixes << defaultSuffix;
    if (saveFileAnswers.empty())
        return {};
    QString answer = saveFileAnswers.front();
    saveFileAnswers.pop_front();
    // As the real dialog does: a name without an extension gets the default one.
    if (!answer.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(answer).suffix().isEmpty())
        answer += QLatin1Char('.') + defaultSuffix;
    return answer;
}

QStringList RecordingUi::boxTexts() const
{
    QStringList texts;
    for (const auto& box : boxes)
        texts << box.text;
    return texts;
}
