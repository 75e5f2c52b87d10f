#pragma once

// A Python peer of a benchmark: a script in bench/ run by Debian's interpreter as a child process, fed the
// benchmark's arrays through a temporary file. The script loads them, answers "ready", and then for each
// line "run" computes its result once and answers the seconds that took (by the clock, then the
// processor seconds of the process), so that the benchmark can alternate its own runs with the peer's
// on the same data. The line "write" makes it write its last result
// to the output file. The temporary folder goes with the object.

#include "PeerRuns.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchpeer {

class PythonPeer
{
public:
    // Starts script (a file name in bench/) with the input file, the output file and the extra arguments.
    PythonPeer(const char* script, const QByteArray& input, const QStringList& arguments)
    {
        if (!dir.isValid())
            return;
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return;
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Settings of this machine that slow a current numpy; and one thread, as on our side.
        environment.remove(QStringLiteral("OPENBLAS_CORETYPE"));
        environment.remove(QStringLiteral("OPENBLAS_L2_SIZE"));
        environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("1"));
        // Nothing is left in the source folder.
        environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList {QStringLiteral(QUELARA_BENCH_DIR "/") + QLatin1String(script), inputPath(),
                                   outputPath()}
                          + arguments);
        started = process.waitForStarted(10000) && answer() == "ready";
    }
    ~PythonPeer()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    bool isReady() const { return started; }

    // One run of the peer's computation: its own time in seconds, negative when it failed; its processor
    // seconds go to lastRunCpuSeconds.
    double run()
    {
        if (!started || !ask("run"))
            return -1.0;
        const QList<QByteArray> times = answer().split(' ');
        bool ok = false;
        const double seconds = times.value(0).toDouble(&ok);
        bool cpuOk = false;
        const double cpu = times.value(1).toDouble(&cpuOk);
        lastRunCpuSeconds() = cpuOk ? cpu : -1.0;
        return ok ? seconds : -1.0;
    }

    // The peer's last result, as it wrote it.
    QByteArray result()
    {
        if (!started || !ask("write") || answer() != "written")
            return QByteArray();
        QFile file(outputPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString inputPath() const { return dir.filePath(QStringLiteral("input.bin")); }
    QString outputPath() const { return dir.filePath(QStringLiteral("output.bin")); }
    bool ask(const char* line)
    {
        const QByteArray bytes = QByteArray(line) + '\n';
        return process.write(bytes) == bytes.size() && process.waitForBytesWritten(10000);
    }
    QByteArray answer()
    {
        // A run of a slow peer (the gridding one's k-d tree pairs) can take minutes on a loaded machine.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(900000))
                return QByteArray();
        }
        return process.readLine().trimmed();
    }

    QTemporaryDir dir;
    QProcess process;
    bool started = false;
};

template<typename T> void append(QByteArray& bytes, const std::vector<T>& values)
{
    bytes.append(reinterpret_cast<const char*>(values.data()), static_cast<int>(values.size() * sizeof(T)));
}

template<typename T> std::vector<T> take(const QByteArray& bytes, size_t offset, size_t count)
{
    std::vector<T> values(count);
    if (static_cast<size_t>(bytes.size()) >= offset + count * sizeof(T))
        std::copy_n(reinterpret_cast<const T*>(bytes.constData() + offset), count, values.data());
    return values;
}

// Ours, timed here as a whole, by turns with a Python peer; the processor times of both sides too.
template<typename Run> bool alternate(benchmark::State& state, PythonPeer& peer, const char* peerName, Run ours)
{
    return alternateTimed(
        state, peerName,
        [&ours] {
            const Stopwatch watch;
            ours();
            benchmark::ClobberMemory();
            return watch.stop();
        },
        [&peer] { return peer.run(); });
}

} // namespace benchpeer
