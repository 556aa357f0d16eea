// The real program, started headless: its main window comes up, closes like any window
// (through the window manager's close request), and the settings file is then found
// beside the executable.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QXmlStreamReader>

#include <functional>

#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/X11Windows.h"

namespace {

// The environment of a program the test starts on the X display `display` (empty: the
// test's own).
QProcessEnvironment programEnvironment(const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    // In a sanitizer build: what system libraries keep until the end is not a leak of ours.
    env.insert("LSAN_OPTIONS", "suppressions=" + TestDataPath("sanitizer/lsan-system.supp"));
    return env;
}

// Starts a copy of the program in `dir`, so that its settings land there, on the X display
// `display` (empty: the test's own).
void startProgram(QProcess& process, const TempDir& dir, const QString& display = QString())
{
    const QString program = dir.file("pellunar-tester");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLUNAR_PROGRAM), program));
    QDir(dir.path()).mkpath("config");

    QProcessEnvironment env = programEnvironment(display);
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
}

}  // namespace

TEST(Startup, RunsClosesAndWritesItsSettingsBesideTheExecutable)
{
    if (!X11DisplayAvailable())
        GTEST_SKIP() << "needs an X display (scripts/test runs the tests under xvfb-run)";

    TempDir dir;
    QProcess process;
    startProgram(process, dir);

    const unsigned long window = WaitForX11Window("Test NIP via GUS 0.3", 20000);
    ASSERT_NE(window, 0u) << "the main window did not appear";
    EXPECT_FALSE(QFile::exists(dir.file("ZizeZer_Ustawienia.xml"))) << "written at the end, not before";
    EXPECT_EQ(WaitForX11Window("Komisja Europejska - Potwierdzenie numeru VAT (VIES)", 0), 0u)
        << "the VIES window exists from the start but is not on screen";

    ASSERT_TRUE(RequestX11WindowClose(window));
    ASSERT_TRUE(process.waitForFinished(20000)) << "the program did not end after its main window closed";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().right(6000).toStdString();

    QFile settings(dir.file("ZizeZer_Ustawienia.xml"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&settings);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("Configuration"));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("Form_Morvane"));
    EXPECT_FALSE(QFile::exists(dir.file("config/PotwierdzenieVIES.ini")))
        << "a window never shown in a run keeps its stored settings as they were";
}

// Under a real window manager, which frames the window only after it is shown: the main
// window opens at its own size and cannot be made smaller than 910 x 512 frame included.
TEST(Startup, UnderAWindowManagerTheMainWindowKeepsItsOuterMinimumSize)
{
    X11WindowManagerDisplay screen;
    ASSERT_TRUE(screen.Error().isEmpty()) << screen.Error().toStdString();
    TempDir dir;
    QProcess process;
    startProgram(process, dir, screen.Name());
    const unsigned long window = screen.WaitForWindow("Test NIP via GUS 0.3", 20000);
    ASSERT_NE(window, 0u) << "the main window did not appear";

    const QSize outerMinimum(910, 512);
    const auto frameSize = [](const QMargins& frame) {
        return QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    };
    // The window learns its frame a moment after the window manager put it there.
    const auto settled = [&](const std::function<bool(const X11WindowManagerDisplay::Sizes&)>& done) {
        X11WindowManagerDisplay::Sizes sizes;
        QElapsedTimer timer;
        timer.start();
        do {
            sizes = screen.WindowSizes(window);
            if (!sizes.frame.isNull() && done(sizes))
                break;
            QThread::msleep(20);
        } while (timer.elapsed() < 10000);
        return sizes;
    };

    // Its own size, grown only as far as the outer minimum asks (a frame thinner than 16
    // pixels across leaves 894 short of it).
    const auto opened = [&](const X11WindowManagerDisplay::Sizes& s) {
        return QSize(894, 504).expandedTo(outerMinimum - frameSize(s.frame));
    };
    X11WindowManagerDisplay::Sizes sizes = settled([&](const auto& s) {
        return s.minimum + frameSize(s.frame) == outerMinimum && s.client == opened(s);
    });
    ASSERT_FALSE(sizes.frame.isNull()) << "the window manager framed the window";
    const QSize frame = frameSize(sizes.frame);
    EXPECT_EQ(sizes.minimum + frame, outerMinimum);
    EXPECT_EQ(sizes.client, opened(sizes));

    // Dragged smaller, it stops at the outer minimum.
    screen.RequestResize(window, QSize(300, 200));
    sizes = settled([&](const auto& s) { return s.client.height() != 504; });
    EXPECT_EQ(sizes.client + frame, outerMinimum);

    process.kill();
    process.waitForFinished(10000);
}

// The windows' placement by their frames (tests/app/on_window_manager.cpp), in a process of
// its own on a display with a window manager.
TEST(Startup, UnderAWindowManagerWindowsArePlacedByTheirFrames)
{
    X11WindowManagerDisplay screen;
    ASSERT_TRUE(screen.Error().isEmpty()) << screen.Error().toStdString();
    QProcess process;
    QProcessEnvironment env = programEnvironment(screen.Name());
    // In a sanitizer build: on an X display the embedded browser loads Mesa's software GL
    // driver and unloads it before the end, and what the driver keeps can then no longer be
    // named, nor suppressed. The windows' code is leak-checked by the headless tests.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(PELLUNAR_ON_WINDOW_MANAGER), {});
    ASSERT_TRUE(process.waitForFinished(120000)) << "the placement cases did not end";
    const QString output = QString::fromLocal8Bit(process.readAll());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.right(8000).toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ]") && !output.contains("[  PASSED  ] 0 tests"))
        << output.right(8000).toStdString();
}
