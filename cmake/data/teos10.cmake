# TEOS-10 SAAR reference tables: the published text form stays in the shared data folder; the build
# converts it into the binary form the program loads, plus a copy in the other byte order for the tests.
add_executable(teos10bin "${CMAKE_SOURCE_DIR}/tools/teos10bin/teos10bin.cpp")
target_link_libraries(teos10bin PRIVATE quelara)

set(teos10_source "${QUELARA_SHARED_DATA}/teos10/gsw_data_v3_0.dat.gz")
set(teos10_bin "${QUELARA_INSTALL_DIR}/include/teos10/gsw_data_v3_0.bin")
set(teos10_swapped "${QUELARA_INSTALL_DIR}/../testdata/teos10/gsw_data_v3_0_swapped.bin")
add_custom_command(
    OUTPUT "${teos10_bin}" "${teos10_swapped}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELARA_INSTALL_DIR}/include/teos10"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${QUELARA_INSTALL_DIR}/../testdata/teos10"
    COMMAND teos10bin "${teos10_source}" "${teos10_bin}" "${teos10_swapped}"
    DEPENDS teos10bin "${teos10_source}"
    COMMENT "Converting the TEOS-10 reference tables"
    VERBATIM)
add_custom_target(teos10_data DEPENDS "${teos10_bin}" "${teos10_swapped}")
add_dependencies(reference_data teos10_data)
