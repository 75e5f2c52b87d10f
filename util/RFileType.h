#pragma once

#include <QString>

// The kind of a file, told by its name: suffix, with the WHP exchange and tar-archive
// endings recognised. Answers the collection, archive and URL questions about a path.
class RFileType
{
public:
    // Values are stored and exchanged; 5, 10 and 27 are never produced.
    enum Type : qint32 {
        ASP = 0,
        CFG = 1,
        CMD = 2,
        CNV = 3,
        CSV = 4,
        GIF = 6,
        GOB = 7,
        GZ = 8,
        HTML = 9,
        JOS = 11,
        LOG = 12,
        LST = 13,
        NETCDF = 14,
        NONE = 15,
        O3X = 16,
        O4X = 17,
        COLLECTION = 18,
        OL = 19,
        PDF = 20,
        PHP = 21,
        SEC = 22,
        SHP = 23,
        SUM = 24,
        TGZ = 25,
        TXT = 26,
        GENERIC_COLLECTION = 28,
        CFL = 29,
        CID = 30,
        DOB = 31,
        HOB = 32,
        IDV = 33,
        INV = 34,
        INVENTORY = 35,
        SETTINGS = 36,
        WHP_BOTTLE = 37,
        WHP_CTD = 38,
        XML = 39,
        ZIP = 40
    };

    RFileType() = default;
    explicit RFileType(const QString& path);

    // Kind by the last suffix alone (TXT for unknown or no suffix, NONE for an empty path).
    static Type typeOf(const QString& path);
    // Refinements of CSV and GZ by the end of the name.
    static Type csvFormat(const QString& path);
    static Type gzFormat(const QString& path);

    operator Type() const { return kind; }
    bool is(Type type) const { return kind == type; }
    QString filePath() const { return path; }

    bool isArchive() const { return kind == GZ || kind == TGZ || kind == ZIP; }
    bool isCollection() const { return kind == COLLECTION || kind == GENERIC_COLLECTION; }
    bool isQel() const { return kind == COLLECTION; }
    bool isQelGenericCollection() const { return kind == GENERIC_COLLECTION; }
    bool isListFile() const { return kind == LST; }
    bool isNetCDF() const { return kind == NETCDF; }
    bool isTextFile() const { return kind == TXT; }

    // "CollectionFormat" of the file's "General" group, trimmed; empty when absent.
    // The file is only read.
    QString collectionFormatFromFile() const;
    // Only a collection description file is opened; any other kind answers false.
    bool isQelFormat(const QString& format) const;
    bool isQelCf5Collection() const;
    bool isQelCf6Collection() const;

    // A remote address: the text parsed as a URL has a host.
    bool isURL() const;
    static bool isURL(const QString& text);

private:
    QString path;
    Type kind = NONE;
};
