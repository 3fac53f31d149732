# Run by `cmake --install`: writes one program's desktop entry with Exec set
# to the program's installed path, then installs it. Set by the caller:
# LUMO_PROGRAM, LUMO_BINDIR, LUMO_ENTRY_DIR, LUMO_ENTRY_TEMPLATE,
# LUMO_ENTRY_STAGE.

function(lumo_full_install_path relative out)
    if(IS_ABSOLUTE "${relative}")
        set(${out} "${relative}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
    endif()
endfunction()

lumo_full_install_path("${LUMO_BINDIR}" bindir)
lumo_full_install_path("${LUMO_ENTRY_DIR}" entry_dir)
set(program "${bindir}/${LUMO_PROGRAM}")
if(program MATCHES "[\t\r\n]")
    message(FATAL_ERROR "A desktop entry cannot name a program whose path holds control characters: ${program}")
endif()

# The path as one quoted Exec argument: inside the quotes '\', '"', '`' and
# '$' take a backslash and '%' is doubled so it is no field code; the file
# format then escapes each backslash once more.
string(REPLACE "\\" "\\\\" exec "${program}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
set(LUMO_EXEC "\"${exec}\"")

configure_file("${LUMO_ENTRY_TEMPLATE}" "${LUMO_ENTRY_STAGE}/${LUMO_PROGRAM}.desktop" @ONLY)
file(INSTALL DESTINATION "${entry_dir}" TYPE FILE FILES "${LUMO_ENTRY_STAGE}/${LUMO_PROGRAM}.desktop")
