#pragma once

#include <QByteArray>

// A World Ocean Database netCDF file in the contiguous ragged layout, as CDL for ncgen.
// Three casts of 3, 0 and 5 depth rows; temperature stored as short with rows 2, 0, 4, salinity
// as double; investigators 2, 0 and 1.
inline QByteArray wodCdl(const QByteArray& source = "World Ocean Database", const QByteArray& featureType = "Profile",
                         const QByteArray& accessNo
                         = "    int Access_no(casts) ;\n        Access_no:_FillValue = -99999 ;\n")
{
    QByteArray cdl = R"(netcdf wod {
dimensions:
    casts = 3 ;
    z_obs = 8 ;
    Temperature_obs = 6 ;
    strnlensmall = 8 ;
    strnlen = 12 ;
    numberofpis = 3 ;
variables:
    char country(casts, strnlensmall) ;
    char WOD_cruise_identifier(casts, strnlensmall) ;
    int wod_unique_cast(casts) ;
    float lat(casts) ;
    float lon(casts) ;
    double time(casts) ;
        time:units = "days since 1770-01-01 00:00:00 UTC" ;
)" + accessNo
        + R"(    int Orig_Stat_Num(casts) ;
        Orig_Stat_Num:_FillValue = -99999 ;
    float Bottom_Depth(casts) ;
        Bottom_Depth:_FillValue = -99999.f ;
    char Platform(casts, strnlen) ;
    char Temperature_Instrument(casts, strnlen) ;
    char Salinity_Method(casts, strnlen) ;
    char Oxygen_Method(casts, strnlen) ;
    float z(z_obs) ;
    byte z_WODflag(z_obs) ;
        z_WODflag:_FillValue = -127b ;
    int z_row_size(casts) ;
        z_row_size:sample_dimension = "z_obs" ;
    short Temperature(Temperature_obs) ;
        Temperature:_FillValue = -9999s ;
    byte Temperature_WODflag(Temperature_obs) ;
    int Temperature_row_size(casts) ;
    double Salinity(z_obs) ;
    int Salinity_row_size(casts) ;
    char Primary_Investigator(numberofpis, strnlen) ;
    char Primary_Investigator_VAR(numberofpis, strnlensmall) ;
    int Primary_Investigator_rowsize(casts) ;

// global attributes:
    :source = ")"
        + source + R"(" ;
    :featureType = ")"
        + featureType + R"(" ;
data:
    country = "US", "XX", "" ;
    WOD_cruise_identifier = "US012345", "", "" ;
    wod_unique_cast = 1001, 1002, 1003 ;
    lat = 61.5, 0, -45.25 ;
    lon = -172.25, 0, _ ;
    time = 0.5, 1, 0 ;
    Orig_Stat_Num = 17, 18, _ ;
    Bottom_Depth = 4567.8, _, _ ;
    Platform = "R/V ONE", "", "" ;
    Temperature_Instrument = "XBT", "", "" ;
    Salinity_Method = "", "", "CTD-S" ;
    Oxygen_Method = "Winkler", "", "" ;
    z = 0, 10, 20, 0, 5, 10, 15, 20 ;
    z_WODflag = 0, 3, _, 0, 0, 0, 0, 1 ;
    z_row_size = 3, 0, 5 ;
    Temperature = 10, 11, 20, 21, -9999, 23 ;
    Temperature_WODflag = 0, 1, 2, 3, 4, 5 ;
    Temperature_row_size = 2, 0, 4 ;
    Salinity = 35.125, 35.25, 35.5, 34, 34.1, 34.2, 34.3, 34.4 ;
    Salinity_row_size = 3, 0, 5 ;
    Primary_Investigator = "ALPHA", "BETA", "GAMMA" ;
    Primary_Investigator_VAR = "T", "S", "O" ;
    Primary_Investigator_rowsize = 2, 0, 1 ;
)";
    if (!accessNo.isEmpty())
        cdl += "    Access_no = 123, _, 7 ;\n";
    return cdl + "}\n";
}
