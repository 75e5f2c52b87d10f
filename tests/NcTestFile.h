#pragma once

#include <QFile>
#include <QString>

#include <netcdf.h>

#include <functional>
#include <string>
#include <vector>

// A small netCDF file written with netCDF-C: dimensions, then variables over them with their
// units, axis and long_name attributes and values made by a function of the flat index.
struct NcTestVar
{
    std::string name;
    std::vector<std::string> dims;
    std::string units;
    std::string axis;
    std::function<double(size_t)> value;
    std::string longName = {};
    // Characters: the last dimension is the string length.
    bool text = false;
};

struct NcTestDim
{
    std::string name;
    size_t length;
};

// False when any step failed. Variables are doubles; a variable without a value function holds
// its flat index.
inline bool writeNcTestFile(const QString& path, const std::vector<NcTestDim>& dims, const std::vector<NcTestVar>& vars)
{
    int id = 0;
    if (nc_create(QFile::encodeName(path).constData(), NC_CLOBBER | NC_64BIT_OFFSET, &id) != NC_NOERR)
        return false;
    bool ok = true;
    std::vector<int> dimIds(dims.size());
    for (size_t d = 0; d < dims.size(); ++d)
        ok = ok && nc_def_dim(id, dims[d].name.c_str(), dims[d].length, &dimIds[d]) == NC_NOERR;
    const auto dimIndex = [&dims](const std::string& name) {
        for (size_t d = 0; d < dims.size(); ++d)
            if (dims[d].name == name)
                return int(d);
        return -1;
    };
    std::vector<int> varIds(vars.size());
    std::vector<size_t> sizes(vars.size(), 1);
    for (size_t v = 0; v < vars.size() && ok; ++v) {
        std::vector<int> ids;
        for (const std::string& name : vars[v].dims) {
            const int d = dimIndex(name);
            if (d < 0)
                return false;
            ids.push_back(dimIds[size_t(d)]);
            sizes[v] *= dims[size_t(d)].length;
        }
        ok = nc_def_var(id, vars[v].name.c_str(), vars[v].text ? NC_CHAR : NC_DOUBLE, int(ids.size()), ids.data(),
                        &varIds[v])
            == NC_NOERR;
        const auto text = [&](const char* attribute, const std::string& value) {
            return value.empty() || nc_put_att_text(id, varIds[v], attribute, value.size(), value.c_str()) == NC_NOERR;
        };
        ok = ok && text("units", vars[v].units) && text("axis", vars[v].axis) && text("long_name", vars[v].longName);
    }
    ok = ok && nc_enddef(id) == NC_NOERR;
    for (size_t v = 0; v < vars.size() && ok; ++v) {
        if (vars[v].text) {
            const std::vector<char> letters(sizes[v], 'a');
            ok = nc_put_var_text(id, varIds[v], letters.data()) == NC_NOERR;
            continue;
        }
        std::vector<double> values(sizes[v]);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = vars[v].value ? vars[v].value(i) : double(i);
        ok = nc_put_var_double(id, varIds[v], values.data()) == NC_NOERR;
    }
    return nc_close(id) == NC_NOERR && ok;
}
