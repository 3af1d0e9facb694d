# Resource scripts of the Windows builds. GNU windres would store the dialog's up-down and
# trackbar class names in capitals; llvm-windres keeps them as written. Each script becomes a
# COFF object for the build's machine that the module links in whole: resources would not be
# taken out of an archive.
find_program(TAVREL_LLVM_WINDRES NAMES llvm-windres llvm-windres-14 PATHS /usr/lib/llvm-14/bin
             REQUIRED)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TAVREL_WINDRES_TARGET pe-x86-64)
else()
    set(TAVREL_WINDRES_TARGET pe-i386)
endif()

# tavrel_add_resources(TARGET SCOPE SCRIPT [DEPENDS file...]): SCRIPT compiled, linked into
# TARGET with SCOPE (INTERFACE for an object library whose user is the module).
function(tavrel_add_resources target scope script)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    get_filename_component(name ${script} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_rc.obj)
    add_custom_command(
        OUTPUT ${object}
        COMMAND ${TAVREL_LLVM_WINDRES} --target=${TAVREL_WINDRES_TARGET} -I ${PROJECT_SOURCE_DIR}
                -I ${CMAKE_CURRENT_BINARY_DIR} -i ${script} -o ${object}
        DEPENDS ${script} ${ARG_DEPENDS}
        COMMENT "Compiling the resources of ${name}")
    add_custom_target(${target}_resources DEPENDS ${object})
    add_dependencies(${target} ${target}_resources)
    target_link_libraries(${target} ${scope} ${object})
endfunction()
