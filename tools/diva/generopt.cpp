// The DIVA mesh generator: checks the work files of a run in the working directory and writes the
// size of a triangle mesh over the domain outline, with the spacing of meshgen.prm, to fort.23 as
// three integers: inner nodes, outline nodes and triangles. Exit 2 for unreadable inputs; a domain
// too small for a single mesh cell gives no fort.23.

#include "DivaInputs.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    std::vector<double> prm;
    diva::Grid grid;
    std::vector<diva::Ring> rings;
    std::vector<double> records;
    if (!diva::readNumbers("meshgen.prm", 4, prm) || !(prm[1] > 0) || !diva::readGrid("fort.13", grid)
        || !diva::readOutline("domain.checked", rings) || !diva::readRecords("fort.20", records)) {
        std::fprintf(stderr, "generopt: missing or malformed input\n");
        return 2;
    }
    const double h = prm[1];
    double x0 = rings[0][0].x, x1 = x0, y0 = rings[0][0].y, y1 = y0;
    long outlineNodes = 0;
    for (const diva::Ring& ring : rings) {
        outlineNodes += long(ring.size());
        for (const diva::Point& p : ring) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    const long columns = long(std::floor((x1 - x0) / h)) + 1;
    const long rows = long(std::floor((y1 - y0) / h)) + 1;
    if (columns > 1000000 || rows > 1000000) {
        std::fprintf(stderr, "generopt: mesh too fine\n");
        return 2;
    }
    // Lattice nodes inside the outline, and cells with all four corners inside (two triangles each).
    long nodes = 0, triangles = 0;
    std::vector<char> below(size_t(columns), 0), here(size_t(columns), 0);
    for (long r = 0; r < rows; ++r) {
        const double y = y0 + double(r) * h;
        const std::vector<double> xs = diva::crossings(rings, y);
        for (long c = 0; c < columns; ++c) {
            here[size_t(c)] = diva::insideOnLine(xs, x0 + double(c) * h);
            nodes += here[size_t(c)];
            if (r > 0 && c > 0 && here[size_t(c)] && here[size_t(c - 1)] && below[size_t(c)] && below[size_t(c - 1)])
                triangles += 2;
        }
        below.swap(here);
    }
    if (triangles == 0) {
        std::fprintf(stderr, "generopt: the domain holds no mesh cell\n");
        return 0;
    }
    FILE* out = std::fopen("fort.23", "w");
    if (!out)
        return 3;
    std::fprintf(out, "%ld\n%ld\n%ld\n", nodes, outlineNodes, triangles);
    return std::fclose(out) == 0 ? 0 : 3;
}
