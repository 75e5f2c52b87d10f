#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

class QFileDevice;
class QIODevice;

// A file that could not be written, said in the words of the person who asked for it: the disk
// is full, the folder is not writable, the file is in use. The exports share these texts so that
// every failed export gives its reason alike.

// The reason for the system's error number of the failed step (errno, or the positive status
// some libraries pass on), followed by the system's own words in parentheses; the system's
// words alone for a number that is no file error. Empty for 0.
QString writeFailureReason(int error);
// True for the error numbers writeFailureReason has words of its own for.
bool isFileError(int error);
// The error number behind a failed Qt file device, found again from its error text (Qt keeps
// the text, not the number); 0 when the text names none of the file errors.
int fileDeviceError(const QFileDevice& file);
// The reason for a failed Qt file device: its error number's words, else its own error text.
QString writeFailureReason(const QFileDevice& file);

// Writes all size bytes: a short write is continued, so that a refused one leaves the system's
// reason as the device's error (a file that reaches a size limit first takes what fits).
bool writeWhole(QIODevice& device, const char* data, qint64 size);
// Writes out what a file device holds back, continued in the same way. Qt 5's QSaveFile::commit
// does not notice a short final write and would put the cut file in place: RSaveFile calls this
// first.
bool flushWhole(QFileDevice& file);

// The identity of a file on its disk, taken while it has a name: the descriptors that still refer
// to it can be found again after the name is gone.
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    bool valid = false;
};
FileIdentity fileIdentity(const QString& path);
// Points every descriptor of this process that refers to the file at the null device: a library
// that failed to close a file after a failed write lets it go, and its later writes go nowhere.
// The number of descriptors turned.
int detachDescriptors(const FileIdentity& file);
