# Reads kivo.dll's import and export tables: every imported DLL must be a
# Windows system DLL, and every export of the .def file must appear with its
# undecorated name.
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

set(system_dlls
  kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll shlwapi.dll ole32.dll oleaut32.dll
  comctl32.dll msvcrt.dll version.dll iphlpapi.dll winmm.dll setupapi.dll cfgmgr32.dll
  dbghelp.dll secur32.dll ntdll.dll urlmon.dll ws2_32.dll psapi.dll rpcrt4.dll msimg32.dll
  hhctrl.ocx mapi32.dll shcore.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  list(FIND system_dlls "${lower}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "kivo.dll imports ${name}, which is not a Windows system DLL")
  endif()
  message(STATUS "imports ${name}")
endforeach()

file(STRINGS ${DEF} def_lines)
set(count 0)
foreach(line IN LISTS def_lines)
  if(line MATCHES "^[ \t]*(KIVO_[A-Za-z0-9_]+)@[0-9]+")
    set(name ${CMAKE_MATCH_1})
    if(NOT dump MATCHES "[ \t]${name}[\r\n]")
      message(FATAL_ERROR "kivo.dll does not export ${name} under its undecorated name")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(dump MATCHES "KIVO_[A-Za-z0-9_]+@[0-9]+")
  message(FATAL_ERROR "kivo.dll exports a decorated name: ${CMAKE_MATCH_0}")
endif()
message(STATUS "${count} undecorated exports checked")
