#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>

class ZipDevicePrivate;

// A write-only device that produces a zip archive: entries are started with a name, a
// time stamp and a compression level and take their bytes through write().
class ZipDevice : public QIODevice
{
    Q_OBJECT

public:
    ZipDevice();
    ~ZipDevice() override;

    bool isSequential() const override { return true; }
    // Completes the archive (central directory and end records); nothing on a closed device.
    void close() override;

    // Modes with reading are refused; with Append an existing archive is continued,
    // otherwise the file is created or emptied.
    bool openZipFile(const QString& path, QIODevice::OpenMode openMode);
    // Leading separators are removed from name; level 0 stores the data, above 0 deflates.
    bool openNewFileInZip(const QString& name, const QDateTime& time, bool zip64, int level);
    bool closeFileInZip();
    // Adds the file dir + name (dir ends with "/") as the entry name, deflated at level 8.
    bool addFile(const QString& name, const QString& dir);
    // Status of the last archive operation; 0 is success.
    int status() const;

    // Second, minute, hour, day, month - 1 and year of dateTime.
    static void setTimeStamp(unsigned int* timeFields, const QDateTime& dateTime);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 length) override;

private:
    friend class ZipDevicePrivate;
    std::unique_ptr<ZipDevicePrivate> d;
};

// Adds the file or directory tree baseDir + name to the archive zipName (when empty: the
// path with ".zip" in place of its last suffix), entries named relative to baseDir.
// False when the archive cannot be opened or any file could not be added.
bool addToZipFile(const QString& name, const QString& baseDir, bool recursive, const QString& zipName);
