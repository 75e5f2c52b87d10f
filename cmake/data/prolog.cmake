# The PostScript prolog that every PostScript document embeds: the program's own file in
# resources/. The program reads it from the binary directory; the copy in include/ serves the
# tests and benchmarks that write PostScript without a main window.
set(prolog_source "${CMAKE_SOURCE_DIR}/resources/ZEVuduz4.ps")
set(prolog_targets "${QUELARA_INSTALL_DIR}/include/ZEVuduz4.ps" "${QUELARA_INSTALL_DIR}/bin/ZEVuduz4.ps")
set(prolog_commands "")
foreach(target IN LISTS prolog_targets)
    list(APPEND prolog_commands COMMAND "${CMAKE_COMMAND}" -E copy "${prolog_source}" "${target}")
endforeach()
add_custom_command(
    OUTPUT ${prolog_targets}
    ${prolog_commands}
    DEPENDS "${prolog_source}"
    COMMENT "Copying the PostScript prolog"
    VERBATIM)
add_custom_target(postscript_prolog DEPENDS ${prolog_targets})
add_dependencies(reference_data postscript_prolog)
