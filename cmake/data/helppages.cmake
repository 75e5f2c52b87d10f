# The help pages, licence and change list, the program's own, in the installation's doc/ folder.
set(help_targets)
foreach(page qelGettingStarted.htm qelHowTo.htm guide.htm LICENSE_Agreement.txt CHANGES.txt)
    set(page_source "${CMAKE_SOURCE_DIR}/resources/doc/${page}")
    set(page_target "${QUELARA_INSTALL_DIR}/doc/${page}")
    add_custom_command(
        OUTPUT "${page_target}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${page_source}" "${page_target}"
        DEPENDS "${page_source}"
        COMMENT "Copying the help page ${page}"
        VERBATIM)
    list(APPEND help_targets "${page_target}")
endforeach()
add_custom_target(help_pages DEPENDS ${help_targets})
add_dependencies(reference_data help_pages)
