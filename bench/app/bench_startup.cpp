// Measures, over several runs, the time from starting a program to its window being
// mapped on the X server, and the resident memory a second later while it idles; for the
// real program and for a bare Qt window. Prints the medians.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/X11Windows.h"

namespace {

// One run's measurement: startMs is the milliseconds from starting the process until its titled
// window is found, and rssKb is the VmRSS figure in kB read a second later, or -1 if it could not
// be read.
struct Sample {
    double startMs;
    long rssKb;
};

// Scans /proc/<pid>/status for the "VmRSS:" line and returns its number; e.g. "VmRSS:     51234
// kB" gives 51234. Returns -1 when the file cannot be opened or holds no such line, as after the
// process has gone.
long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Returns false only when no window with the title appeared within 30 s; startMs is filled in even
// then, rssKb only on success.
bool runOnce(const QString& program, const QString& title, Sample& sample)
{
    QTemporaryDir dir;  // settings of the real program land here, not in the build folder
    const QString copy = dir.filePath(QStringLiteral("program"));
    QFile::copy(program, copy);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forcing xcb makes the program open a real X11 window for WaitForX11Window to find, even if
    // the caller's environment names another platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    // The timer starts just before process.start(), so startMs covers process creation, loading
    // and start-up up to the window being found.
    timer.start();
    process.start(copy, {});
    const unsigned long window = WaitForX11Window(title, 30000);
    // Nanoseconds over 1e6 keep a fraction of a millisecond, e.g. 312450000 ns gives 312.45 ms.
    sample.startMs = timer.nsecsElapsed() / 1e6;
    if (!window)
        return false;
    // The program first idles for a second, so RSS is sampled after start-up rather than during
    // it.
    QThread::msleep(1000);
    sample.rssKb = residentKb(process.processId());
    RequestX11WindowClose(window);
    if (!process.waitForFinished(10000))
        process.kill();
    return true;
}

// The vector is taken by value, so sorting leaves the caller's data alone; the element at size/2
// is taken, the upper middle for even sizes: {5,1,3,2} sorts to {1,2,3,5} and index 2 gives 3.
template <class T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!X11DisplayAvailable()) {
        std::fprintf(stderr, "needs an X display (run under xvfb-run)\n");
        return 1;
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const struct {
        const char* name;
        QString program, title;
    } programs[] = {{"pellunar-tester", QStringLiteral(PELLUNAR_PROGRAM), QStringLiteral("Test NIP via GUS 0.3")},
                    {"bare Qt window", QStringLiteral(BARE_PROGRAM), QStringLiteral("Bare Qt window")}};
    std::printf("%-16s %8s %14s %12s\n", "program", "runs", "start [ms]", "idle RSS [MiB]");
    for (const auto& p : programs) {
        std::vector<double> starts;
        std::vector<long> rss;
        // A single run without a window ends the whole program with status 1, so each printed
        // median is over exactly `runs` samples.
        for (int i = 0; i < runs; ++i) {
            Sample s{};
            if (!runOnce(p.program, p.title, s)) {
                std::fprintf(stderr, "%s: window did not appear\n", p.name);
                return 1;
            }
            starts.push_back(s.startMs);
            rss.push_back(s.rssKb);
        }
        // The RSS median goes from kB to MiB by dividing by 1024, e.g. 51200 kB prints as 50.0.
        std::printf("%-16s %8d %14.1f %12.1f\n", p.name, runs, median(starts), median(rss) / 1024.0);
    }
    return 0;
}
