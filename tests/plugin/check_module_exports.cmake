# Checks a built filter module's header and tables: its machine is MACHINE (014c for the 32-bit
# host, 8664 for the 64-bit one), and, by objdump -p, it exports exactly
# VirtualdubFilterModuleDeinit (ordinal 1) and VirtualdubFilterModuleInit2 (ordinal 2), by name,
# and imports only DLLs that every Windows has.
#   cmake -DOBJDUMP=... -DMODULE=.../tavrel.vdf -DMACHINE=8664 -P check_module_exports.cmake
cmake_minimum_required(VERSION 3.25)

# The machine field follows the "PE\0\0" signature at the offset that the DOS header's last
# field holds; all little-endian.
file(READ ${MODULE} dos_header LIMIT 64 HEX)
string(SUBSTRING "${dos_header}" 120 8 pe_at_bytes)
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_at_hex "${pe_at_bytes}")
math(EXPR pe_at "0x${pe_at_hex}")
file(READ ${MODULE} signature OFFSET ${pe_at} LIMIT 6 HEX)
string(REGEX REPLACE "^50450000(..)(..)$" "\\2\\1" machine "${signature}")
if(NOT machine STREQUAL MACHINE)
    message(FATAL_ERROR "the PE header says machine ${machine} (signature ${signature}), "
                        "expected ${MACHINE}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -p ${MODULE} failed")
endif()
string(REPLACE "\n" ";" lines "${dump}")

set(imports "")
set(exports "")
set(base "")
set(in_names FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
        string(TOUPPER "${CMAKE_MATCH_1}" dll)
        list(APPEND imports "${dll}")
    elseif(line MATCHES "^Ordinal Base[ \t]+([0-9]+)")
        set(base ${CMAKE_MATCH_1})
    elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
        set(in_names TRUE)
    elseif(in_names AND line MATCHES "^[ \t]+\\[ *([0-9]+)\\] ([^ \t]+)$")
        math(EXPR ordinal "${base} + ${CMAKE_MATCH_1}")
        list(APPEND exports "${CMAKE_MATCH_2}@${ordinal}")
    elseif(in_names AND line STREQUAL "")
        set(in_names FALSE)
    endif()
endforeach()

set(expected_exports "VirtualdubFilterModuleDeinit@1;VirtualdubFilterModuleInit2@2")
if(NOT exports STREQUAL expected_exports)
    message(FATAL_ERROR "exports are '${exports}', expected '${expected_exports}'")
endif()

set(system_dlls KERNEL32.DLL USER32.DLL MSVCRT.DLL COMDLG32.DLL GDI32.DLL)
if(imports STREQUAL "")
    message(FATAL_ERROR "no imports found in the objdump output")
endif()
foreach(dll IN LISTS imports)
    if(NOT dll IN_LIST system_dlls)
        message(FATAL_ERROR "imports ${dll}, which is no system DLL (imports: ${imports})")
    endif()
endforeach()
message(STATUS "machine ${machine}; exports ${exports}; imports ${imports}")
