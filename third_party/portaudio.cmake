# PortAudio as a static library of the project's own: its CMakeLists only
# builds a DLL and keeps WASAPI off for MinGW. MME, DirectSound and WASAPI;
# no WDM/KS streaming and no ASIO (needs Steinberg's SDK).
set(PORTAUDIO_DIR ${KIVO_THIRD_PARTY_DIR}/portaudio)
add_library(portaudio STATIC
  ${PORTAUDIO_DIR}/src/common/pa_allocation.c
  ${PORTAUDIO_DIR}/src/common/pa_converters.c
  ${PORTAUDIO_DIR}/src/common/pa_cpuload.c
  ${PORTAUDIO_DIR}/src/common/pa_debugprint.c
  ${PORTAUDIO_DIR}/src/common/pa_dither.c
  ${PORTAUDIO_DIR}/src/common/pa_front.c
  ${PORTAUDIO_DIR}/src/common/pa_process.c
  ${PORTAUDIO_DIR}/src/common/pa_ringbuffer.c
  ${PORTAUDIO_DIR}/src/common/pa_stream.c
  ${PORTAUDIO_DIR}/src/common/pa_trace.c
  ${PORTAUDIO_DIR}/src/os/win/pa_win_coinitialize.c
  ${PORTAUDIO_DIR}/src/os/win/pa_win_hostapis.c
  ${PORTAUDIO_DIR}/src/os/win/pa_win_util.c
  ${PORTAUDIO_DIR}/src/os/win/pa_win_waveformat.c
  ${PORTAUDIO_DIR}/src/os/win/pa_win_wdmks_utils.c
  ${PORTAUDIO_DIR}/src/hostapi/skeleton/pa_hostapi_skeleton.c
  ${PORTAUDIO_DIR}/src/hostapi/wmme/pa_win_wmme.c
  ${PORTAUDIO_DIR}/src/hostapi/dsound/pa_win_ds.c
  ${PORTAUDIO_DIR}/src/hostapi/dsound/pa_win_ds_dynlink.c
  ${PORTAUDIO_DIR}/src/hostapi/wasapi/pa_win_wasapi.c)
target_include_directories(portaudio SYSTEM PUBLIC ${PORTAUDIO_DIR}/include)
target_include_directories(portaudio PRIVATE
  ${PORTAUDIO_DIR}/src/common
  ${PORTAUDIO_DIR}/src/os/win)
target_compile_definitions(portaudio PRIVATE
  PA_USE_WMME=1 PA_USE_DS=1 PA_USE_WASAPI=1 PA_USE_WDMKS=0 PA_USE_ASIO=0
  PAWIN_USE_WDMKS_DEVICE_INFO PAWIN_USE_DIRECTSOUNDFULLDUPLEXCREATE
  COBJMACROS PA_LITTLE_ENDIAN UNICODE _UNICODE)
# The hosts need <mmsystem.h> from <windows.h> and its min/max macros, which
# the project-wide WIN32_LEAN_AND_MEAN and NOMINMAX take away (-U comes after
# the project's -D on the command line). With -w an undeclared min() would
# only show at link time.
target_compile_options(portaudio PRIVATE -w -UWIN32_LEAN_AND_MEAN -UNOMINMAX)
# DirectSound and avrt are loaded at run time; WDM/KS device info talks to
# the driver through DeviceIoControl, so neither ksuser nor setupapi is needed.
target_link_libraries(portaudio PUBLIC winmm ole32 uuid user32)
