# lumo_baked_resources(target qrc...): compiles each resource file into the
# target with its SVG icons named "….png" drawn into PNGs at build time
# (common/BakePictures.cpp), so that a program decodes small PNGs at start
# instead of loading the SVG renderer. The copy keeps the file's name, so
# Q_INIT_RESOURCE(name) is unchanged. Pictures that are drawn at other sizes
# (a cursor drawn large) stay in plain resource files.
function(lumo_baked_resources target)
    foreach(qrc IN LISTS ARGN)
        get_filename_component(source ${qrc} ABSOLUTE)
        get_filename_component(sourceDir ${source} DIRECTORY)
        get_filename_component(name ${qrc} NAME)
        get_filename_component(base ${qrc} NAME_WE)
        set(baked ${CMAKE_CURRENT_BINARY_DIR}/baked/${name})
        file(READ ${source} text)
        string(REGEX MATCHALL "<file[^>]*>[^<]+</file>" entries "${text}")
        set(inputs)
        foreach(entry IN LISTS entries)
            string(REGEX REPLACE "<file[^>]*>[ \t\r\n]*([^< \t\r\n]+)[ \t\r\n]*</file>" "\\1" path "${entry}")
            list(APPEND inputs ${sourceDir}/${path})
        endforeach()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        add_custom_command(OUTPUT ${baked}
            COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                    $<TARGET_FILE:lumo_bake_pictures> ${source} ${baked}
            DEPENDS lumo_bake_pictures ${source} ${inputs}
            COMMENT "Drawing the icons of ${name}"
            VERBATIM)
        # Compiled by rcc in a library of its own: the copy is made by the
        # build, which automatic resource compiling and qt5_add_resources
        # would read at configure time, and the target's own generated
        # code waits for the target's custom commands.
        set(compiled ${CMAKE_CURRENT_BINARY_DIR}/baked/qrc_${base}.cpp)
        add_custom_command(OUTPUT ${compiled}
            COMMAND Qt5::rcc --name ${base} --output ${compiled} ${baked}
            DEPENDS ${baked}
            VERBATIM)
        set(icons ${target}_${base}_icons)
        add_library(${icons} OBJECT ${compiled})
        set_target_properties(${icons} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
                                                  POSITION_INDEPENDENT_CODE ON)
        target_link_libraries(${icons} PRIVATE Qt5::Core)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:${icons}>)
    endforeach()
endfunction()
