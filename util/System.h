#pragma once

#include <QString>
#include <QStringList>

// Facts about the machine and the user, outside programs and byte order.

// The host name, read once per run; "unknown_host" when the system gives none.
QString hostName();
// The user name, read once per run: QELUSER, LOGNAME, USER (a set but empty variable ends
// the search), the login name, else "unknown_user".
QString userName();
// The uncached look-up behind userName.
QString lookUpUserName();
// Threads to use for parallel work: the processors the calling thread may run on, at least 1.
int idealThreadCount();

// The boot and the process-id namespace of this run: a process id names one process only within
// both, and a host name alone does not tell apart two machines or two containers of one name.
// Empty when the system does not say.
QString processTableIdentity();
// When the process of this process table started, in clock ticks since the boot; -1 when that
// cannot be read (no such process, or a system that does not say).
qint64 processStartTicks(qint64 pid);
// Whether the process of this process table is known to be gone: no process has the id, or the
// one that has it started at another time than startTicks (the id was given again). A negative
// startTicks compares no start. A process that exists but cannot be asked counts as alive.
bool processHasEnded(qint64 pid, qint64 startTicks);

// The present end of the process's heap: what a piece of work adds to the heap lies between the
// end before it and the end after it.
quintptr heapEnd();
// Asks the kernel to back the process's heap from `from` to its end with 2 MiB pages when that
// part holds at least minimumBytes: the allocator walks a heap of hundreds of megabytes in small
// steps, and with 4 KiB pages most of them miss the processor's address cache. Only the part
// given is moved, so that the cost follows the work that made it. Best effort, false when nothing
// was asked or the kernel could not (before Linux 6.1, or huge pages turned off).
bool backHeapWithLargePages(quintptr from, qint64 minimumBytes);

// Starts program with arguments (never through a shell) as a process that outlives ours;
// an empty working directory means the current one. 0 when started, 1 when it could not start.
int spawnDetachedProcess(const QString& program, const QStringList& arguments, const QString& workingDirectory);
// Runs program with arguments (never through a shell), its standard output written to
// outputFile and input, when not empty, fed to its standard input. Waits 30 s for the start
// and 30 s for the end. Returns the exit code, 1 when it did not start, 2 when it overran and
// was killed, -1 when it crashed.
int spawnQuietProcess(const QString& program, const QStringList& arguments, const char* input,
                      const QString& outputFile, const QString& workingDirectory);

// Reverse the byte order of each of n items of 2, 4 or 8 bytes in place.
void swapBytes2(unsigned char* data, unsigned long n);
void swapBytes4(unsigned char* data, unsigned long n);
void swapBytes8(unsigned char* data, unsigned long n);
// The same for items of size 2, 4 or 8; other sizes leave the data and warn.
void swapBytes(unsigned char* data, unsigned long n, unsigned long size);
