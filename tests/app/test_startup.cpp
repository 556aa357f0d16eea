// The real program, started headless: its main window comes up, closes like any window
// (through the window manager's close request), and the settings file is then found
// beside the executable.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include "support/TestFiles.h"
#include "support/X11Windows.h"

TEST(Startup, RunsClosesAndWritesItsSettingsBesideTheExecutable)
{
    if (!X11DisplayAvailable())
        GTEST_SKIP() << "needs an X display (scripts/test runs the tests under xvfb-run)";

    // A copy of the program in a folder of its own, so its settings land there.
    TempDir dir;
    const QString program = dir.file("pellunar-tester");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLUNAR_PROGRAM), program));
    QDir(dir.path()).mkpath("config");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    // In a sanitizer build: what system libraries keep until the end is not a leak of ours.
    env.insert("LSAN_OPTIONS", "suppressions=" + TestDataPath("sanitizer/lsan-system.supp"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));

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
