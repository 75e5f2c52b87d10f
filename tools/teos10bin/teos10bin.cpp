// Converts the published SAAR reference data (text form, optionally gzip-compressed) into the binary
// form the program loads, and optionally a copy in the opposite byte order.
#include "science/TEOS10.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void reverseBytes(unsigned char* data, size_t size)
{
    for (size_t b = 0; b < size / 2; ++b)
        std::swap(data[b], data[size - 1 - b]);
}

// Writes through a temporary file so that a failed run leaves no partial output behind.
bool writeBinary(const std::string& fileName, bool swapped)
{
    std::vector<unsigned char> bytes;
    auto append = [&](const void* data, size_t size, size_t itemSize) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t n = 0; n < size; n += itemSize) {
            unsigned char item[8];
            std::memcpy(item, p + n, itemSize);
            if (swapped)
                reverseBytes(item, itemSize);
            bytes.insert(bytes.end(), item, item + itemSize);
        }
    };
    const std::int32_t marker = 1;
    append(&marker, sizeof marker, sizeof marker);
    const size_t n2 = size_t(TEOS10::nx) * TEOS10::ny;
    const size_t n3 = n2 * TEOS10::nz;
    append(TEOS10::lons_ref.get(), TEOS10::nx * sizeof(double), sizeof(double));
    append(TEOS10::lats_ref.get(), TEOS10::ny * sizeof(double), sizeof(double));
    append(TEOS10::p_ref.get(), TEOS10::nz * sizeof(double), sizeof(double));
    append(TEOS10::ndepth_ref.get(), n2 * sizeof(double), sizeof(double));
    append(TEOS10::saar_ref.get(), n3 * sizeof(double), sizeof(double));
    append(TEOS10::delta_sa_ref.get(), n3 * sizeof(double), sizeof(double));

    const std::string temporary = fileName + ".tmp";
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
            std::fprintf(stderr, "teos10bin: cannot write %s\n", temporary.c_str());
            return false;
        }
        if (std::fflush(file.get()) != 0)
            return false;
    }
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "teos10bin: cannot create %s\n", fileName.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: teos10bin input.dat[.gz] output.bin [swapped-output.bin]\n");
        return 2;
    }
    if (!TEOS10::loadGswFile(argv[1], false)) {
        std::fprintf(stderr, "teos10bin: cannot read the reference data %s\n", argv[1]);
        return 1;
    }
    if (!writeBinary(argv[2], false))
        return 1;
    if (argc == 4 && !writeBinary(argv[3], true))
        return 1;
    return 0;
}
