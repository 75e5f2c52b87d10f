# Map resources: the single-file layer series "GlobHR", the 1-degree elevation summary and the
# 20-minute elevation grid, converted by tools/mapres from the published shorelines, rivers,
# borders and elevations. The conversion code is a library of its own so that tests can feed it
# small inputs.
add_library(mapres_conversion STATIC
    "${CMAKE_SOURCE_DIR}/tools/mapres/MapResourceConversion.cpp"
    "${CMAKE_SOURCE_DIR}/tools/mapres/MapResourceConversion.h")
target_include_directories(mapres_conversion PUBLIC "${CMAKE_SOURCE_DIR}/tools/mapres")
target_link_libraries(mapres_conversion PUBLIC quelara)
add_executable(mapres "${CMAKE_SOURCE_DIR}/tools/mapres/mapres.cpp")
target_link_libraries(mapres PRIVATE mapres_conversion)
# Every build runs the conversion, also unoptimised ones; optimised it takes a few seconds.
target_compile_options(mapres_conversion PRIVATE -O2)
target_compile_options(mapres PRIVATE -O2)

set(mapres_source "${QUELARA_SHARED_DATA}/coast")
set(mapres_inputs "")
foreach(name IN ITEMS gshhs_i.dat gshhsmeta_i.dat rivers_l.dat riversmeta_l.dat countries_l.dat
                      countriesmeta_l.dat etopo20data.gz etopo20lats.gz etopo20lons.gz COPYING COPYING.LESSER)
    list(APPEND mapres_inputs "${mapres_source}/${name}")
endforeach()
set(mapres_series "${QUELARA_INSTALL_DIR}/coast/GlobHR")
set(mapres_outputs
    "${mapres_series}/GlobHR.settings"
    "${QUELARA_INSTALL_DIR}/coast/GEBCO08_1x1_min_max_elevation.dat"
    "${QUELARA_INSTALL_DIR}/include/GEBCO_2014_6x6min_Global.nc")
set(mapres_layers World overlays/Lakes overlays/Borders_National overlays/Rivers_Major overlays/Rivers_Medium
    overlays/Rivers_Minor bathymetry/Backgrd)
foreach(depth IN ITEMS 6500 6000 5500 5000 4500 4000 3500 3000 2500 2000 1500 1250 1000 750 500 250 100 50)
    list(APPEND mapres_layers "bathymetry/${depth}m")
endforeach()
foreach(height IN ITEMS 3000 2500 2000 1500 1000 500 200 100 50)
    list(APPEND mapres_layers "topography/${height}m")
endforeach()
foreach(layer IN LISTS mapres_layers)
    list(APPEND mapres_outputs "${mapres_series}/${layer}.cdt" "${mapres_series}/${layer}.cdi")
endforeach()
add_custom_command(
    OUTPUT ${mapres_outputs}
    COMMAND mapres "${mapres_source}" "${QUELARA_INSTALL_DIR}"
    DEPENDS mapres ${mapres_inputs}
    COMMENT "Converting coastlines, rivers, borders and elevations into map resources"
    VERBATIM)
add_custom_target(map_resources DEPENDS ${mapres_outputs})
add_dependencies(reference_data map_resources)
