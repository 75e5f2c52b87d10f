"""Prints, for each cast of a ragged World Ocean Database netCDF file that has depth rows, one line:
cast index, wod_unique_cast, lat, lon, time in days, the number of depth rows and the temperature of
each depth row ("-" where missing), tab-separated. The reader's tests compare their stations with it."""
import sys

import netCDF4
import numpy


def main(path):
    with netCDF4.Dataset(path) as nc:
        z_rows = nc.variables["z_row_size"][:].filled(0)
        t_rows = nc.variables["Temperature_row_size"][:].filled(0)
        temperature = nc.variables["Temperature"][:]
        missing = numpy.ma.getmaskarray(temperature)
        cast_ids = nc.variables["wod_unique_cast"][:]
        lat = nc.variables["lat"][:]
        lon = nc.variables["lon"][:]
        time = nc.variables["time"][:]
        t_start = 0
        for i in range(len(z_rows)):
            n = int(z_rows[i])
            if n > 0:
                temps = []
                for k in range(n):
                    if k < t_rows[i] and not missing[t_start + k]:
                        temps.append(repr(float(temperature[t_start + k])))
                    else:
                        temps.append("-")
                print("\t".join([str(i), str(int(cast_ids[i])), repr(float(lat[i])), repr(float(lon[i])),
                                 repr(float(time[i])), str(n)] + temps))
            t_start += int(t_rows[i])


if __name__ == "__main__":
    main(sys.argv[1])
