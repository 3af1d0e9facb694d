# CLI11, header-only, from Debian's package. The mingw builds search no host headers, so its
# folder alone is linked into the build tree and searched there, in every build alike.
set(TAVREL_CLI11_INCLUDE /usr/include CACHE PATH "Folder holding CLI11's CLI/ headers")
if(NOT EXISTS ${TAVREL_CLI11_INCLUDE}/CLI/CLI.hpp)
    message(FATAL_ERROR "CLI11 not found in ${TAVREL_CLI11_INCLUDE}; run script/bootstrap")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK ${TAVREL_CLI11_INCLUDE}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
add_library(tavrel_cli11 INTERFACE)
target_include_directories(tavrel_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11)
