#pragma once
// A Ui for tests: records every message box, beep, cursor change, sleep and message pump,
// answers every box with OK and every file dialog from a queue, and can run the clock
// fake, so that a 30-second wait passes in microseconds.

#include <QDateTime>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "platform/Ui.h"

// A box as the code asked for it: the plain box and the error box carry only their text
// (their caption and icon are the desktop Ui's), the application's MessageBox also the
// caption and flags it was given.
struct RecordedBox {
    enum Kind { Plain, App, Error } kind;
    QString text;
    QString caption;
    int flags = 0;
};

class RecordingUi : public Ui {
public:
    // Installs itself as the Ui; the destructor puts the desktop Ui back.
    explicit RecordingUi(bool fakeClock = true);
    ~RecordingUi() override;

    void ShowMessage(const QString& text) override;
    int MessageBox(const QString& text, const QString& caption, int flags) override;
    void ShowError(const QString& text) override;
    void Beep() override { ++beeps; }
    void SetHourglass(bool on) override;
    void Sleep(int milliseconds) override;
    QDateTime Now() override;
    void ProcessMessages() override;
    QString GetOpenFileName(QWidget* parent, const QString& title) override;
    QString GetSaveFileName(QWidget* parent, const QString& title,
                            const QString& defaultSuffix) override;

    // The texts of the recorded boxes, in order.
    QStringList boxTexts() const;

    // Recorded events.
    std::vector<RecordedBox> boxes;
    int beeps = 0;
    int hourglassDepth = 0;      // shown minus restored; 0 after a balanced send
    int hourglassShows = 0;      // how often the hourglass was shown
    bool hourglassWhenBoxShown = false;  // a box was shown while the hourglass was up
    std::vector<int> sleeps;     // every Sleep, in milliseconds
    int pumps = 0;               // ProcessMessages calls

    // The fake clock: starts at a fixed moment; Sleep advances it by the time slept.
    bool fakeClock;
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0));

    // Hooks: run at each ProcessMessages, Sleep (after the clock moved) and box.
    // With a fake clock, ProcessMessages still handles real Qt events, so that
    // queued work (a click posted by a test) runs.
    std::function<void()> onProcessMessages;
    std::function<void(int)> onSleep;
    std::function<void(const RecordedBox&)> onBox;

    // Queued answers of the file dialogs (an empty text answers "cancelled").
    std::deque<QString> openFileAnswers;
    std::deque<QString> saveFileAnswers;
    QStringList dialogTitles;
    QStringList dialogSuffixes;

private:
    void record(RecordedBox box);
};
