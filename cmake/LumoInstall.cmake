# lumo_install_program(<target> ICON <file> ICON_SIZE <64x64|scalable|...>)
# Installs a program to bin/, its desktop entry (data/applications/
# <target>.desktop.in) to share/applications/ and its icon, named after the
# program, to share/icons/hicolor/<size>/apps/.
#
# The entry's Exec names the installed program by its absolute path, worked
# out when installing, so `cmake --install --prefix` and DESTDIR both give an
# entry that starts the program from where it finally stands.
include(GNUInstallDirs)

function(lumo_install_program target)
    cmake_parse_arguments(P "" "ICON;ICON_SIZE" "" ${ARGN})
    if(NOT P_ICON OR NOT P_ICON_SIZE)
        message(FATAL_ERROR "lumo_install_program(${target}): ICON and ICON_SIZE are needed")
    endif()
    set(entry ${PROJECT_SOURCE_DIR}/data/applications/${target}.desktop.in)
    if(NOT EXISTS ${entry})
        message(FATAL_ERROR "lumo_install_program(${target}): no ${entry}")
    endif()
    get_filename_component(icon ${P_ICON} ABSOLUTE)
    get_filename_component(icon_extension ${icon} LAST_EXT)

    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(CODE "
        set(LUMO_PROGRAM [==[${target}]==])
        set(LUMO_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
        set(LUMO_ENTRY_DIR [==[${CMAKE_INSTALL_DATADIR}/applications]==])
        set(LUMO_ENTRY_TEMPLATE [==[${entry}]==])
        set(LUMO_ENTRY_STAGE [==[${PROJECT_BINARY_DIR}/desktop-entries]==])
        include([==[${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake]==])")
    install(FILES ${icon}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${P_ICON_SIZE}/apps
            RENAME ${target}${icon_extension})
endfunction()
