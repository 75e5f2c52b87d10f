# Palette files: one per published colour map in the shared data folder, converted by
# tools/palettes into include/palettes/, which the program copies into the user's folder on its
# first start; the maps' licences and the palettes' source list go into doc/palettes/.
add_library(palette_conversion STATIC
    "${CMAKE_SOURCE_DIR}/tools/palettes/PaletteConversion.cpp"
    "${CMAKE_SOURCE_DIR}/tools/palettes/PaletteConversion.h")
target_include_directories(palette_conversion PUBLIC "${CMAKE_SOURCE_DIR}/tools/palettes")
target_link_libraries(palette_conversion PUBLIC quelara)
add_executable(palettes "${CMAKE_SOURCE_DIR}/tools/palettes/palettes.cpp")
target_link_libraries(palettes PRIVATE palette_conversion)

set(palettes_source "${QUELARA_SHARED_DATA}/palettes")
set(palettes_inputs "")
foreach(name IN ITEMS thermal haline solar ice oxy deep dense algae matter turbid speed balance delta)
    list(APPEND palettes_inputs "${palettes_source}/cmocean/${name}-rgb.txt")
endforeach()
list(APPEND palettes_inputs "${palettes_source}/cmocean/LICENSE.txt" "${palettes_source}/viridisLite/optionD.csv"
    "${palettes_source}/viridisLite/optionH.csv" "${palettes_source}/viridisLite/LICENSE")
set(palettes_dir "${QUELARA_INSTALL_DIR}/include/palettes")
set(palettes_doc "${QUELARA_INSTALL_DIR}/doc/palettes")
set(palettes_outputs "${palettes_doc}/SOURCES.txt" "${palettes_doc}/cmocean-LICENSE.txt"
    "${palettes_doc}/viridisLite-LICENSE.txt")
foreach(name IN ITEMS Thermal Haline Solar Ice Oxygen Deep Dense Algae Matter Turbid Speed Balance Delta Viridis Turbo)
    list(APPEND palettes_outputs "${palettes_dir}/${name}.pal")
endforeach()
add_custom_command(
    OUTPUT ${palettes_outputs}
    COMMAND palettes "${palettes_source}" "${palettes_dir}" "${palettes_doc}"
    DEPENDS palettes ${palettes_inputs}
    COMMENT "Converting the published colour maps into palettes"
    VERBATIM)
add_custom_target(palette_files DEPENDS ${palettes_outputs})
add_dependencies(reference_data palette_files)
